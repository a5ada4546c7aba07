#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "ruv_web3/utils/big_int.h"

// What a transaction's data asks a contract to do, read back from the bytes
// themselves: the family and method of a QTK payload, or the function of an
// Ethereum call, with every argument named. A reader never throws: bytes it
// cannot read give an Undecodable description, to be shown as raw hex.
namespace ruv_web3 {

struct CallArgument {
    enum class Kind {
        Address,     // "0x" and lowercase hex
        TokenAmount, // an amount in the token's smallest unit
        Number,      // a plain integer (an item id, a count)
        Text,        // one character per byte; shown with its control characters escaped
        Flag,        // true or false
        Record,      // the fields of one batch record, already as text
        Word,        // a 32-byte argument of an unknown call, as hex
    };
    // Lower snake case, stable: "spender", "amount", "new_owner", "item_id", …
    QString name;
    Kind kind = Kind::Number;
    QByteArray bytes; // the raw value; for Record, its fields' text in UTF-8
    // True when the parameter grants an allowance (an approval's amount).
    bool allowance = false;

    BigInt number() const;
    QString text() const; // Address, Word, Text and Record as shown; numbers in decimal

    bool operator==(const CallArgument&) const = default;
};

struct CallDescription {
    enum class Standard {
        None,         // no data at all
        Qtk,          // a QTK payload of a Ruvelant token contract
        Erc20,        // an ERC-20 transfer, transferFrom or approve
        EthereumCall, // another Ethereum call: selector and 32-byte words
        Undecodable,
    };
    Standard standard = Standard::None;
    QString family; // "QTK20" … "QTK51"; "ERC-20"; empty otherwise
    QString method; // "APPROVE", "approve", or the selector "0x12345678"
    QList<CallArgument> arguments;

    bool operator==(const CallDescription&) const = default;
};

// A QTK payload (the RLP list [family, method, [parameters]]) of the seven
// families. Any failure of reading it, or bytes left over, gives Undecodable.
CallDescription describeQtkPayload(const QByteArray& data);

// The call data of an Ethereum transaction: ERC-20 transfer, transferFrom and
// approve decoded; any other selector with its argument words; fewer than four
// bytes, or arguments that are not whole words, give Undecodable; no data, None.
CallDescription describeEthereumCall(const QByteArray& data);

// What makes a call need the signer's attention, from the strongest reason on.
enum class CallMark {
    None,
    UnlimitedApproval, // an allowance of isUnlimitedAllowance()
    OwnerChange,       // a token's owner handed to another account
    Mint,              // new units of a token
    Unknown,           // an Ethereum call the wallet does not decode
    Undecodable,       // data the wallet cannot read
};
CallMark markOf(const CallDescription& description);

// The amount from which an allowance counts as unlimited (2^128 − 1 and above,
// which takes in 2^256 − 1 and the other "infinite" approvals in use).
bool isUnlimitedAllowance(const BigInt& amount);

} // namespace ruv_web3
