#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"

// Field groups shared by the provider's reply records and the provider-neutral
// records: the same keys, types and reading rules. Each group names its keys once,
// in `fields`, which both the reader and the writer walk (the writer in that
// order). An absent key or JSON null leaves a field unset; a value of another JSON
// kind fails the read with ruv_web3::TypeError.
namespace btc {

// A field that may be unset; calling it gives the value, or the type's default
// ("" , 0, false, an empty list) when unset.
template <typename T> struct Field : std::optional<T> {
    using std::optional<T>::optional;
    Field() = default;
    Field(const std::optional<T>& other) : std::optional<T>(other) {}
    const T& operator()() const
    {
        static const T kDefault{};
        return this->has_value() ? **this : kDefault;
    }
    friend bool operator==(const Field& a, const Field& b)
    {
        return static_cast<const std::optional<T>&>(a) == static_cast<const std::optional<T>&>(b);
    }
};

using TextField = Field<QString>;
using IntField = Field<qint64>;
using NumberField = Field<double>;
using FlagField = Field<bool>;
using TextListField = Field<QStringList>;
template <typename Record> using RecordListField = Field<QList<Record>>;

// Reads each field that `fields` names from a JSON object.
struct FieldReader {
    const QJsonObject& json;

    void operator()(const char* key, TextField& field) const
    {
        field = ruv_web3::json_read::optString(json, QLatin1String(key));
    }
    void operator()(const char* key, IntField& field) const
    {
        field = ruv_web3::json_read::optInteger(json, QLatin1String(key));
    }
    void operator()(const char* key, NumberField& field) const
    {
        field = ruv_web3::json_read::optDouble(json, QLatin1String(key));
    }
    void operator()(const char* key, FlagField& field) const
    {
        field = ruv_web3::json_read::optBool(json, QLatin1String(key));
    }
    // A list of texts reads absent or null as an empty list, never as unset.
    void operator()(const char* key, TextListField& field) const
    {
        field = ruv_web3::json_read::stringList(json, QLatin1String(key));
    }
    template <typename Record> void operator()(const char* key, RecordListField<Record>& field) const
    {
        field = ruv_web3::json_read::optRecordList<Record>(json, QLatin1String(key));
    }
};

// Writes each field that `fields` names, in that order; an unset field as null.
struct FieldWriter {
    ruv_web3::OrderedJson& json;

    template <typename T> void operator()(const char* key, const Field<T>& field) const
    {
        json.insert(QLatin1String(key),
                    ruv_web3::json_write::optional(static_cast<const std::optional<T>&>(field)));
    }
    void operator()(const char* key, const TextListField& field) const
    {
        json.insert(QLatin1String(key),
                    ruv_web3::json_write::optional(static_cast<const std::optional<QStringList>&>(field)));
    }
    template <typename Record> void operator()(const char* key, const RecordListField<Record>& field) const
    {
        json.insert(QLatin1String(key), ruv_web3::json_write::records(field));
    }
};

// The read and write of a field group `Group` with a static `fields(self, visit)`.
template <typename Group> struct FieldGroup {
    bool operator==(const FieldGroup&) const = default;
    void readFields(const QJsonObject& json) { Group::fields(static_cast<Group&>(*this), FieldReader{json}); }
    void writeFields(ruv_web3::OrderedJson& json) const
    {
        Group::fields(static_cast<const Group&>(*this), FieldWriter{json});
    }
};

// The provider label written as "_provider" by some neutral records; never read.
inline const QString kProviderLabel = QStringLiteral("blockcypher");

// Address totals and counts.
struct BalanceFields : FieldGroup<BalanceFields> {
    TextField address;
    IntField totalReceived;
    IntField totalSent;
    IntField balance;
    IntField unconfirmedBalance;
    IntField finalBalance;
    IntField nTx;
    IntField unconfirmedNTx;
    IntField finalNTx;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("address", self.address);
        visit("total_received", self.totalReceived);
        visit("total_sent", self.totalSent);
        visit("balance", self.balance);
        visit("unconfirmed_balance", self.unconfirmedBalance);
        visit("final_balance", self.finalBalance);
        visit("n_tx", self.nTx);
        visit("unconfirmed_n_tx", self.unconfirmedNTx);
        visit("final_n_tx", self.finalNTx);
    }
    bool operator==(const BalanceFields&) const = default;
};

