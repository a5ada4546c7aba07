/*
 * Turns records from the platform, Ether, ERC-20 and Bitcoin sources into the common RowValues.
 * Platform records share platformRow and account API records share accountRow; their callers
 * supply what differs, such as amount, recipient or status. Bitcoin rows are worked out
 * separately, by netting the inputs and outputs of the own address. Number and time texts go
 * through strict parsers that throw, so a malformed field yields no row instead of a wrong one.
 * The source record is kept as JSON in the body, from which rewardPagingKey later reads a platform
 * record back.
 */
#include "network/data/history_rows.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include "data/number_ext.h"
#include "network/data/balance_rules.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/qtk/qtk22_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

namespace history_rows {
namespace {

using ruv_web3::BigInt;
using ruv_web3::FormatException;

constexpr int kCoinDecimals = 18;
constexpr int kSatoshiDecimals = 8;

// A stored body: compact, its keys in the record's own order.
QString jsonText(const ruv_web3::OrderedJson& json)
{
    return json.toJsonText();
}

// The product is formed as a big integer and scaled afterwards, so nothing overflows or is rounded
// before that. A gas price of 20000000000 and 21000 gas used give 420000000000000, which is
// 0.00042 coins.
double gasFee(const QString& gasPrice, const QString& gasUsed)
{
    return balance_rules::scaledAmount(parseIntegerText(gasPrice) * parseIntegerText(gasUsed), kCoinDecimals);
}

qint64 parseSmallInteger(const QString& text)
{
    const BigInt value = parseIntegerText(text);
    // Compared at full width before narrowing, so a number too large for 64 bits throws instead of
    // turning into another value.
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        throw FormatException(QStringLiteral("Number out of range: ") + text);
    return value.convert_to<qint64>();
}

int parseDecimals(const QString& text)
{
    const qint64 decimals = parseSmallInteger(text);
    // ERC-20 declares decimals as a uint8, hence the limit of 255. The check also makes the cast
    // to int lossless.
    if (decimals < 0 || decimals > 255)
        throw FormatException(QStringLiteral("Token decimals out of range: ") + text);
    return static_cast<int>(decimals);
}

QDateTime epochSeconds(const QString& text)
{
    return QDateTime::fromSecsSinceEpoch(parseSmallInteger(text), Qt::UTC);
}

// The row of a platform transaction, with the amount and recipient that the
// caller took from it.
RowValues platformRow(const MainTxContent& record, std::optional<QString> recipient, double amount)
{
    RowValues row;
    row.txId = record.hash();
    row.status = record.status();
    row.address = StringToBigInt::removeHexHeading(record.from());
    row.recipient = std::move(recipient);
    row.amount = amount;
    row.fee = gasFee(record.gasPrice(), record.gasUsed());
    row.txDt = parsePlatformTimestamp(record.timestamp());
    row.data = StringToBigInt::removeHexHeading(record.input());
    // rewardPagingKey parses this text back into a MainTxContent, so it must stay the record's own
    // JSON.
    row.body = jsonText(record.toJson());
    return row;
}

// Recipient (hex of its bytes) and amount of a token transfer payload; "" and 0
// for any other payload.
std::pair<QString, BigInt> qtkTransfer(const QString& input)
{
    using namespace ruv_web3;
    const QByteArray payload = hexDecode(StringToBigInt::removeHexHeading(input));
    const std::unique_ptr<QtkStruct> qtk = QtkStruct::fromRawData(payload);
    const QtkMethod& method = qtk->method();
    // The method has to be the transfer of the same standard as the payload's struct; a QTK-20
    // struct with a QTK-21 transfer does not count. The casts look at the actual type of the
    // parsed objects.
    const bool transfer =
        (dynamic_cast<const Qtk20Struct*>(qtk.get()) && dynamic_cast<const Qtk20Transfer*>(&method)) ||
        (dynamic_cast<const Qtk21Struct*>(qtk.get()) && dynamic_cast<const Qtk21Transfer*>(&method)) ||
        (dynamic_cast<const Qtk22Struct*>(qtk.get()) && dynamic_cast<const Qtk22Transfer*>(&method));
    if (!transfer)
        return {QString(), BigInt(0)};
    const QtkParams params = method.getParams();
    // Parameter 0 is the recipient and parameter 1 the amount. The size is checked first, so a
    // transfer with too few parameters gives empty bytes instead of an access past the end.
    const QByteArray recipient = params.size() > 0 ? params[0] : QByteArray();
    const QByteArray amount = params.size() > 1 ? params[1] : QByteArray();
    return {hexEncode(recipient), bytesToBigInt(amount)};
}

// Works for both account API record types, because their accessors have the same names. Status and
// amount are passed in, as the two kinds derive them differently.
template <typename Item> RowValues accountRow(const Item& item, std::optional<qint64> status, double amount)
{
    RowValues row;
    row.txId = item.hash();
    row.status = status;
    row.address = StringToBigInt::removeHexHeading(item.from());
    row.recipient = StringToBigInt::removeHexHeading(item.to());
    row.amount = amount;
    row.fee = gasFee(item.gasPrice(), item.gasUsed());
    row.txDt = epochSeconds(item.timeStamp());
    row.data = StringToBigInt::removeHexHeading(item.input());
    row.body = jsonText(item.toJson());
    return row;
}

// The sender or recipient text of the own side: the own address, and " + n" when
// the side names n other addresses besides one.
QString ownSide(const QString& ownAddress, const MoreListDescription& side)
{
    // The set includes the own address, so one is subtracted: three addresses read as the own
    // address followed by " + 2".
    if (side.items.size() >= 2)
        return ownAddress + QStringLiteral(" + ") + QString::number(side.items.size() - 1);
    return ownAddress;
}

} // namespace

BigInt parseIntegerText(const QString& text)
{
    // An optional sign, then decimal digits (always base 10) or "0x" hex digits.
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign is cut off before the prefix test, so it may precede hex digits too: "-0x1f" gives
    // -31.
    const QString digits = negative || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    if (digits.startsWith(QLatin1String("0x")) || digits.startsWith(QLatin1String("0X"))) {
        const BigInt value = ruv_web3::parseHexBigInt(digits.mid(2));
        return negative ? BigInt(-value) : value;
    }
    const BigInt value = ruv_web3::parseDecimalBigInt(digits);
    return negative ? BigInt(-value) : value;
}

QDateTime parsePlatformTimestamp(const QString& text)
{
    // The pattern is anchored at the start only, which lets a fraction or zone suffix follow. It
    // checks the shape but no ranges; month 13 or hour 25 matches and is refused by the validity
    // test below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d+)-(\\d+)T(\\d+):(\\d+):(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    throw FormatException(QStringLiteral("Not a platform time: ") + text);
}

QDateTime parseIsoTimestamp(const QString& text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        throw FormatException(QStringLiteral("Not an ISO 8601 time: ") + text);
    // Qt marks a text without an offset as local time. Changing the spec relabels the same clock
    // reading as UTC without shifting it, so 03:04:05 stays 03:04:05, while 03:04:05+02:00 is
    // converted by toUTC to 01:04:05.
    if (when.timeSpec() == Qt::LocalTime)
        when.setTimeSpec(Qt::UTC);
    return when.toUTC();
}

RowValues ruvRow(const MainTxContent& record)
{
    bool ok = false;
    // This value is already a decimal number of whole coins, so unlike the other amounts it is not
    // scaled.
    const double amount = record.value().trimmed().toDouble(&ok);
    if (!ok)
        throw FormatException(QStringLiteral("Not a decimal amount: ") + record.value());
    return platformRow(record, StringToBigInt::removeHexHeading(record.to()), amount);
}

RowValues qtkRow(const MainTxContent& record)
{
    // A payload that is no transfer still gives a row, with an empty recipient and amount 0. A
    // payload that cannot be parsed throws.
    const auto [recipient, amount] = qtkTransfer(record.input());
    return platformRow(record, recipient, balance_rules::scaledAmount(amount, kCoinDecimals));
}

RowValues etherRow(const ethscan_response::Result& item)
{
    return accountRow(item, parseSmallInteger(item.txreceiptStatus()),
                      balance_rules::scaledAmount(parseIntegerText(item.value()), kCoinDecimals));
}

RowValues erc20Row(const ercscan_response::Result& item)
{
    // The status is always 1, as the token record has no receipt status field. The decimals come
    // from the item itself: value 2500000 with 6 decimals is 2.5 tokens.
    return accountRow(
        item, 1,
        balance_rules::scaledAmount(parseIntegerText(item.value()), parseDecimals(item.tokenDecimal())));
}

std::optional<RowValues> bitcoinRow(const btc::AddressTransaction& tx, const QString& ownAddress)
{
    if (tx.blockHash().isEmpty())
        return std::nullopt;
    // Provider amounts are checked: a negative value or a sum past 64 bits fails
    // the record (the caller logs and skips it) instead of storing nonsense.
    const auto checkedAdd = [&tx](qint64 sum, qint64 value) {
        qint64 result = 0;
        if (value < 0 || __builtin_add_overflow(sum, value, &result))
            throw FormatException(QStringLiteral("Bitcoin amounts out of range in ") + tx.hash().left(80));
        return result;
    };
    // Adding to 0 serves here just to reject a negative fee, which the net calculation below
    // relies on.
    const qint64 fees = checkedAdd(0, tx.fees());
    qint64 inSum = 0;
    qint64 outSum = 0;
    MoreListDescription inSet;
    MoreListDescription outSet;
    for (const btc::AddressInputs& input : tx.inputs()) {
        // Only amounts on the own address enter the sums, but the sets collect every address,
        // since they describe both sides of the transaction.
        if (input.addresses().contains(ownAddress))
            inSum = checkedAdd(inSum, input.outputValue());
        for (const QString& address : input.addresses())
            inSet.add(address);
    }
    for (const btc::AddressOutputs& output : tx.outputs()) {
        if (output.addresses().contains(ownAddress))
            outSum = checkedAdd(outSum, output.value());
        for (const QString& address : output.addresses())
            outSet.add(address);
    }

    RowValues row;
    qint64 net = 0;
    // More received than spent makes the row incoming, and the net is the gain; the fee is not
    // subtracted. With nothing in and 150000000 out to the own address, the amount is 1.5.
    if (inSum < outSum) {
        row.address = inSet.toMoreString();
        row.recipient = ownSide(ownAddress, outSet);
        net = outSum - inSum;
    } else {
        // Otherwise the row is outgoing. Change returned to the own address and the fee are taken
        // off: 100000000 in, 40000000 back and a fee of 10000 leave 59990000, shown as 0.5999 with
        // the fee in its own field.
        row.address = ownSide(ownAddress, inSet);
        row.recipient = outSet.toMoreString();
        net = inSum - outSum - fees; // inSum ≥ outSum ≥ 0 and fees ≥ 0: no overflow
    }
    row.txId = tx.hash();
    row.status = 1;
    row.amount = static_cast<double>(net) / 100000000.0;
    row.fee = static_cast<double>(fees) / 100000000.0;
    // An absent time becomes an empty text, which the parser refuses, so such a record throws.
    row.txDt = parseIsoTimestamp(tx.received.value_or(QString()));
    row.body = jsonText(tx.toJson());
    // Ties the written-out divisor 100000000 to the constant: changing the number of decimals
    // alone stops the build.
    static_assert(kSatoshiDecimals == 8);
    return row;
}

QString rewardPagingKey(const QString& body)
{
    // Parsing the body anew gives the key without separate columns for the block hash and index.
    const MainTxContent record = MainTxContent::fromJson(ruv_web3::json_read::parseObject(body.toUtf8()));
    return rewardTxId(record.blockHash(), record.transactionIndex());
}

void MoreListDescription::add(const QString& item)
{
    // A repeated text is dropped and keeps its first position, so an address used by several
    // inputs counts once in the " + n" number.
    if (!items.contains(item))
        items.append(item);
}

QString MoreListDescription::toMoreString() const
{
    if (items.isEmpty())
        return QStringLiteral("empty");
    if (items.size() == 1)
        return items.first();
    return items.first() + QStringLiteral(" + ") + QString::number(items.size() - 1);
}

} // namespace history_rows
