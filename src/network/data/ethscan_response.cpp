/*
 * Builds one transaction record by having an empty Result read its fields.
 */
#include "network/data/ethscan_response.h"

namespace ethscan_response {

Result Result::fromJson(const QJsonObject& json)
{
    Result out;
    out.readFields(json);
    return out;
}

} // namespace ethscan_response