// One input of a listed transaction.
struct InputFields : FieldGroup<InputFields> {
    TextField prevHash;
    IntField outputIndex;
    TextField script;
    IntField outputValue;
    IntField sequence;
    TextListField addresses;
    TextField scriptType;
    IntField age;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("prev_hash", self.prevHash);
        visit("output_index", self.outputIndex);
        visit("script", self.script);
        visit("output_value", self.outputValue);
        visit("sequence", self.sequence);
        visit("addresses", self.addresses);
        visit("script_type", self.scriptType);
        visit("age", self.age);
    }
    bool operator==(const InputFields&) const = default;
};

// One output of a listed transaction.
struct OutputFields : FieldGroup<OutputFields> {
    IntField value;
    TextField script;
    TextListField addresses;
    TextField scriptType;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("value", self.value);
        visit("script", self.script);
        visit("addresses", self.addresses);
        visit("script_type", self.scriptType);
    }
    bool operator==(const OutputFields&) const = default;
};

// One unspent output.
struct UnspentFields : FieldGroup<UnspentFields> {
    TextField txHash;
    IntField blockHeight;
    IntField txInputN;
    IntField txOutputN;
    IntField value;
    IntField refBalance;
    FlagField spent;
    IntField confirmations;
    TextField confirmed;
    FlagField doubleSpend;
    TextField script;

    template <typename Self, typename Visit> static void fields(Self& self, const Visit& visit)
    {
        visit("tx_hash", self.txHash);
        visit("block_height", self.blockHeight);
        visit("tx_input_n", self.txInputN);
        visit("tx_output_n", self.txOutputN);
        visit("value", self.value);
        visit("ref_balance", self.refBalance);
        visit("spent", self.spent);
        visit("confirmations", self.confirmations);
        visit("confirmed", self.confirmed);
        visit("double_spend", self.doubleSpend);
        visit("script", self.script);
    }
    bool operator==(const UnspentFields&) const = default;
};

// One transaction of an address listing. The push reply's transaction lacks the
// three block-related keys "block_hash", "confirmed" and "confidence".
template <typename In, typename Out> struct TransactionFields {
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
    RecordListField<In> inputs;
    RecordListField<Out> outputs;

    bool operator==(const TransactionFields&) const = default;

protected:
    // `withBlockKeys` false leaves out "block_hash", "confirmed" and "confidence".
    template <typename Self, typename Visit>
    static void fields(Self& self, const Visit& visit, bool withBlockKeys)
    {
        if (withBlockKeys)
            visit("block_hash", self.blockHash);
        visit("block_height", self.blockHeight);
        visit("block_index", self.blockIndex);
        visit("hash", self.hash);
        visit("addresses", self.addresses);
        visit("total", self.total);
        visit("fees", self.fees);
        visit("size", self.size);
        visit("vsize", self.vsize);
        visit("preference", self.preference);
        visit("relayed_by", self.relayedBy);
        if (withBlockKeys)
            visit("confirmed", self.confirmed);
        visit("received", self.received);
        visit("ver", self.ver);
        visit("double_spend", self.doubleSpend);
        visit("vin_sz", self.vinSz);
        visit("vout_sz", self.voutSz);
        visit("confirmations", self.confirmations);
        if (withBlockKeys)
            visit("confidence", self.confidence);
        visit("inputs", self.inputs);
        visit("outputs", self.outputs);
    }

    void readFields(const QJsonObject& json, bool withBlockKeys)
    {
        fields(*this, FieldReader{json}, withBlockKeys);
    }
    void writeFields(ruv_web3::OrderedJson& json, bool withBlockKeys) const
    {
        fields(*this, FieldWriter{json}, withBlockKeys);
    }
};

} // namespace btc
