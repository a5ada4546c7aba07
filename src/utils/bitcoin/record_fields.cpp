/*
 * Maps the four plain field groups to their JSON keys. Each readFields() assigns every field of
 * its group from one object, and writeFields() inserts the same keys into an object the caller may
 * fill further. The typed readers decide what absent, null and mistyped values do. A key must be
 * spelled alike in both directions, or a written record no longer reads back equal.
 */
#include "utils/bitcoin/record_fields.h"

namespace btc {

using json::readFlag;
using json::readInt;
using json::readText;
using json::readTexts;
using json::write;

// A key missing from json clears what its field held before. A mistyped value throws at its line:
// fields above are then already replaced while those below keep their old values, so the group
// must not be used after a failure.
void BalanceFields::readFields(const QJsonObject& json)
{
    address = readText(json, QStringLiteral("address"));
    // Amounts must be whole numbers: 150000 is read, 1500.5 throws.
    totalReceived = readInt(json, QStringLiteral("total_received"));
    totalSent = readInt(json, QStringLiteral("total_sent"));
    balance = readInt(json, QStringLiteral("balance"));
    unconfirmedBalance = readInt(json, QStringLiteral("unconfirmed_balance"));
    finalBalance = readInt(json, QStringLiteral("final_balance"));
    nTx = readInt(json, QStringLiteral("n_tx"));
    unconfirmedNTx = readInt(json, QStringLiteral("unconfirmed_n_tx"));
    finalNTx = readInt(json, QStringLiteral("final_n_tx"));
}

// Unset fields are written as null: a group read from {"balance": 5} gives nine keys, eight of
// them null. Keys of other names already in json are kept, those with the same name replaced.
void BalanceFields::writeFields(QJsonObject& json) const
{
    json.insert(QStringLiteral("address"), write(address));
    json.insert(QStringLiteral("total_received"), write(totalReceived));
    json.insert(QStringLiteral("total_sent"), write(totalSent));
    json.insert(QStringLiteral("balance"), write(balance));
    json.insert(QStringLiteral("unconfirmed_balance"), write(unconfirmedBalance));
    json.insert(QStringLiteral("final_balance"), write(finalBalance));
    json.insert(QStringLiteral("n_tx"), write(nTx));
    json.insert(QStringLiteral("unconfirmed_n_tx"), write(unconfirmedNTx));
    json.insert(QStringLiteral("final_n_tx"), write(finalNTx));
}

void InputFields::readFields(const QJsonObject& json)
{
    prevHash = readText(json, QStringLiteral("prev_hash"));
    outputIndex = readInt(json, QStringLiteral("output_index"));
    script = readText(json, QStringLiteral("script"));
    outputValue = readInt(json, QStringLiteral("output_value"));
    // Needs the 64-bit type: a Bitcoin sequence number goes up to 4294967295, beyond a signed
    // 32-bit integer.
    sequence = readInt(json, QStringLiteral("sequence"));
    // Unlike its neighbours this field is set after every successful read, since readTexts() gives
    // an empty list for absent or null.
    addresses = readTexts(json, QStringLiteral("addresses"));
    scriptType = readText(json, QStringLiteral("script_type"));
    age = readInt(json, QStringLiteral("age"));
}

void InputFields::writeFields(QJsonObject& json) const
{
    json.insert(QStringLiteral("prev_hash"), write(prevHash));
    json.insert(QStringLiteral("output_index"), write(outputIndex));
    json.insert(QStringLiteral("script"), write(script));
    json.insert(QStringLiteral("output_value"), write(outputValue));
    json.insert(QStringLiteral("sequence"), write(sequence));
    // Null appears here only while the field is unset, which it no longer is after a read.
    json.insert(QStringLiteral("addresses"), write(addresses));
    json.insert(QStringLiteral("script_type"), write(scriptType));
    json.insert(QStringLiteral("age"), write(age));
}

void OutputFields::readFields(const QJsonObject& json)
{
    // An output has its amount under "value", an input under "output_value", so the two mappings
    // cannot be swapped.
    value = readInt(json, QStringLiteral("value"));
    script = readText(json, QStringLiteral("script"));
    addresses = readTexts(json, QStringLiteral("addresses"));
    scriptType = readText(json, QStringLiteral("script_type"));
}

// A null "addresses" that was read comes out as []; the other three keys keep their null.
void OutputFields::writeFields(QJsonObject& json) const
{
    json.insert(QStringLiteral("value"), write(value));
    json.insert(QStringLiteral("script"), write(script));
    json.insert(QStringLiteral("addresses"), write(addresses));
    json.insert(QStringLiteral("script_type"), write(scriptType));
}

void UnspentFields::readFields(const QJsonObject& json)
{
    txHash = readText(json, QStringLiteral("tx_hash"));
    blockHeight = readInt(json, QStringLiteral("block_height"));
    // No range is checked, so a negative index such as -1 passes.
    txInputN = readInt(json, QStringLiteral("tx_input_n"));
    txOutputN = readInt(json, QStringLiteral("tx_output_n"));
    value = readInt(json, QStringLiteral("value"));
    refBalance = readInt(json, QStringLiteral("ref_balance"));
    // A missing flag stays unset and is written back as null, not false.
    spent = readFlag(json, QStringLiteral("spent"));
    confirmations = readInt(json, QStringLiteral("confirmations"));
    // Kept as the text received, without parsing it as a time, so it is written back unchanged.
    confirmed = readText(json, QStringLiteral("confirmed"));
    doubleSpend = readFlag(json, QStringLiteral("double_spend"));
    script = readText(json, QStringLiteral("script"));
}

// All eleven keys are written, whatever the reply contained.
void UnspentFields::writeFields(QJsonObject& json) const
{
    json.insert(QStringLiteral("tx_hash"), write(txHash));
    json.insert(QStringLiteral("block_height"), write(blockHeight));
    json.insert(QStringLiteral("tx_input_n"), write(txInputN));
    json.insert(QStringLiteral("tx_output_n"), write(txOutputN));
    json.insert(QStringLiteral("value"), write(value));
    json.insert(QStringLiteral("ref_balance"), write(refBalance));
    json.insert(QStringLiteral("spent"), write(spent));
    json.insert(QStringLiteral("confirmations"), write(confirmations));
    json.insert(QStringLiteral("confirmed"), write(confirmed));
    json.insert(QStringLiteral("double_spend"), write(doubleSpend));
    json.insert(QStringLiteral("script"), write(script));
}

} // namespace btc
