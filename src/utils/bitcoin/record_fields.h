/*
 * Holds reply fields as optionals and maps them to JSON keys. A record builds on a group and calls
 * its readFields() from fromJson() and its writeFields() from toJson(). Field keeps unset apart
 * from a default value when comparing and writing, while its call operator hides the difference
 * from code that just needs a value. The transaction group is a template over its input and output
 * records, so its mapping is defined here and not in a source file.
 */
#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "utils/bitcoin/json_fields.h"

// Field groups shared by the provider's reply records and the provider-neutral
// records: the same keys, types and reading rules.
namespace btc {

// A field that may be unset; calling it gives the value, or the type's default
// ("" , 0, false, an empty list) when unset.
template<typename T>
struct Field : std::optional<T> {
    using std::optional<T>::optional;
    // Needed because a default constructor is not inherited by the using-declaration, and the
    // constructor below keeps the compiler from adding one.
    Field() = default;
    // Left implicit so that the result of readInt() and the other readers can be assigned straight
    // to a field.
    Field(const std::optional<T>& other) : std::optional<T>(other) {}
    // The reference to a set value points into the field, so it must not be used after the field
    // is destroyed or made unset.
    const T& operator()() const
    {
        // Static, so that the reference returned for an unset field stays valid after the call.
        static const T kDefault{};
        // The first star gives the field, the second its value: an IntField holding 5 gives 5, an
        // unset one 0.
        return this->has_value() ? **this : kDefault;
    }
    // Two unset fields are equal, but an unset IntField differs from one holding 0, although
    // calling either gives 0.
    friend bool operator==(const Field& a, const Field& b)
    {
        // The casts select the comparison of std::optional; without them this operator would call
        // itself without end.
        return static_cast<const std::optional<T>&>(a) == static_cast<const std::optional<T>&>(b);
    }
};

using TextField = Field<QString>;
using IntField = Field<qint64>;
using NumberField = Field<double>;
using FlagField = Field<bool>;
using TextListField = Field<QStringList>;
// An unset list is written as null and an empty one as [], so the two remain distinct in JSON.
template<typename Record>
using RecordListField = Field<QList<Record>>;

// The provider label written as "_provider" by some neutral records; never read.
inline const QString kProviderLabel = QStringLiteral("blockcypher");

// Address totals and counts.
struct BalanceFields {
    TextField address;
    IntField totalReceived;
    IntField totalSent;
    IntField balance;
    IntField unconfirmedBalance;
    IntField finalBalance;
    IntField nTx;
    IntField unconfirmedNTx;
    IntField finalNTx;

    void readFields(const QJsonObject& json);
    // Adds to the caller's object instead of returning a new one, so a record can put its own keys
    // beside these.
    void writeFields(QJsonObject& json) const;
    // Compares field by field under Field's rule, so a missing total and a total of 0 make two
    // groups unequal.
    bool operator==(const BalanceFields&) const = default;
};

// One input of a listed transaction.
struct InputFields {
    // Together with outputIndex this identifies the earlier output that the input spends.
    TextField prevHash;
    IntField outputIndex;
    TextField script;
    IntField outputValue;
    IntField sequence;
    // Empty, not unset, after reading a reply without addresses.
    TextListField addresses;
    TextField scriptType;
    IntField age;

    void readFields(const QJsonObject& json);
    void writeFields(QJsonObject& json) const;
    bool operator==(const InputFields&) const = default;
};

// One output of a listed transaction.
struct OutputFields {
    IntField value;
    TextField script;
    TextListField addresses;
    TextField scriptType;

    void readFields(const QJsonObject& json);
    void writeFields(QJsonObject& json) const;
    bool operator==(const OutputFields&) const = default;
};

// One unspent output.
struct UnspentFields {
    // One transaction can have several unspent outputs, so txOutputN is needed as well to identify
    // one.
    TextField txHash;
    IntField blockHeight;
    IntField txInputN;
    IntField txOutputN;
    IntField value;
    IntField refBalance;
    FlagField spent;
    IntField confirmations;
    // A text, not a flag, despite its name; the count is in confirmations.
    TextField confirmed;
    FlagField doubleSpend;
    TextField script;

