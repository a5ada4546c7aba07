/*
 * Loads the service endpoints of the selected network from a JSON asset and keeps them in
 * per-thread records that the accessors at the end hand out. loadApiList picks the path, reads the
 * bytes and passes them to loadApiListFromJson, which parses every section, lays the user's own
 * Ethereum settings over them, registers secrets for log redaction and only then replaces the
 * records. Until a thread has loaded, its accessors return default records. bundledRuvelantApi
 * parses one section on its own and leaves the shared records alone.
 */
#include "network/api_list.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QStandardPaths>
#include <QSysInfo>

#include "network/app_preferences.h"
#include "network/ethereum_settings.h"
#include "network/locale_platform.h"
#include "network/user_agent.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/log_redaction.h"
#include "utils/log_print.h"

using ruv_web3::OrderedJson;

namespace json_read = ruv_web3::json_read;

namespace {
// Each thread has its own copy of these records and of the asset cache, so no lock is needed, but
// a load on one thread is not seen by another.
thread_local RuvelantApi t_ruvelantApi;
thread_local EthereumApi t_ethereumApi;
thread_local BitcoinApi t_bitcoinApi;
thread_local MarketDataApi t_marketDataApi;
// Loaded assets, by path; assets never change while the application runs.
thread_local QHash<QString, QByteArray> t_assetCache;

// The fallback is an empty text, which later code treats as "not configured", as noticesPageUrl
// and BitcoinApi::fromJson do.
QString text(const QJsonObject& json, const char* key)
{
    return json_read::string(json, QString::fromLatin1(key), QString());
}

ExplorerWeb explorerWebOf(const QJsonObject& json)
{
    return ExplorerWeb{text(json, "explorerWeb"), text(json, "devExplorerWeb")};
}

// An absent or null section gives an empty object, so an asset may leave out a whole chain and its
// fields take their fallbacks. Any other value has to pass requireObject.
QJsonObject memberObject(const QJsonObject& root, const QString& key)
{
    const QJsonValue value = root.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    return json_read::requireObject(value, key);
}

QByteArray loadAsset(const QString& path)
{
    auto cached = t_assetCache.constFind(path);
    if (cached != t_assetCache.constEnd())
        return *cached;
    QFile file(path);
    // A failed open throws before anything is cached, so a later call tries the file again.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Unable to load asset: " + path).toStdString());
    const QByteArray content = file.readAll();
    // Bundled assets never change; the local network's file does between runs.
    if (path.startsWith(QLatin1String(":/")))
        t_assetCache.insert(path, content);
    return content;
}

// Goes by the kernel, not the product: Android also reports "linux" and iOS "darwin", so they come
// out as "Linux" and "MacOS".
QString currentOs()
{
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("linux"))
        return QStringLiteral("Linux");
    if (kernel == QLatin1String("winnt"))
        return QStringLiteral("Windows");
    if (kernel == QLatin1String("darwin"))
        return QStringLiteral("MacOS");
    return QStringLiteral("Unknown");
}
} // namespace

OrderedJson CA::toJson() const
{
    return OrderedJson::object({{QStringLiteral("ca"), ca}});
}

OrderedJson Service::toJson() const
{
    return OrderedJson::object({{QStringLiteral("service"), service}});
}

OrderedJson Service::defaultBody() const
{
    // The country is the second part of the locale name: "ko_KR" gives "KR", and a name without an
    // underscore gives an empty code.
    const QString locale = LocalePlatform::formedLocaleName();
    return OrderedJson::object({
        {QStringLiteral("v_app_os"), currentOs()},
        {QStringLiteral("v_app_version"), appVersion()},
        {QStringLiteral("v_app_code"), appBuildNumber()},
        {QStringLiteral("v_country_code"), locale.section(QLatin1Char('_'), 1, 1)},
        {QStringLiteral("v_device_code"), generateCode()},
        {QStringLiteral("check_token"), checkToken},
    });
}

OrderedJson Scan::toJson() const
{
    return OrderedJson::object({{QStringLiteral("scan"), scan}, {QStringLiteral("qtkScan"), qtkScan}});
}

OrderedJson BGW::toJson() const
{
    return OrderedJson::object(
        {{QStringLiteral("bgwApi"), bgwApi}, {QStringLiteral("bgwJsonRcp"), bgwJsonRpc}});
}

