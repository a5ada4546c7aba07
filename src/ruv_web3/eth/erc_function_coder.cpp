/*
 * Builds the call data of contract functions and reads their return data back. An ErcFunction
 * pairs argument values with output templates: encode turns the name and inputs into selector,
 * heads and tails, and decode walks the outputs to know how to read each word. The same function
 * description therefore serves both directions of a call. The JSON part reads the amounts that
 * receiptAccountOf answers with, once its text has been parsed.
 */
#include "ruv_web3/eth/erc_function_coder.h"

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/hash.h"
#include "ruv_web3/utils/log_print.h"

namespace ruv_web3::eth {

ErcFunction ErcFunction::decimals()
{
    // The output carries no value; decode takes only its type and bit size.
    return ErcFunction(QStringLiteral("decimals"), {}, {std::make_shared<Uint>(256)});
}

ErcFunction ErcFunction::balanceOf(const QString& owner)
{
    return ErcFunction(QStringLiteral("balanceOf"), {std::make_shared<Address>(owner)},
                       {std::make_shared<Uint>(256)});
}

ErcFunction ErcFunction::transfer(const QString& to, const BigInt& amount)
{
    // The inputs must stay in the contract's parameter order, since it fixes both the signature
    // text and the position of each word.
    return ErcFunction(QStringLiteral("transfer"), {std::make_shared<Address>(to), Uint::valueOf(amount)},
                       {std::make_shared<Boolean>()});
}

ErcFunction ErcFunction::receiptAccountOf(const QString& owner)
{
    return ErcFunction(QStringLiteral("receiptAccountOf"), {std::make_shared<Address>(owner)},
                       {std::make_shared<Utf8String>()});
}

QStringList ErcFunction::inputTypeName() const
{
    QStringList names;
    for (const ErcValue& input : m_inputs)
        names.append(input->type());
    return names;
}

QString ErcFunction::methodIdSignature() const
{
    // The text is hashed as it stands, so a space or another type name would select a different
    // function. For transfer it is "transfer(address,uint256)"; without inputs the brackets stay,
    // as in "decimals()".
    return m_name + QLatin1Char('(') + inputTypeName().join(QLatin1Char(',')) + QLatin1Char(')');
}

QByteArray ErcFunction::methodId() const
{
    const QString signature = methodIdSignature();
    logPrint(QStringLiteral("method signature : ") + signature);
    return Tandrel_Hash::keccak_256(signature.toUtf8()).left(4);
}

QByteArray ErcFunctionCoder::encode(const ErcFunction& function)
{
    QByteArray heads;
    QByteArray tails;
    // Offsets count from the start of the arguments, after the selector, and every head takes one
    // word, so the first tail starts after as many words as there are inputs.
    qsizetype offsetWords = static_cast<qsizetype>(function.inputs().size());
    for (const ErcValue& input : function.inputs()) {
        const QByteArray encoded = input->encoded();
        if (!input->isDynamic()) {
            heads.append(encoded);
        } else {
            // With a uint256 and a 5-byte text, the text's head holds 2 * 32 = 64. Its tail is a
            // length word and one padded chunk, so a further tail would start at word 4, byte 128.
            heads.append(padLeft(intBytes(offsetWords * 32), 32));
            tails.append(encoded);
            // Exact only because dynamic encodings are padded to whole words.
            offsetWords += encoded.size() / 32;
        }
    }
    return function.methodId() + heads + tails;
}

std::vector<ErcValue> ErcFunctionCoder::decode(const ErcFunction& function, const QByteArray& data)
{
    const auto& outputs = function.outputs();
    const qsizetype size = data.size();
    // Guarantees a full head word for each output, so the reads at i * 32 stay inside the data. A
    // function without outputs accepts any data and returns an empty list.
    if (static_cast<std::size_t>(size / 32) < outputs.size())
        throw AbiException("ABI return data shorter than its outputs");

    // The 32-byte word at a byte offset, read as a number.
    const auto wordAt = [&](qsizetype offset) { return bytesToBigInt(data.mid(offset, 32)); };

    std::vector<ErcValue> values;
    values.reserve(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const ErcType* output = outputs[i].get();
        const qsizetype at = static_cast<qsizetype>(i) * 32;
        if (const auto* number = dynamic_cast<const Uint*>(output)) {
            // The template gives the bit size and type name; the value keeps all 32 bytes, leading
            // zeros included.
            values.push_back(std::make_shared<Uint>(number->bitSize(), data.mid(at, 32), number->type()));
        } else if (!output->isDynamic()) {
            values.push_back(
                std::make_shared<Address>(QStringLiteral("0x") + hexEncode(data.mid(at + 12, 20))));
        } else if (const auto* bytes = dynamic_cast<const DynamicBytes*>(output)) {
            const BigInt offset = wordAt(at);
            // Compared as a BigInt before the cast, because a 256-bit word may not fit qsizetype.
            // The limit size - 32 leaves room for the length word at the offset.
            if (offset > size - 32)
                throw AbiException("ABI offset points past the end of the return data");
            const qsizetype start = static_cast<qsizetype>(offset);
            const BigInt length = wordAt(start);
            // The previous check keeps the right side at 0 or more. With 96 bytes of data and an
            // offset of 32, at most 96 - 32 - 32 = 32 bytes may follow the length word.
            if (length > size - start - 32)
                throw AbiException("ABI length points past the end of the return data");
            // remake is virtual, so a string template yields a Utf8String and a bytes template a
            // DynamicBytes.
            values.push_back(bytes->remake(data.mid(start + 32, static_cast<qsizetype>(length))));
        } else {
            throw AbiException("ABI output type cannot be decoded");
        }
    }
    return values;
}

namespace {

QString readAmount(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    // Only an absent key is undefined; a JSON null or a number is present and goes on to the
    // exception below.
    if (value.isUndefined())
        return QStringLiteral("0");
    if (!value.isString())
        throw FormatException(QStringLiteral("receiptAccountOf: ") + key + QStringLiteral(" is not a text"));
    return value.toString();
}

} // namespace

RuvReceiptAccountOf RuvReceiptAccountOf::fromJson(const QJsonObject& json)
{
    RuvReceiptAccountOf out;
    out.availableBalance = readAmount(json, QStringLiteral("availableBalance"));
    out.chargeAmount = readAmount(json, QStringLiteral("chargeAmount"));
    out.unlockAmount = readAmount(json, QStringLiteral("unlockAmount"));
    return out;
}

QJsonObject RuvReceiptAccountOf::toJson() const
{
    return QJsonObject{
        {QStringLiteral("availableBalance"), availableBalance},
        {QStringLiteral("chargeAmount"), chargeAmount},
        {QStringLiteral("unlockAmount"), unlockAmount},
    };
}

} // namespace ruv_web3::eth
