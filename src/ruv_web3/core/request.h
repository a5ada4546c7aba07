#pragma once

#include <QString>

#include "ruv_web3/core/ordered_json.h"

namespace ruv_web3 {

// The JSON-RPC 2.0 request envelope {"id", "jsonrpc", "method", "params"}, members
// in that order. Each call takes the next id of the request counter, which both
// halves of the library share and which only grows.
OrderedJson jsonrpc(const QString& method, const OrderedJson& params);

// The parameters as log lines show them: "[a, {k: v, k2: v2}]", texts unquoted.
QString paramsPlainText(const OrderedJson& params);

} // namespace ruv_web3