// The JSON names differ from the fields: "service" fills ca.ca and "api" fills service.service.
// toJson writes the field names instead, so its output cannot be fed back in here.
RuvelantApi RuvelantApi::fromJson(const QJsonObject& json)
{
    RuvelantApi api;
    api.ca.ca = text(json, "service");
    api.service.service = text(json, "api");
    api.scan.scan = text(json, "scan");
    api.scan.qtkScan = text(json, "qtkScan");
    api.bgw.bgwApi = text(json, "bgwApi");
    api.bgw.bgwJsonRpc = text(json, "bgwJsonRpc");
    api.service.checkToken = text(json, "checkToken");
    api.gateway.gateway = text(json, "gateway");
    api.gateway.devGateway = text(json, "devGateway");
    api.scanApi.mainNet = text(json, "scanApiMainNet");
    api.scanApi.testNet = text(json, "scanApiTestNet");
    api.explorerWeb = explorerWebOf(json);
    api.sites.walletSite = text(json, "walletSite");
    api.sites.deepLinkSite = text(json, "deepLinkSite");
    api.sites.shopSite = text(json, "shopSite");
    api.sites.exchangeSite = text(json, "exchangeSite");
    api.sites.noticesPage = text(json, "noticesPage");
    return api;
}

// An explicit page wins, then one built from the wallet site, then an empty text when neither is
// configured. The path is appended with its own slash, so the site is expected without a trailing
// one.
QString Sites::noticesPageUrl() const
{
    if (!noticesPage.isEmpty())
        return noticesPage;
    if (walletSite.isEmpty())
        return {};
    const QString base =
        walletSite.contains(QLatin1String("://")) ? walletSite : QStringLiteral("https://") + walletSite;
    return base + QStringLiteral("/mypage/noticeslist.php");
}

// This text goes into the log on every load. The check token is left out, and a secret field added
// here would depend on redaction alone.
OrderedJson RuvelantApi::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("ca"), ca.ca},
        {QStringLiteral("service"), service.service},
        {QStringLiteral("scan"), scan.scan},
        {QStringLiteral("qtkScan"), scan.qtkScan},
        {QStringLiteral("bgwApi"), bgw.bgwApi},
        {QStringLiteral("bgwJsonRpc"), bgw.bgwJsonRpc},
    });
}

OrderedJson EthScan::toJson() const
{
    return OrderedJson::object(
        {{QStringLiteral("scan"), scan}, {QStringLiteral("contractScan"), contractScan}});
}

OrderedJson EthPrice::toJson() const
{
    return OrderedJson::object({{QStringLiteral("ethPrice"), ethPrice}});
}

OrderedJson Infura::toJson() const
{
    return OrderedJson::object(
        {{QStringLiteral("infuraApi"), infuraApi}, {QStringLiteral("infuraJsonRpc"), infuraJsonRpc}});
}

// A positive whole number under `key`, or none.
static std::optional<qint64> chainIdOf(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // A chain id written as a JSON string is refused, as is a missing one.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, because converting a double that does not fit into
    // qint64 is undefined. The cast then exposes fractions: 1.5 becomes 1, differs from the
    // original and gives none.
    if (number < 1 || number > 9007199254740991.0 ||
        number != static_cast<double>(static_cast<qint64>(number)))
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The account API key is not read from the asset; loadApiListFromJson fills it from the user's
// settings afterwards.
EthereumApi EthereumApi::fromJson(const QJsonObject& json)
{
    EthereumApi api;
    api.ethScan.scan = text(json, "scan");
    api.ethScan.contractScan = text(json, "contractScan");
    api.ethPrice.ethPrice = text(json, "ethPrice");
    api.infura.infuraApi = text(json, "infuraApi");
    api.infura.infuraJsonRpc = text(json, "infuraJsonRpc");
    api.explorerWeb = explorerWebOf(json);
    api.chainId = chainIdOf(json, QStringLiteral("chainId"));
    api.devChainId = chainIdOf(json, QStringLiteral("devChainId"));
    return api;
}

OrderedJson EthereumApi::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("scan"), ethScan.scan},
        {QStringLiteral("contractScan"), ethScan.contractScan},
        {QStringLiteral("ethPrice"), ethPrice.ethPrice},
        {QStringLiteral("infuraApi"), infura.infuraApi},
        {QStringLiteral("infuraJsonRpc"), infura.infuraJsonRpc},
    });
}

BitcoinApi BitcoinApi::fromJson(const QJsonObject& json)
{
    BitcoinApi api;
    api.providerApi = text(json, "providerApi");
    const QString token = text(json, "providerToken");
    // The optional is set only for a non-empty token, so its presence alone tells that there is
    // one to use and to hide from the log.
    if (!token.isEmpty())
        api.providerToken = token;
    api.feeApi = text(json, "feeApi");
    api.explorerWeb = text(json, "explorerWeb");
    return api;
}

MarketDataApi MarketDataApi::fromJson(const QJsonObject& json)
{
    return MarketDataApi{text(json, "marketDataApi")};
}

QString apiAssetPath(Network network)
{
    // The local network has no bundled file, so it is handled first. Of the rest, anything but the
    // main network gets the test network's file.
    if (network == Network::LOCAL_NET)
        return localnetAssetPath();
    return network == Network::MAIN_NET ? QStringLiteral(":/resources/raws/mainnet_info.json")
                                        : QStringLiteral(":/resources/raws/testnet_info.json");
}

