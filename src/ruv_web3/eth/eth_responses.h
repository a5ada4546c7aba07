#pragma once

#include "ruv_web3/core/response/response.h"
#include "ruv_web3/core/response/text_responses.h"

// Responses of the Ethereum node methods; every result is a text. Balances and
// call results fall back to 0 and "0x" on a reply error. The values a signature or
// the user depends on (gas, gas price, nonce, transaction hash) have no fallback:
// their getters throw JsonRpcException ("code : message") on an error or a missing
// result, and FormatException on a result that is no hex number.
namespace ruv_web3::eth {

// Read as on a Ruvelant node.
using ruv_web3::CallResponse;
using ruv_web3::GetBalanceResponse;
using ruv_web3::GetTransactionCountResponse;
using ruv_web3::SendTransactionResponse;

class EstimateResponse : public ResponseOf<EstimateResponse, QString> {
public:
    BigInt getGas() const { return requireHexResult(result, error); }
};

class GetGasPriceResponse : public ResponseOf<GetGasPriceResponse, QString> {
public:
    BigInt getGasPrice() const { return requireHexResult(result, error); }
};

} // namespace ruv_web3::eth
