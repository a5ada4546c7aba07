#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

// One entry of the platform's coin list: a coin or token the wallet can hold.
// Its JSON is the body of a coin_info row.
struct CoinServiceInfo {
    QString marketCapId; // "marketcap"; set by the coin-list job for some coins
    std::optional<QString> appAosPackageUrl;
    std::optional<QString> appAosStoreUrl;
    std::optional<QString> appIosBundleUrl;
    std::optional<QString> appIosStoreUrl;
    std::optional<QString> bgwUrl;
    std::optional<QString> caCode;
    std::optional<QString> caName;
    std::optional<QString> companyImg;
    std::optional<QString> companyName;
    QString contract; // without one leading "0x"
    std::optional<QString> countryCode;
    std::optional<QString> currency;
    QString currencyId; // the 12-digit currency id, without one leading "0x"
    std::optional<QString> dappState;
    std::optional<QString> dappSymbol;
    std::optional<QString> dappType;
    std::optional<QString> description;
    std::optional<QString> detail;
    std::optional<QString> endDt;
    std::optional<QString> homepageUrl;
    std::optional<QString> name;
    std::optional<QString> registerDt; // "registr_dt"
    std::optional<QString> requestType;
    std::optional<QString> shopUrl;
    std::optional<QString> sorting;
    std::optional<QString> subtitle;
    std::optional<QString> symbolImg;
    std::optional<QString> updateDt;
    std::optional<QString> useType;
    std::optional<QString> walletSeq;
    std::optional<QString> whitePaperUrl; // "whitepaperurl"
    std::optional<QString> walletCode;    // "willat_code"

    // Reads one coin-list entry or a stored body. "contract" and "currencyId" take
    // the text form of any value ("null" when missing) without one leading "0x";
    // every other member must be a text or null, else ruv_web3::TypeError.
    static CoinServiceInfo fromJson(const QJsonObject& json);

    // The 33 members under the service's key names, in declaration order; absent
    // fields as null.
    ruv_web3::OrderedJson toJson() const;

    bool operator==(const CoinServiceInfo&) const = default;
};
