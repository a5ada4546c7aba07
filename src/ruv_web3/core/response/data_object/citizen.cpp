/*
 * Converts an identity record to and from JSON through one table that pairs wire keys with member
 * pointers. Both directions loop over that table, so a new field needs a row there to be read or
 * written, and moving a row changes the output order.
 */
#include "ruv_web3/core/response/data_object/citizen.h"

#include "ruv_web3/core/json_read.h"

namespace ruv_web3 {
namespace {
// Wire keys in the order toJson writes them, with their fields.
const std::pair<const char*, QString Citizen::*> kFields[] = {
    {"ca", &Citizen::ca},         {"aKeyPubH", &Citizen::aKeyPubH}, {"country", &Citizen::country},
    {"credit", &Citizen::credit}, {"from", &Citizen::from},         {"role", &Citizen::role},
    {"status", &Citizen::status}, {"ruvId", &Citizen::ruvId},       {"to", &Citizen::to},
    {"vFlag", &Citizen::vFlag},   {"refCode", &Citizen::refCode},   {"nonce", &Citizen::nonce},
};
} // namespace

Citizen Citizen::fromJson(const QJsonObject& json)
{
    Citizen c;
    // The member pointer selects the field to fill, so a key missing from the json leaves "0x"
    // there.
    for (const auto& [key, field] : kFields)
        c.*field = json_read::string(json, QString::fromLatin1(key), QStringLiteral("0x"));
    return c;
}

OrderedJson Citizen::toJson() const
{
    OrderedJson json = OrderedJson::object();
    for (const auto& [key, field] : kFields)
        json.insert(QString::fromLatin1(key), this->*field);
    return json;
}

} // namespace ruv_web3
