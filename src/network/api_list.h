#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include "config/network_type.h"
#include "ruv_web3/core/ordered_json.h"

// The endpoints of the selected network, read from the asset
// "resources/raws/mainnet_info.json" (main network) or
// "resources/raws/testnet_info.json" (test and development networks). Every host
// and every access key of an outside service is a value of these assets.

// Base URL of the certificate-authority service (asset key "service").
struct CA {
    QString ca;
    ruv_web3::OrderedJson toJson() const;
};

// Base URL of the platform service API (asset key "api") and the token every
// request body of that service carries (asset key "checkToken").
struct Service {
    QString service;
    QString checkToken;

    ruv_web3::OrderedJson toJson() const;
    // A new body with v_app_os, v_app_version, v_app_code, v_country_code,
    // v_device_code and check_token, in that order; callers may add members.
    ruv_web3::OrderedJson defaultBody() const;
    QString coinListUrl() const { return service + QStringLiteral("/coinlist"); }
};

struct Scan {
    QString scan;
    QString qtkScan;
    ruv_web3::OrderedJson toJson() const;
};

struct BGW {
    QString bgwApi;
    QString bgwJsonRpc;
    ruv_web3::OrderedJson toJson() const;
};

// The platform gateway hosts (node list and node proxies). A host may carry its
// scheme and port ("http://127.0.0.1:8080"); without a scheme it is reached over
// https (and wss). The test-network asset also names the development gateway.
struct Gateway {
    QString gateway;
    QString devGateway;
};

// The explorer API hosts of the platform's two channels ("scanApiMainNet",
// "scanApiTestNet"; both assets name both). A host is reached over HTTPS on the
// default port unless it names its own scheme and port ("http://127.0.0.1:8080").
struct ScanApi {
    QString mainNet;
    QString testNet;
};

// An explorer's web host for links ("explorerWeb"); the test-network asset also
// names the one of the development network ("devExplorerWeb"). A host is reached
// over HTTPS unless it names its own scheme.
struct ExplorerWeb {
    QString explorerWeb;
    QString devExplorerWeb;
    // The host for `network`: the development one on DEV_NET.
    QString hostFor(Network network) const
    {
        return network == Network::DEV_NET ? devExplorerWeb : explorerWeb;
    }
};

// Hosts of the maker's wallet site (share links and the notices page,
// "walletSite"), deep-link site ("deepLinkSite") and shop ("shopSite"), and of
// the outside exchange page of the main screen's tab ("exchangeSite"). A network
// of its own (the local network) names its notices page ("noticesPage").
struct Sites {
    QString walletSite;
    QString deepLinkSite;
    QString shopSite;
    QString exchangeSite;
    QString noticesPage;

    // "noticesPage" when given, else the wallet site's "/mypage/noticeslist.php"
    // (https unless the site names its scheme); "" without a wallet site.
    QString noticesPageUrl() const;
};

struct RuvelantApi {
    CA ca;
    Service service;
    Scan scan;
    BGW bgw;
    Gateway gateway;
    ScanApi scanApi;
    ExplorerWeb explorerWeb;
    Sites sites;

    static RuvelantApi fromJson(const QJsonObject& json);
    // {"ca", "service", "scan", "qtkScan", "bgwApi", "bgwJsonRpc"}
    ruv_web3::OrderedJson toJson() const;
};

struct EthScan {
    QString scan;
    QString contractScan;
    // The account API's key ("apikey"): the user's setting, never the list's.
    QString apiKey;
    ruv_web3::OrderedJson toJson() const;
};

struct EthPrice {
    QString ethPrice;
    ruv_web3::OrderedJson toJson() const;
};

struct Infura {
    QString infuraApi;
    QString infuraJsonRpc;
    ruv_web3::OrderedJson toJson() const;
};

struct EthereumApi {
    EthScan ethScan;
    EthPrice ethPrice;
    Infura infura;
    ExplorerWeb explorerWeb;
    // The chain id that the node of `infuraJsonRpc` serves ("chainId"); the test
    // asset also names the one of the development network ("devChainId"). None
    // when the asset names none: nothing is signed for Ethereum then.
    std::optional<qint64> chainId;
    std::optional<qint64> devChainId;
    std::optional<qint64> chainIdFor(Network network) const
    {
        return network == Network::DEV_NET ? devChainId : chainId;
    }

    static EthereumApi fromJson(const QJsonObject& json);
    // {"scan", "contractScan", "ethPrice", "infuraApi", "infuraJsonRpc"}
    ruv_web3::OrderedJson toJson() const;
};

// The Bitcoin data provider (asset key "providerApi") with its API token for
// pushes ("providerToken", none when absent), the fee-recommendation service
// ("feeApi") and the explorer's web host ("explorerWeb"), all base URLs but the
// last.
struct BitcoinApi {
    QString providerApi;
    std::optional<QString> providerToken;
    QString feeApi;
    QString explorerWeb;

    static BitcoinApi fromJson(const QJsonObject& json);
};

// Scheme and host of the market-data (CoinGecko) API (asset key "marketDataApi").
struct MarketDataApi {
    QString marketDataApi;

    static MarketDataApi fromJson(const QJsonObject& json);
};

// The asset path of a network (":/resources/raws/…"; on LOCAL_NET the file of
// localnetAssetPath()).
QString apiAssetPath(Network network);

// The endpoint asset of the local network, as pexlo-localnet writes it: the file
// the environment variable PEXLO_LOCALNET_ASSET names, else the one of the
// preference "localnet_asset", else defaultLocalnetAssetPath(). Read anew at
// every load, since the services of a new run listen elsewhere.
QString localnetAssetPath();
// "pexlo-localnet/localnet_info.json" in the user's runtime folder (private to
// the user).
QString defaultLocalnetAssetPath();

// Loads the asset of the selected network and replaces both endpoint sets; on any
// failure (unreadable asset, no JSON, a member of the wrong kind) it throws and
// the previous sets stay.
QCoro::Task<> loadApiList();
// The same from an asset's text. The asset's "accessKeys" (a list of texts) are
// hidden from every log line from now on, like the service's check token and the
// Bitcoin provider's token.
void loadApiListFromJson(const QByteArray& assetText, Network network);

// The Ruvelant set of a network's bundled asset, read without replacing the loaded
// sets (for what is needed before the configuration loads them). Throws like
// loadApiList().
RuvelantApi bundledRuvelantApi(Network network);

const RuvelantApi& ruvelantApi();
const EthereumApi& ethereumApi();
const BitcoinApi& bitcoinApi();
const MarketDataApi& marketDataApi();
