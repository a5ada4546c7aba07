#pragma once

#include <QString>

#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/utils/big_int.h"

// The pieces of the balance refresh that need no node: which chain a coin lives
// on, which contracts an ERC-20 token is asked at, and how the nodes' answers
// become amounts of whole coins.
namespace balance_rules {

enum class Chain { Ruvelant, Ethereum, Bitcoin, None };

// By the currency id's first two digits (a leading "0x" ignored): "00" the
// platform chain, "01" Ethereum, "02" Bitcoin; anything else none.
Chain chainOf(const QString& currencyId);

// Whether a coin's contract names one: the chain's own coin has none (an empty
// text, or "null" where the coin list left the member out).
bool hasContract(const QString& contract);

// Where an ERC-20 token is asked: `token` for decimals() and balanceOf(),
// `receipt` for receiptAccountOf().
struct TokenAddresses {
    QString token;
    QString receipt;
};

// The platform token (its contract equal to `platformToken`, letter case aside)
// is asked for its receipt account at `platformReceipt`; any other token at its
// own contract. `contract` comes without "0x".
TokenAddresses tokenAddresses(const QString& contract, const QString& platformToken,
                              const QString& platformReceipt);

// amount / 10^decimals as a floating-point number of whole coins.
double scaledAmount(const ruv_web3::BigInt& amount, int decimals);

// The decimals() result of an eth_call ("0x" and a 32-byte word). Throws
// ruv_web3::FormatException when it holds no number ("0x" alone, non-hex text) or
// a number no token uses (above 255).
int readErcDecimals(const QString& result);

// The balanceOf() result of an eth_call. Throws ruv_web3::FormatException when
// it holds no hex number.
ruv_web3::BigInt readErcUint(const QString& result);

// The receiptAccountOf() result of an eth_call: an ABI string whose bytes are the
// JSON object of the account. Throws (FormatException, AbiException) when the
// result is empty, does not decode, is no JSON object, or an amount is not a
// decimal integer.
ruv_web3::eth::RuvReceiptAccountOf readReceiptAccount(const QString& result);

// A decimal integer text of a receipt account ("0", "1500000000000000000");
// throws ruv_web3::FormatException for anything else.
ruv_web3::BigInt parseDecimalAmount(const QString& text);

// The amounts a receipt account gives, in whole coins.
struct ReceiptAmounts {
    double balance = 0;
    double lockBalance = 0;
    double chargeBalance = 0;
};
ReceiptAmounts receiptAmounts(const ruv_web3::eth::RuvReceiptAccountOf& account, int decimals);

} // namespace balance_rules
