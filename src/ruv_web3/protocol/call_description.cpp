/*
 * Reads transaction data back into named arguments for a signer, then picks the one mark that most
 * needs attention. A QTK payload is parsed, encoded again for comparison and matched with a table
 * of method shapes; an Ethereum call is cut into a selector and words and matched with three
 * ERC-20 functions. Both readers store argument bytes with a kind, and number() and text()
 * interpret them only when asked. markOf() relies on the standard, method names and allowance
 * flags the readers set, so a renamed method must change in both places.
 */
#include "ruv_web3/protocol/call_description.h"

#include <exception>
#include <memory>

#include "ruv_web3/qtk/qtk_params.h"
#include "ruv_web3/qtk/qtk_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/visible_text.h"

namespace ruv_web3 {

using Kind = CallArgument::Kind;

// Reads the bytes as one unsigned big-endian value without looking at the kind. Leading zero bytes
// do not matter, so a short QTK number and a 32-byte Ethereum word go the same way: 01 00 and
// thirty zero bytes followed by 01 00 both give 256.
BigInt CallArgument::number() const
{
    return bytesToBigInt(bytes);
}

QString CallArgument::text() const
{
    // There is no default label, so a compiler can warn when a new kind is left out here. The two
    // numeric kinds leave the switch and share the decimal form at the end.
    switch (kind) {
    case Kind::Address:
    case Kind::Word:
        return QStringLiteral("0x") + hexEncode(bytes);
    case Kind::Text:
        // Latin-1 maps every byte to exactly one character, so no byte is dropped or merged with
        // its neighbour before the control characters are escaped.
        return visibleText(QString::fromLatin1(bytes));
    case Kind::Record:
        // A record was put together from finished field texts in recordText(), so it is only
        // decoded here; escaping it again would double the escapes.
        return QString::fromUtf8(bytes);
    case Kind::Flag:
        return number() != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::TokenAmount:
    case Kind::Number:
        break;
    }
    return QString::fromStdString(number().str());
}

bool isUnlimitedAllowance(const BigInt& amount)
{
    // The shift works on a BigInt because 128 places exceed the width of the standard integers.
    // The bound itself counts as unlimited, while 2^128 − 2 does not.
    static const BigInt limit = (BigInt(1) << 128) - 1;
    return amount >= limit;
}

// Gives only the first reason that applies, so the order of the tests is the ranking. An ERC-20
// call can get just the approval mark, since the later tests compare with upper-case QTK names.
CallMark markOf(const CallDescription& description)
{
    switch (description.standard) {
    case CallDescription::Standard::None:
        return CallMark::None;
    case CallDescription::Standard::Undecodable:
        return CallMark::Undecodable;
    case CallDescription::Standard::EthereumCall:
        return CallMark::Unknown;
    case CallDescription::Standard::Qtk:
    case CallDescription::Standard::Erc20:
        break;
    }
    // Only flagged arguments are measured: a transfer of 2^256 − 1 passes this loop, an approve of
    // the same amount does not.
    for (const CallArgument& argument : description.arguments)
        if (argument.allowance && isUnlimitedAllowance(argument.number()))
            return CallMark::UnlimitedApproval;
    if (description.method == QLatin1String("TRANSFER_OWNER"))
        return CallMark::OwnerChange;
    if (description.method == QLatin1String("MINT"))
        return CallMark::Mint;
    return CallMark::None;
}

namespace {

// One expected parameter: the name is shown to the signer, and the kind decides how the bytes are
// turned into text.
struct Param {
    const char* name;
    Kind kind;
};

// The parameters of one method, in payload order. A method of a batch names
// one parameter whose kind is Record (each payload parameter is one record),
// or, for poll creators, an address repeated for every parameter.
struct MethodShape {
    // Held in decimal, while a payload carries the family as hex text: 20 here is "0x14" there.
    int family;
    const char* method;
    std::initializer_list<Param> params;
    bool repeated = false;
};

// One-letter names keep the table below at about one line a method; the readers further down
// compare kinds with them too.
constexpr Kind A = Kind::Address;
constexpr Kind T = Kind::TokenAmount;
constexpr Kind N = Kind::Number;
constexpr Kind X = Kind::Text;
constexpr Kind F = Kind::Flag;
constexpr Kind R = Kind::Record;

// Families 20 to 22 move amounts of a fungible token; 30 and 40 move single
// items and coupons by id; 50 and 51 run polls.
const std::initializer_list<MethodShape> kShapes = {
    {20, "CREATE", {{"name", X}, {"symbol", X}, {"supply", T}, {"owner", A}}},
    {20, "TRANSFER", {{"recipient", A}, {"amount", T}}},
    {20, "TRANSFER_FROM", {{"owner", A}, {"recipient", A}, {"amount", T}}},
    {20, "APPROVE", {{"spender", A}, {"amount", T}}},
    {20, "DECREASE_APPROVE", {{"spender", A}, {"amount", T}}},
    {20, "MINT", {{"recipient", A}, {"amount", T}}},
    {20, "BURN", {{"account", A}, {"amount", T}}},
    {20, "PAUSE", {}},
    {20, "UNPAUSE", {}},
    {20, "TRANSFER_OWNER", {{"new_owner", A}}},
    {21, "CREATE", {{"name", X}, {"symbol", X}, {"supply", T}, {"number", N}, {"owner", A}}},
    {21, "TRANSFER", {{"recipient", A}, {"amount", T}}},
    {21, "TRANSFER_FROM", {{"owner", A}, {"recipient", A}, {"amount", T}}},
    {21, "APPROVE", {{"spender", A}, {"amount", T}}},
    {21, "DECREASE_APPROVE", {{"spender", A}, {"amount", T}}},
    {21, "MINT", {{"recipient", A}, {"amount", T}}},
    {21, "BURN", {{"account", A}, {"amount", T}}},
    {21, "PAUSE", {}},
    {21, "UNPAUSE", {}},
    {21, "TRANSFER_OWNER", {{"new_owner", A}}},
    {21, "LOCK_TRANSFER", {{"recipient", A}, {"amount", T}, {"lock", N}}},
    {21, "UNLOCK_AMOUNT", {{"account", A}, {"amount", T}}},
    {21, "RESTORE_LOCK_AMOUNT", {{"account", A}, {"amount", T}}},
    {21, "ADD_LOCK_AMOUNT", {{"amount", T}}},
    {21, "SUB_LOCK_AMOUNT", {{"amount", T}}},
    {21, "ACCOUNT_LOCK", {{"account", A}}},
    {21, "ACCOUNT_UNLOCK", {{"account", A}}},
    {22, "CREATE", {{"name", X}, {"symbol", X}, {"supply", T}, {"owner", A}}},
    {22, "TRANSFER", {{"recipient", A}, {"amount", T}}},
    {22, "TRANSFER_FROM", {{"owner", A}, {"recipient", A}, {"amount", T}}},
    {22, "MINT", {{"recipient", A}, {"amount", T}}},
    {22, "BURN", {{"account", A}, {"amount", T}}},
    {22, "PAUSE", {}},
    {22, "UNPAUSE", {}},
    {22, "TRANSFER_OWNER", {{"new_owner", A}}},
    {22, "SET_AUTHORITY", {}},
    {30, "CREATE", {{"name", X}, {"symbol", X}, {"owner", A}}},
    {30, "CREATE_ITEM", {{"item", R}}, true},
    {30, "TRANSFER", {{"recipient", A}, {"item_id", N}}},
    {30, "TRANSFER_FROM", {{"owner", A}, {"recipient", A}, {"item_id", N}}},
    {30, "APPROVE", {{"spender", A}, {"item_id", N}}},
    {30, "ITEM_PAUSE", {{"item_id", N}}},
    {30, "ITEM_UNPAUSE", {{"item_id", N}}},
    {30, "TRANSFER_OWNER", {{"new_owner", A}}},
    {40, "CREATE", {{"name", X}, {"symbol", X}, {"number", N}, {"owner", A}}},
    {40, "CREATE_COUPON", {{"coupon", R}}, true},
    {40, "TRANSFER", {{"recipient", A}, {"coupon_id", N}}},
    {40, "TRANSFER_FROM", {{"owner", A}, {"recipient", A}, {"coupon_id", N}}},
    {40, "APPROVE", {{"spender", A}, {"coupon_id", N}}},
    {40, "COUPON_USE", {{"coupon_id", N}}},
    {40, "COUPON_PAUSE", {{"coupon_id", N}}},
    {40, "COUPON_UNPAUSE", {{"coupon_id", N}}},
    {40, "TRANSFER_OWNER", {{"new_owner", A}}},
    {50, "CREATE", {{"name", X}, {"owner", A}, {"creator", A}}},
    {50, "ADD_POLL_CREATORS", {{"creator", A}}, true},
    {50, "REMOVE_POLL_CREATORS", {{"creator", A}}, true},
    {51, "CREATE_POLL", {{"poll", R}}, true},
    {51, "VOTE_IN_POLL", {{"poll_id", N}, {"vote", F}}},
    {51, "UNSTAKE_TOKENS", {{"number", N}}},
    {51, "EMERGENCY_STOP_POLL", {}},
    {51, "FINISH_POLL", {}},
    {51,
     "WRITE_POLL_RESULTS",
     {{"result", N},
      {"result", N},
      {"result", N},
      {"result", N},
      {"result", N},
      {"result", N},
      {"result", N}}},
};

// The field kinds of one batch record: items and coupons hold text, text,
// number, text, text, text; polls number, number, text, text, address, number,
// number, address and five numbers.
QString recordText(int family, const QByteArray& record)
{
    // These lists fix both how each field is read and how many fields are asked for, so a change
    // of the record layout must be made here. Items and coupons share the first list.
    static const std::initializer_list<Kind> item = {X, X, N, X, X, X};
    static const std::initializer_list<Kind> poll = {N, N, X, X, A, N, N, A, N, N, N, N, N};
    const std::initializer_list<Kind>& kinds = family == 51 ? poll : item;
    const QtkParams fields = qtk::recordFields(QVariant(record), static_cast<int>(kinds.size()));
    QStringList parts;
    int i = 0;
    for (Kind kind : kinds) {
        // Each field goes through the same text() as a separate argument, so text inside a record
        // is escaped and addresses appear as hex there too.
        CallArgument field;
        field.kind = kind;
        field.bytes = fields[i++];
        parts.append(field.text());
    }
    return parts.join(QStringLiteral(" · "));
}

bool isAllowance(const MethodShape& shape, const Param& param)
{
    // The kind test matters as much as the name: APPROVE in families 30 and 40 carries an item or
    // coupon id, and a very large id must not be taken for an unlimited amount.
    const QString method = QString::fromLatin1(shape.method);
    return param.kind == T &&
           (method == QLatin1String("APPROVE") || method == QLatin1String("DECREASE_APPROVE"));
}

CallDescription undecodable()
{
    // Nothing but the standard is set, so a failed read never leaves some arguments on view as if
    // they were the whole call.
    CallDescription description;
    description.standard = CallDescription::Standard::Undecodable;
    return description;
}

CallDescription readQtk(const QByteArray& data)
{
    std::unique_ptr<QtkStruct> payload;
    {
        // The reader's own log lines would print the service's bytes.
        const bool was = needPrint();
        // The former setting is put back on both ways out, since an exception would otherwise
        // leave printing off for the rest of the program. It is restored from the saved value
        // because printing may already have been off.
        setNeedPrint(false);
        try {
            payload = QtkStruct::fromRawData(data);
        } catch (...) {
            setNeedPrint(was);
            throw;
        }
        setNeedPrint(was);
    }
    // Only bytes that read back to themselves are described: parameters beyond
    // those a method reads, or another spelling of a number, would be signed
    // without being shown.
    if (payload->encodeParameters() != data)
        return undecodable();
    // The type is hex text: for "0x14" the prefix is cut, 14 decodes to one byte and the family is
    // 20.
    const int family = static_cast<int>(bytesToBigInt(hexDecode(payload->type().mid(2))));
    // This reference points into payload, which therefore has to live until the description is
    // filled.
    const QtkMethod& method = payload->method();
    const MethodShape* found = nullptr;
    // Family and name must both match, because the same name takes different parameters: TRANSFER
    // carries an amount in family 20 but an item id in family 30.
    for (const MethodShape& shape : kShapes)
        if (shape.family == family && method.name() == QLatin1String(shape.method))
            found = &shape;
    // A method that parses but has no row in the table has no names for its parameters, so it is
    // refused rather than shown in part.
    if (!found)
        return undecodable();
    // The loop below uses one index for both the payload and the shape, so a fixed shape needs
    // equal counts or it would read past the end of the shape. A repeated shape takes whatever
    // number comes.
    const QtkParams params = method.getParams();
    if (!found->repeated && params.size() != static_cast<qsizetype>(found->params.size()))
        return undecodable();

    CallDescription description;
    description.standard = CallDescription::Standard::Qtk;
    description.family = QStringLiteral("QTK%1").arg(family);
    description.method = method.name();
    for (qsizetype i = 0; i < params.size(); ++i) {
        // A repeated shape lends its single entry to every parameter: three addresses in
        // ADD_POLL_CREATORS give three arguments, each named "creator".
        const Param& param = found->repeated ? *found->params.begin() : found->params.begin()[i];
        CallArgument argument;
        argument.name = QString::fromLatin1(param.name);
        argument.kind = param.kind;
        // Records are the exception to storing raw bytes: their fields are rendered now, while the
        // family that decides the layout is still known.
        argument.bytes = param.kind == R ? recordText(family, params[i]).toUtf8() : params[i];
        argument.allowance = isAllowance(*found, param);
        description.arguments.append(argument);
    }
    return description;
}

} // namespace

CallDescription describeQtkPayload(const QByteArray& data)
{
    // Empty data means there is no call, which gives Standard::None and so no mark, unlike data
    // that fails to parse.
    if (data.isEmpty())
        return {};
    // Covers the parser as well as the record fields, so an exception on the last parameter also
    // discards the arguments already gathered.
    try {
        return readQtk(data);
    } catch (const std::exception&) {
        return undecodable();
    }
}

CallDescription describeEthereumCall(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    // A valid length is 4 + 32n bytes: 68 bytes hold a selector and two words, 4 bytes a selector
    // alone, and 67 bytes are refused.
    if (data.size() < 4 || (data.size() - 4) % 32 != 0)
        return undecodable();
    const QString selector = QStringLiteral("0x") + hexEncode(data.left(4));
    QList<QByteArray> words;
    for (qsizetype at = 4; at < data.size(); at += 32)
        words.append(data.mid(at, 32));

    // The selector is kept as lowercase hex text, to be compared directly with the text made from
    // the first four bytes.
    struct Erc20 {
        const char* selector;
        const char* name;
        std::initializer_list<Param> params;
    };
    static const std::initializer_list<Erc20> known = {
        {"0xa9059cbb", "transfer", {{"recipient", A}, {"amount", T}}},
        {"0x23b872dd", "transferFrom", {{"owner", A}, {"recipient", A}, {"amount", T}}},
        {"0x095ea7b3", "approve", {{"spender", A}, {"amount", T}}},
    };
    for (const Erc20& function : known) {
        // A known selector with the wrong number of words is not read as ERC-20. An approve with
        // three words falls through to the generic form below, where the extra word stays visible.
        if (selector != QLatin1String(function.selector) ||
            words.size() != static_cast<qsizetype>(function.params.size()))
            continue;
        CallDescription description;
        description.standard = CallDescription::Standard::Erc20;
        description.family = QStringLiteral("ERC-20");
        description.method = QString::fromLatin1(function.name);
        qsizetype i = 0;
        for (const Param& param : function.params) {
            const QByteArray& word = words[i++];
            CallArgument argument;
            argument.name = QString::fromLatin1(param.name);
            argument.kind = param.kind;
            if (param.kind == A) {
                // An address word is twelve zero bytes and the address.
                if (word.left(12) != QByteArray(12, '\0'))
                    return undecodable();
                // Twenty bytes remain of the 32. The zero check comes first because the cut-off
                // bytes are not shown to the signer.
                argument.bytes = word.mid(12);
            } else {
                argument.bytes = word;
            }
            // Only the amount of an approve is flagged, which is what lets markOf() find an
            // unlimited approval.
            argument.allowance = description.method == QLatin1String("approve") && param.kind == T;
            description.arguments.append(argument);
        }
        return description;
    }

    // Without a known function there are no names or types, so each word is shown as hex in call
    // order. A bare selector gives no arguments, and markOf() reports either case as Unknown.
    CallDescription description;
    description.standard = CallDescription::Standard::EthereumCall;
    description.method = selector;
    for (const QByteArray& word : words) {
        CallArgument argument;
        argument.name = QStringLiteral("word");
        argument.kind = Kind::Word;
        argument.bytes = word;
        description.arguments.append(argument);
    }
    return description;
}

} // namespace ruv_web3
