/*
 * Converts a coin-list entry between JSON and its struct by means of one table that pairs each
 * JSON key with a pointer to a member. Reading and writing both walk that table, so a field is
 * added in one place and the two directions cannot disagree on a key. The type of the member
 * pointer selects the rule: optional texts map to a text or null, plain texts are always written
 * as texts.
 */
#include "data/coin_service_info.h"

#include <variant>

#include "ruv_web3/core/json_read.h"

namespace {

using OptionalText = std::optional<QString> CoinServiceInfo::*;
using Text = QString CoinServiceInfo::*;

// Each field under its JSON key, in declaration order. The three plain texts are
// read by their own rules; all others are optional texts.
struct Member {
    const char* key;
    // The alternative held tells the loops which kind of member they handle, so changing a field
    // between QString and optional also changes how it is read and written.
    std::variant<Text, OptionalText> field;
};

// The row order is the order in which toJson() inserts the members. Some keys differ from the
// field names, such as "registr_dt" and "willat_code", and must stay as they are for stored bodies
// to be read again.
const Member members[] = {
    {"marketcap", &CoinServiceInfo::marketCapId},
    {"app_aos_package_url", &CoinServiceInfo::appAosPackageUrl},
    {"app_aos_store_url", &CoinServiceInfo::appAosStoreUrl},
    {"app_ios_bundle_url", &CoinServiceInfo::appIosBundleUrl},
    {"app_ios_store_url", &CoinServiceInfo::appIosStoreUrl},
    {"bgw_url", &CoinServiceInfo::bgwUrl},
    {"ca_code", &CoinServiceInfo::caCode},
    {"ca_name", &CoinServiceInfo::caName},
    {"company_img", &CoinServiceInfo::companyImg},
    {"company_name", &CoinServiceInfo::companyName},
    {"contract", &CoinServiceInfo::contract},
    {"country_code", &CoinServiceInfo::countryCode},
    {"currency", &CoinServiceInfo::currency},
    {"currencyId", &CoinServiceInfo::currencyId},
    {"dapp_state", &CoinServiceInfo::dappState},
    {"dapp_symbol", &CoinServiceInfo::dappSymbol},
    {"dapp_type", &CoinServiceInfo::dappType},
    {"description", &CoinServiceInfo::description},
    {"detail", &CoinServiceInfo::detail},
    {"end_dt", &CoinServiceInfo::endDt},
    {"homepage_url", &CoinServiceInfo::homepageUrl},
    {"name", &CoinServiceInfo::name},
    {"registr_dt", &CoinServiceInfo::registerDt},
    {"request_type", &CoinServiceInfo::requestType},
    {"shop_url", &CoinServiceInfo::shopUrl},
    {"sorting", &CoinServiceInfo::sorting},
    {"subtitle", &CoinServiceInfo::subtitle},
    {"symbol_img", &CoinServiceInfo::symbolImg},
    {"update_dt", &CoinServiceInfo::updateDt},
    {"use_type", &CoinServiceInfo::useType},
    {"wallet_seq", &CoinServiceInfo::walletSeq},
    {"whitepaperurl", &CoinServiceInfo::whitePaperUrl},
    {"willat_code", &CoinServiceInfo::walletCode},
};

// The text form of the value with one "0x" at the very start removed.
QString withoutHexPrefix(const QJsonObject& json, const QString& key)
{
    // Only a lower-case prefix at the start goes, and only once: "0x0xab" becomes "0xab", and
    // "0Xab" stays whole.
    QString text = ruv_web3::json_read::textForm(json, key);
    if (text.startsWith(QLatin1String("0x")))
        text.remove(0, 2);
    return text;
}

} // namespace

CoinServiceInfo CoinServiceInfo::fromJson(const QJsonObject& json)
{
    namespace json_read = ruv_web3::json_read;
    CoinServiceInfo info;
    for (const Member& member : members) {
        const QString key = QString::fromLatin1(member.key);
        if (const auto* optional = std::get_if<OptionalText>(&member.field)) {
            info.*(*optional) = json_read::optString(json, key);
        } else {
            const Text text = std::get<Text>(member.field);
            // Of the plain texts only this one is read without the prefix rule, with an empty text
            // as its fallback. A new plain QString row would land in the else branch and lose a
            // leading "0x".
            if (text == &CoinServiceInfo::marketCapId)
                info.marketCapId = json_read::string(json, key, QString(QLatin1String("")));
            else
                info.*text = withoutHexPrefix(json, key);
        }
    }
    return info;
}

ruv_web3::OrderedJson CoinServiceInfo::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    for (const Member& member : members) {
        const QString key = QString::fromLatin1(member.key);
        if (const auto* optional = std::get_if<OptionalText>(&member.field)) {
            const std::optional<QString>& value = this->*(*optional);
            // An empty optional is still inserted, as null, so the set of keys is the same for
            // every coin.
            json.insert(key, value ? ruv_web3::OrderedJson(*value) : ruv_web3::OrderedJson());
        } else {
            json.insert(key, this->*std::get<Text>(member.field));
        }
    }
    return json;
}
