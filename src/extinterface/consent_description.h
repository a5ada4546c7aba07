#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include "extinterface/ext_prompts.h"

// The consent sheet's view of a transaction, read back from the very bytes whose
// hash the wallet signs, with the wallet's own decoders: what a service claims
// about its request never reaches the sheet.
namespace extinterface {

// How amounts of the called token are shown: its symbol and fraction digits
// (without them, in the smallest unit).
struct TokenUnits {
    QString symbol;
    std::optional<int> decimals;
};

using Translate = std::function<QString(const QString&)>;

// A Ruvelant transaction: `signing` is the RLP list of its ten fields followed by
// the chain id, chain id × fork id and an empty item (what signMessage hashes).
// Bytes that are not such a list give one undecodable transaction with the hex.
ConsentTransaction describeRuvSigning(const QByteArray& signing, const QString& networkName,
                                      const TokenUnits& token, const Translate& tr);

// An Ethereum transaction: `signing` is the RLP list of its six fields followed
// by the chain id and two empty items (EIP-155); the sender is the signing key's
// address, which the bytes do not hold.
ConsentTransaction describeEthSigning(const QByteArray& signing, const QString& sender,
                                      const QString& networkName, const TokenUnits& token,
                                      const Translate& tr);

// The Unicode form of an origin's host, when it differs from the ASCII form and
// every letter in it is of one script ("bücher.example"); empty otherwise, so
// that a look-alike mixing scripts is only ever shown in punycode.
QString unicodeHostOf(const QString& origin);

} // namespace extinterface
