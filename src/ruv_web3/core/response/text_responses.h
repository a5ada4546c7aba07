#pragma once

#include "ruv_web3/core/response/response.h"

// Text-result responses that read the same on a Ruvelant and an Ethereum node.
// Balances and call results fall back to 0 and "0x" on a reply error; the nonce
// and the transaction hash have no fallback: their getters throw JsonRpcException
// on an error or a missing result.
namespace ruv_web3 {

class CallResponse : public ResponseOf<CallResponse, QString> {
public:
    QString getResult() const { return textResultOrEmptyHex(result, error); }
};

class SendTransactionResponse : public ResponseOf<SendTransactionResponse, QString> {
public:
    QString getTransactionHash() const { return requireResult(); }
};

class GetTransactionCountResponse : public ResponseOf<GetTransactionCountResponse, QString> {
public:
    BigInt getCount() const { return requireHexResult(result, error); }
};

class GetBalanceResponse : public ResponseOf<GetBalanceResponse, QString> {
public:
    BigInt getBalance() const { return hexResultOrZero(result, error); }
};

} // namespace ruv_web3