// The environment variable comes first, then the stored preference, then the default path. An
// empty value counts as unset and falls through to the next.
QString localnetAssetPath()
{
    const QString fromEnvironment = qEnvironmentVariable("PEXLO_LOCALNET_ASSET");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const std::optional<QString> fromPreference = app_preferences::readText(QStringLiteral("localnet_asset"));
    if (fromPreference && !fromPreference->isEmpty())
        return *fromPreference;
    return defaultLocalnetAssetPath();
}

QString defaultLocalnetAssetPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/pexlo-localnet/localnet_info.json");
}

// Works in three steps whose order matters: parse, register secrets, replace and log. An exception
// while parsing leaves the previous records in force.
void loadApiListFromJson(const QByteArray& assetText, Network network)
{
    const QJsonObject root = json_read::requireObject(json_read::decode(assetText), QStringLiteral("asset"));
    // Read everything before anything is replaced, so a bad asset changes nothing.
    const RuvelantApi ruvelant = RuvelantApi::fromJson(memberObject(root, QStringLiteral("ruvelant")));
    EthereumApi ethereum = EthereumApi::fromJson(memberObject(root, QStringLiteral("ethereum")));
    // The user's own node and account-API key take the place of the list's.
    const QString node = ethereum_settings::storedNode(network);
    if (!node.isEmpty())
        ethereum.infura.infuraJsonRpc = node;
    ethereum.ethScan.apiKey = ethereum_settings::storedAccountApiKey();
    const BitcoinApi bitcoin = BitcoinApi::fromJson(memberObject(root, QStringLiteral("bitcoin")));
    const MarketDataApi marketData =
        MarketDataApi::fromJson(memberObject(root, QStringLiteral("marketData")));
    QJsonObject keysHolder;
    // An absent list stays absent in the holder, because inserting an undefined value into a
    // QJsonObject removes the key rather than storing null.
    keysHolder.insert(QStringLiteral("accessKeys"), root.value(QStringLiteral("accessKeys")));
    const QStringList accessKeys = json_read::stringList(keysHolder, QStringLiteral("accessKeys"));

    // The access keys are not kept in any record here; they are read so that the log hides them.
    // This and the registrations below must come before the log lines, whose endpoint texts may
    // contain a secret, such as the user's own node.
    for (const QString& key : accessKeys)
        ruv_web3::log_redaction::addSecret(key);
    ruv_web3::log_redaction::addSecret(ruvelant.service.checkToken);
    if (bitcoin.providerToken)
        ruv_web3::log_redaction::addSecret(*bitcoin.providerToken);
    ethereum_settings::hideAccountApiKey(ethereum.ethScan.apiKey);
    if (!node.isEmpty())
        ethereum_settings::hideNodeSecret(node);
    // The records are assigned in place, so a reference obtained earlier from an accessor on this
    // thread shows the new values from here on.
    t_ruvelantApi = ruvelant;
    t_ethereumApi = ethereum;
    t_bitcoinApi = bitcoin;
    t_marketDataApi = marketData;

    logPrint(ruv_web3::log_redaction::redact(QStringLiteral("load api[Ruvelant - ") + networkText(network) +
                                             QStringLiteral("] : ") + t_ruvelantApi.toJson().toJsonText()));
    logPrint(ruv_web3::log_redaction::redact(QStringLiteral("load api[Ethereum - ") + networkText(network) +
                                             QStringLiteral("] : ") + t_ethereumApi.toJson().toJsonText()));
}

// Nothing is awaited inside, so the records are already replaced when the call returns. A failure
// to read or parse is held in the task and surfaces only when it is awaited.
QCoro::Task<> loadApiList()
{
    // Read once, so the asset and the stored node belong to the same network.
    const Network selected = network();
    loadApiListFromJson(loadAsset(apiAssetPath(selected)), selected);
    co_return;
}

// Gives a network's endpoints without switching to it: no record is replaced, no secret is
// registered and nothing is logged. For the local network it reads that network's file, and it
// throws when the file cannot be opened or parsed.
RuvelantApi bundledRuvelantApi(Network network)
{
    const QJsonObject root = json_read::requireObject(json_read::decode(loadAsset(apiAssetPath(network))),
                                                      QStringLiteral("asset"));
    return RuvelantApi::fromJson(memberObject(root, QStringLiteral("ruvelant")));
}

// The reference is to the calling thread's record and must not outlive that thread.
const RuvelantApi& ruvelantApi()
{
    return t_ruvelantApi;
}
// The user's node and account key are those stored at the last load; a later change in the
// settings shows only after loading again.
const EthereumApi& ethereumApi()
{
    return t_ethereumApi;
}
const BitcoinApi& bitcoinApi()
{
    return t_bitcoinApi;
}
const MarketDataApi& marketDataApi()
{
    return t_marketDataApi;
}
