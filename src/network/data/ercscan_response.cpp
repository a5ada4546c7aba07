/*
 * Builds one token-transfer record by having an empty Result read its fields.
 */
#include "network/data/ercscan_response.h"

namespace ercscan_response {

Result Result::fromJson(const QJsonObject& json)
{
    Result out;
    out.readFields(json);
    return out;
}

} // namespace ercscan_response