    void readFields(const QJsonObject& json);
    void writeFields(QJsonObject& json) const;
    bool operator==(const UnspentFields&) const = default;
};

// One transaction of an address listing. The push reply's transaction lacks the
// three block-related keys "block_hash", "confirmed" and "confidence".
template<typename In, typename Out>
struct TransactionFields {
    // Read and written only with withBlockKeys, as are confirmed and confidence.
    TextField blockHash;
    IntField blockHeight;
    IntField blockIndex;
    TextField hash;
    TextListField addresses;
    IntField total;
    IntField fees;
    IntField size;
    IntField vsize;
    TextField preference;
    TextField relayedBy;
    TextField confirmed;
    TextField received;
    IntField ver;
    FlagField doubleSpend;
    IntField vinSz;
    IntField voutSz;
    IntField confirmations;
    // The provider's confidence in an unconfirmed transaction, between 0 and 1.
    NumberField confidence;
    // In and Out need a static fromJson() and a const toJson() for the list helpers, and an
    // operator== for the comparison below.
    RecordListField<In> inputs;
    RecordListField<Out> outputs;

    bool operator==(const TransactionFields&) const = default;

protected:
    // Protected, so that outside code goes through the derived record, which picks withBlockKeys
    // and has to pass the same value to writeFields().
    void readFields(const QJsonObject& json, bool withBlockKeys)
    {
        using namespace json;
        // With false the field is not assigned at all, and a mistyped "block_hash" cannot fail the
        // read.
        if (withBlockKeys)
            blockHash = readText(json, QStringLiteral("block_hash"));
        // Read in both modes although it concerns a block, as is "block_index": the flag covers
        // three keys only.
        blockHeight = readInt(json, QStringLiteral("block_height"));
        blockIndex = readInt(json, QStringLiteral("block_index"));
        hash = readText(json, QStringLiteral("hash"));
        addresses = readTexts(json, QStringLiteral("addresses"));
        total = readInt(json, QStringLiteral("total"));
        fees = readInt(json, QStringLiteral("fees"));
        size = readInt(json, QStringLiteral("size"));
        vsize = readInt(json, QStringLiteral("vsize"));
        preference = readText(json, QStringLiteral("preference"));
        relayedBy = readText(json, QStringLiteral("relayed_by"));
        if (withBlockKeys)
            confirmed = readText(json, QStringLiteral("confirmed"));
        received = readText(json, QStringLiteral("received"));
        ver = readInt(json, QStringLiteral("ver"));
        doubleSpend = readFlag(json, QStringLiteral("double_spend"));
        vinSz = readInt(json, QStringLiteral("vin_sz"));
        voutSz = readInt(json, QStringLiteral("vout_sz"));
        confirmations = readInt(json, QStringLiteral("confirmations"));
        if (withBlockKeys)
            confidence = readNumber(json, QStringLiteral("confidence"));
        // An error in one nested input is thrown from here and fails the whole transaction.
        inputs = readRecords<In>(json, QStringLiteral("inputs"));
        outputs = readRecords<Out>(json, QStringLiteral("outputs"));
    }

    void writeFields(QJsonObject& json, bool withBlockKeys) const
    {
        using json::write;
        // With false the key is left out altogether, not written as null.
        if (withBlockKeys)
            json.insert(QStringLiteral("block_hash"), write(blockHash));
        json.insert(QStringLiteral("block_height"), write(blockHeight));
        json.insert(QStringLiteral("block_index"), write(blockIndex));
        json.insert(QStringLiteral("hash"), write(hash));
        json.insert(QStringLiteral("addresses"), write(addresses));
        json.insert(QStringLiteral("total"), write(total));
        json.insert(QStringLiteral("fees"), write(fees));
        json.insert(QStringLiteral("size"), write(size));
        json.insert(QStringLiteral("vsize"), write(vsize));
        json.insert(QStringLiteral("preference"), write(preference));
        json.insert(QStringLiteral("relayed_by"), write(relayedBy));
        if (withBlockKeys)
            json.insert(QStringLiteral("confirmed"), write(confirmed));
        json.insert(QStringLiteral("received"), write(received));
        json.insert(QStringLiteral("ver"), write(ver));
        json.insert(QStringLiteral("double_spend"), write(doubleSpend));
        json.insert(QStringLiteral("vin_sz"), write(vinSz));
        json.insert(QStringLiteral("vout_sz"), write(voutSz));
        json.insert(QStringLiteral("confirmations"), write(confirmations));
        if (withBlockKeys)
            json.insert(QStringLiteral("confidence"), write(confidence));
        // Before "::" the name json means the namespace, since lookup there skips variables;
        // before the dot it is the parameter.
        json.insert(QStringLiteral("inputs"), json::writeRecords(inputs));
        json.insert(QStringLiteral("outputs"), json::writeRecords(outputs));
    }
};

} // namespace btc
