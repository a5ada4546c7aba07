/*
 * Turns one stored history row and its coins into the labelled lines of the detail sheet. The
 * currency id picks a branch, which parses the row's body once into that chain's record and
 * appends its lines in display order. Values taken from the body pass through guards that show "-"
 * when the record is absent or a field throws, while values taken from the row itself do not
 * depend on the body. Each branch ends with one long markup listing built from the same record.
 * The code keeps no state between calls apart from constants and compiled patterns.
 */
#include "screen/wallet_detail/history_detail_presenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "data/number_ext.h"
#include "network/bitcoin/btc_models.h"
#include "network/data/ercscan_response.h"
#include "network/data/ethscan_response.h"
#include "network/ruvscan_v2/ruvscan_response.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/qtk/qtk22_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "screen/wallet_detail/detail_formats.h"
#include "screen/wallet_detail/light_markup.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/number_text/number_text.h"

namespace history_detail {
namespace {

using DecimalExt::pow10;
using detail_formats::grouped;
using detail_formats::hexText;
using light_markup::literal;
using ruv_web3::BigInt;
using ruv_web3::BigRational;

QString tr(const char* key)
{
    return AppLocalization::tr(QString::fromLatin1(key));
}
// A coin without a symbol gives an empty text, so the amount and fee texts then end in a blank.
QString symbolOf(const CoinServiceInfo& coin)
{
    return coin.dappSymbol.value_or(QString());
}

// The first "0x" of a text removed.
QString withoutFirstHexHeading(const QString& text)
{
    QString out = text;
    // The search is not tied to the start: "0x12" gives "12", and "ab0x12" gives "ab12". An
    // upper-case "0X" is left alone.
    if (const qsizetype at = out.indexOf(QStringLiteral("0x")); at >= 0)
        out.remove(at, 2);
    return out;
}

// Runs `make`; any failure on the way gives "-".
template <typename F> QString orMissing(F make)
{
    // The helpers below report bad fields by throwing, and this is where such a throw is stopped,
    // so one bad field costs only its own line. Only exceptions derived from std::exception are
    // caught.
    try {
        return make();
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[history detail] ") + QString::fromUtf8(error.what()));
    }
    return kMissing;
}

// Throws on text that does not parse, so call it inside orMissing, which turns the throw into "-".
QString groupedDecimalText(const QString& text, int maxFraction = 3)
{
    const std::optional<BigRational> value = parseExactDecimal(text);
    if (!value)
        throw std::invalid_argument("not a decimal: " + text.toStdString());
    return grouped(*value, maxFraction);
}

// Parses the stored body into the chain's record. A parse error or an exception from fromJson is
// logged and gives nullopt, which the line builders treat as "no record": the sheet is still built
// from the row.
template <typename Record> std::optional<Record> decodeBody(const QString& body)
{
    try {
        return Record::fromJson(ruv_web3::json_read::parseObject(body.toUtf8()));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[history detail] body not read : ") + QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

// The base of the other line helpers, which start from this line and then change its kind and
// button. The value is taken by copy so that callers can move into it.
Line plain(const char* key, QString value, Style style = Style::Normal)
{
    Line line;
    line.labelKey = QString::fromLatin1(key);
    line.value = std::move(value);
    line.style = style;
    return line;
}

// Shown and copied texts are separate because a Bitcoin side can be displayed with a trailing
// count that must not reach the clipboard.
Line withCopy(const char* key, QString value, QString copied)
{
    Line line = plain(key, std::move(value));
    line.kind = LineKind::WithButton;
    line.button = Button::Copy;
    line.buttonValue = std::move(copied);
    return line;
}

Line withExplorer(const char* key, QString value, Explorer explorer)
{
    // The value is copied here, not moved, because the check below and the button value still need
    // it.
    Line line = plain(key, value);
    // Nothing to open for a value that is missing.
    if (value.isEmpty() || value == kMissing)
        return line;
    line.kind = LineKind::WithButton;
    line.button = Button::Explorer;
    line.explorer = explorer;
    line.buttonValue = std::move(value);
    return line;
}

// The value is read as markup, so network text has to go through literal before it is put in.
Line longLine(const char* key, QString markup)
{
    Line line = plain(key, std::move(markup));
    line.kind = LineKind::Long;
    return line;
}

Line statusLine(const HistoryData& row)
{
    // Only a stored 1 counts as success; a missing status reads as 0 and shows as a failure.
    const bool success = row.status.value_or(0) == 1;
    return plain("history_detail_status",
                 success ? tr("history_detail_status_success") : tr("history_detail_status_fail"),
                 success ? Style::Success : Style::Warning);
}

Line timeLine(const HistoryData& row)
{
    return plain("history_detail_transaction_timestamp", detail_formats::localDateTimeText(row.txDt));
}

QString amountText(const HistoryData& row, const CoinServiceInfo& coin)
{
    return grouped(row.amount) + QLatin1Char(' ') + symbolOf(coin);
}

// Asks for nine fraction digits where amounts use the default of grouped. The caller chooses the
// unit, because the fee of a token transfer is paid in the network coin and not in the token.
QString feeText(const HistoryData& row, const CoinServiceInfo& unitCoin)
{
    return grouped(row.fee, 9) + QLatin1Char(' ') + symbolOf(unitCoin);
}

// Lenient on purpose of display: text that does not read as an integer shows as zero, not as "-".
// Use requireInteger where a bad number must be noticed.
QString hexOrZero(const QString& text)
{
    return QStringLiteral("0x") + hexText(detail_formats::readInteger(text).value_or(0));
}

// A gas price in the chain's smallest unit, shown in units of 10^9 ("GHUG", "GWEI")
// with every fraction digit it has: 1234 gives 0.000001234, never a rounded 0.
QString gasPriceText(const QString& gasPrice, const QString& unit)
{
    const std::optional<BigRational> price = parseExactDecimal(gasPrice);
    if (!price)
        throw std::invalid_argument("not a gas price: " + gasPrice.toStdString());
    const BigRational shown = *price / pow10(9);
    const QString exact = detail_formats::exactDecimalText(shown);
    const qsizetype point = exact.indexOf(QLatin1Char('.'));
    // The number of digits is measured on the exact text, so grouped has nothing to round. For
    // 0.000001234 the text is 11 characters long with the point at index 1, which gives 11 - 1 - 1
    // = 9 digits; a whole price has no point and gets 0.
    const int fractionDigits = point < 0 ? 0 : static_cast<int>(exact.size() - point - 1);
    return grouped(shown, fractionDigits) + QLatin1Char(' ') + unit;
}

// ---- platform chain ------------------------------------------------------------

const QString kRewardSender = QStringLiteral("0x00010000000000030002");

// The platform transaction rebuilt from the explorer's record.
struct PlatformRecord {
    QString from;
    BigInt nonce;
    BigInt gasPrice;
    BigInt gasLimit;
    QString to;
    // In the smallest unit, 10^18 to one coin, unlike the explorer's record, which gives it in
    // whole coins.
    BigInt value;
    // The input's bytes without leading zeros; empty when the input is not plain hex or holds
    // nothing but zero bytes.
    QByteArray data;
    // 1 marks a QTK call; typeName gives the names of the known values.
    int type = 0;
    QStringList warrantNodes;
};

// Strict reading for the rebuilt record: a bad nonce, gas price or gas limit throws and so drops
// the whole record instead of listing a false zero.
BigInt requireInteger(const QString& text)
{
    const std::optional<BigInt> value = detail_formats::readInteger(text);
    if (!value)
        throw std::invalid_argument("not an integer: " + text.toStdString());
    return *value;
}

// None for an empty input; throws for numbers that do not read.
std::optional<PlatformRecord> buildPlatformRecord(const MainTxContent& tx)
{
    const QString input = tx.input();
    // This is not counted as a failure and nothing is logged, but without a record the decoded
    // listing stays "-".
    if (input.isEmpty())
        return std::nullopt;
    const QString digits = withoutFirstHexHeading(input);
    PlatformRecord record;
    const std::optional<BigRational> value = parseExactDecimal(tx.value());
    if (!value)
        throw std::invalid_argument("not a decimal value: " + tx.value().toStdString());
    const BigRational scaled = *value * pow10(18);
    // Integer division cuts whatever lies beyond the 18th decimal place. A value of "1.5" becomes
    // 1500000000000000000, while "0.0000000000000000019" scales to 1.9 and becomes 1.
    record.value = numerator(scaled) / denominator(scaled);
    record.from = tx.from();
    record.nonce = requireInteger(tx.nonce());
    record.gasPrice = requireInteger(tx.gasPrice());
    record.gasLimit = requireInteger(tx.gas());
    record.to = tx.to();
    record.warrantNodes = tx.workNodes();
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]+")));
    // Input that is not purely hex leaves the data empty but keeps the rest of the record. A bare
    // "0x" ends up here as an empty text, which the pattern does not match either.
    if (hex.match(digits).hasMatch()) {
        // The input's bytes as the number they spell: leading zero bytes dropped.
        QByteArray data = ruv_web3::hexDecode(digits);
        qsizetype zeros = 0;
        // "0x0000a1" keeps the single byte a1. If all the bytes are zero, the count reaches the
        // size and mid returns an empty array, which decodePayload takes as no payload.
        while (zeros < data.size() && data.at(zeros) == '\0')
            ++zeros;
        record.data = data.mid(zeros);
    }
    record.type = tx.typeValue();
    return record;
}

// The caller owns the result. Null stands both for empty data and for data that does not decode;
// only the second is logged, and either way the listing shows the transaction without a QTK
// section.
std::unique_ptr<ruv_web3::QtkStruct> decodePayload(const QByteArray& data)
{
    if (data.isEmpty())
        return nullptr;
    try {
        return ruv_web3::QtkStruct::fromRawData(data);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("[history detail] payload not decoded : ") + QString::fromUtf8(error.what()));
    }
    return nullptr;
}

// Values outside 0 to 2 read "UNKNOWN"; the listing prints the number next to the name, so the
// actual value can still be seen.
QString typeName(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("NORMAL");
    case 1:
        return QStringLiteral("QTK");
    case 2:
        return QStringLiteral("DEPOSIT");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// Builds the transaction part of the listing. The numbers and the input come from the rebuilt
// record, while V, R and S are printed as the explorer stored them. The helpers return hex digits
// without a heading, which is why "0x" is written out in front of them.
QString displayRuvTx(const MainTxContent& tx, const PlatformRecord& record)
{
    QJsonArray nodes;
    // Only the node id goes through literal; the underscores are added outside it so that they
    // keep their meaning as markup.
    for (const QString& node : record.warrantNodes)
        nodes.append(QLatin1Char('_') + light_markup::literal(node) + QLatin1Char('_'));
    const QStringList lines{
        QStringLiteral("*[_Transaction Information_]*"),
        QStringLiteral("*Nonce* : 0x") + hexText(record.nonce),
        QStringLiteral("*From* : ") + literal(record.from),
        QStringLiteral("*To* : ") + literal(record.to) +
            (record.type == 1 ? QStringLiteral(" (*QTK*)") : QString()),
        QStringLiteral("*Value* : 0x") + hexText(record.value),
        QStringLiteral("*GasLimit* : 0x") + hexText(record.gasLimit),
        QStringLiteral("*GasPrice* : 0x") + hexText(record.gasPrice),
        QStringLiteral("*Type* : *") + typeName(record.type) + QStringLiteral("* (") +
            QString::number(record.type) + QLatin1Char(')'),
        QStringLiteral("*Input* : 0x") + ruv_web3::hexEncode(record.data),
        QStringLiteral("*WarrantNodes* : ") +
            QString::fromUtf8(QJsonDocument(nodes).toJson(QJsonDocument::Compact)),
        QStringLiteral("*Extra* : 0x"),
        QStringLiteral("*V* : ") + literal(tx.v()),
        QStringLiteral("*R* : ") + literal(tx.r()),
        QStringLiteral("*S* : ") + literal(tx.s()),
    };
    return lines.join(QLatin1Char('\n'));
}

// Reads a type or method code as hex, with or without "0x": both "0x14" and "14" give 20. Text
// that is empty, not hex or longer than 256 bits allow gives 0 instead of throwing, since the
// length is checked before the digits are parsed.
BigInt codeNumber(const QString& text)
{
    const QString digits = text.startsWith(QStringLiteral("0x")) ? text.mid(2) : text;
    static const QRegularExpression hex(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]+")));
    return hex.match(digits).hasMatch() && digits.size() <= ruv_web3::kUint256HexDigits
               ? ruv_web3::parseHexBigInt(digits)
               : BigInt(0);
}

// Builds the payload part of the listing. The coin is optional: without it the name, service id
// and gateway lines are left out and amounts carry no symbol, but the method and its parameters
// are still listed.
QString displayQtkStruct(const std::optional<CoinServiceInfo>& coin, const ruv_web3::QtkStruct& payload)
{
    using namespace ruv_web3;
    const QtkMethod& method = payload.method();
    QStringList lines{QStringLiteral("*[_QTK Information_]*")};
    if (coin) {
        lines << QStringLiteral("*Name* : ") + literal(coin->name.value_or(QString()))
              << QStringLiteral("*Service ID* : ") + literal(coin->currencyId)
              << QStringLiteral("*Blockchain Gateway* : ") +
                     (!coin->bgwUrl.value_or(QString()).isEmpty()
                          ? QStringLiteral("*{color:blue}") + tr("supported") + QLatin1Char('*')
                          : QStringLiteral("*{color:red}") + tr("not_supported") + QLatin1Char('*'));
    }
    const BigInt family = codeNumber(method.qtkType());
    // The family is printed in decimal after "QTK" and again in hex, so a code of 0x14 reads as
    // QTK20 followed by 0x14.
    lines << QStringLiteral("*QTK* : *QTK") + QString::fromStdString(family.str()) + QStringLiteral("* (0x") +
                 hexText(family) + QLatin1Char(')');
    QString name = method.name();
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    lines << QStringLiteral("*Method *: *") + literal(name) + QStringLiteral("* (0x") +
                 hexText(codeNumber(method.methodType())) + QLatin1Char(')');

    const QtkParams params = method.getParams();
    // A payload may carry fewer parameters than its method calls for; a missing one becomes an
    // empty byte array instead of a read past the end.
    const auto param = [&](int i) { return i < params.size() ? params[i] : QByteArray(); };
    const auto amount = [&](int i) {
        // The parameter bytes spell an integer that is divided by 10^18 for display:
        // 2500000000000000000 shows as 2.5. It passes through a double, so very long amounts are
        // shown to the precision of a double.
        const BigRational value(bytesToBigInt(param(i)), pow10(18));
        return grouped(std::optional<double>(value.convert_to<double>())) + QLatin1Char(' ') +
               (coin ? literal(symbolOf(*coin)) : QString());
    };
    // Each QTK family has its own transfer class, so each one is tested. Casting a pointer gives
    // null on a mismatch, where casting the reference would throw. A new family has to be added to
    // both lists to get named parameters.
    const bool transfer = dynamic_cast<const Qtk20Transfer*>(&method) ||
                          dynamic_cast<const Qtk21Transfer*>(&method) ||
                          dynamic_cast<const Qtk22Transfer*>(&method);
    const bool transferFrom = dynamic_cast<const Qtk20TransferFrom*>(&method) ||
                              dynamic_cast<const Qtk21TransferFrom*>(&method) ||
                              dynamic_cast<const Qtk22TransferFrom*>(&method);
    if (transfer) {
        // Parameters are read by position: a transfer has the receiver and then the amount, while
        // a transferFrom has the holder in front, which moves the other two up by one.
        lines << QStringLiteral("*To* : 0x") + hexEncode(param(0))
              << QStringLiteral("*Value* : ") + amount(1);
    } else if (transferFrom) {
        lines << QStringLiteral("*Holder* : 0x") + hexEncode(param(0))
              << QStringLiteral("*To* : 0x") + hexEncode(param(1))
              << QStringLiteral("*Value* : ") + amount(2);
    } else {
        // Methods without a named layout here show their encoded parameters as one hex text.
        lines << QStringLiteral("Parameters : 0x") + hexEncode(payload.encodeParameters());
    }
    return lines.join(QLatin1Char('\n'));
}

// Serves both the network coin's rows and token rows; qtkBody is true for a token. The flag
// decides the recipient's label, the unit of the fee, the coin named in the payload listing and
// whether a reward is recognised.
QList<Line> platformLines(const Inputs& in, bool qtkBody)
{
    const HistoryData& row = in.row;
    const std::optional<MainTxContent> tx = decodeBody<MainTxContent>(row.body);
    std::optional<PlatformRecord> record;
    bool recordFailed = false;
    if (tx) {
        // The record is built apart from the single lines: a number that throws here costs only
        // the decoded listing, while the lines that read the body directly still show what they
        // can.
        try {
            record = buildPlatformRecord(*tx);
        } catch (const std::exception& error) {
            recordFailed = true;
            logPrint(QStringLiteral("[history detail] ") + QString::fromUtf8(error.what()));
        }
    }
    // Decoded once and kept for the whole function, because both the recipient's label and the
    // listing depend on it.
    const std::unique_ptr<ruv_web3::QtkStruct> payload = record ? decodePayload(record->data) : nullptr;
    // The sender is compared as stored, so it has to carry the "0x" heading here. A reward shows a
    // word in place of its hash and sender, without explorer or copy buttons.
    const bool rewards = !qtkBody && tx && tx->from() == kRewardSender;
    // Two guards in one: no record gives "-" without calling make, and a throw while reading a
    // field gives "-" for that line.
    const auto fromTx = [&](auto make) { return tx ? orMissing([&] { return make(*tx); }) : kMissing; };

    QList<Line> lines;
    lines << withExplorer("history_detail_block_number",
                          fromTx([](const MainTxContent& t) { return t.blockNumber(); }), Explorer::RuvBlock);
    lines << (rewards ? plain("history_detail_transaction_hash", tr("rewards"), Style::Warning)
                      : withExplorer("history_detail_transaction_hash", row.txId, Explorer::RuvTx));
    lines << timeLine(row);
    lines << statusLine(row);
    lines << plain("history_detail_nonce",
                   fromTx([](const MainTxContent& t) { return hexOrZero(t.nonce()); }));
    // Going through bare first gives the address a single "0x" whether or not it was stored with
    // one.
    const QString from = QStringLiteral("0x") + detail_formats::bare(row.address);
    lines << (rewards ? plain("history_detail_from", tr("rewards"), Style::Warning)
                      : withCopy("history_detail_from", from, from));
    const QString to = QStringLiteral("0x") + detail_formats::bare(row.recipient.value_or(QString()));
    // On a network coin row a decoded payload means that the recipient is the contract being
    // called, so it is labelled as the QTK address. A token row keeps the plain label.
    lines << withCopy(!qtkBody && payload ? "history_detail_qtk_address" : "history_detail_to", to, to);
    lines << plain("history_detail_amount", amountText(row, in.coin));
    lines << plain("history_detail_gas",
                   fromTx([](const MainTxContent& t) { return groupedDecimalText(t.gas()); }));
    lines << plain("history_detail_gas_price", fromTx([](const MainTxContent& t) {
                       return gasPriceText(t.gasPrice(), QStringLiteral("GHUG"));
                   }));
    lines << plain("history_detail_used_gas",
                   fromTx([](const MainTxContent& t) { return groupedDecimalText(t.gasUsed()); }));
    // A token row pays its fee in the network coin; on a network coin row the coin itself is the
    // unit.
    lines << plain("history_detail_fee", feeText(row, qtkBody ? in.baseCoin : in.coin));
    lines << plain("history_detail_input_parameters",
                   fromTx([](const MainTxContent& t) { return t.input(); }));
    lines << plain("history_detail_input_extra",
                   fromTx([](const MainTxContent& t) { return t.extraData(); }));

    QString listing = kMissing;
    // The listing needs the full record, so an empty input or a bad number leaves "-" here.
    if (tx && record && !recordFailed) {
        listing = displayRuvTx(*tx, *record);
        if (payload) {
            // A token row already knows its coin. A network coin row relies on the coin looked up
            // beforehand by contract, which may be absent.
            const std::optional<CoinServiceInfo> coin = qtkBody ? std::optional(in.coin) : in.listingCoin;
            listing += QStringLiteral("\n\n") + displayQtkStruct(coin, *payload);
        }
    }
    lines << longLine("history_detail_decode_input_parameters", listing);
    return lines;
}

// ---- Ethereum ------------------------------------------------------------------

struct EthRecord {
    BigInt nonce;
    BigInt gasPrice;
    BigInt gasLimit;
    QString to;
    BigInt value;
    // Stays empty when the input does not decode as hex.
    QByteArray data;
};

// More forgiving than buildPlatformRecord: a number that does not read becomes 0 and input that
// does not decode leaves the data empty, so the listing still appears. The erc flag only chooses
// the tag of the log message.
template <typename Result> EthRecord buildEthRecord(const Result& item, bool erc)
{
    EthRecord record;
    const QString input = withoutFirstHexHeading(item.input());
    record.nonce = detail_formats::readInteger(item.nonce()).value_or(0);
    record.gasPrice = detail_formats::readInteger(item.gasPrice()).value_or(0);
    record.gasLimit = detail_formats::readInteger(item.gas()).value_or(0);
    record.value = detail_formats::readInteger(item.value()).value_or(0);
    record.to = item.to();
    try {
        record.data = ruv_web3::hexDecode(input);
    } catch (const std::exception& error) {
        logPrint((erc ? QStringLiteral("[erc] input not hex : ") : QStringLiteral("[eth] input not hex : ")) +
                 QString::fromUtf8(error.what()));
    }
    return record;
}

// Returns separate lines, not joined text, so that the caller can append the token section before
// joining.
template <typename Result> QStringList ethListing(const Result& item, const EthRecord& record)
{
    return {
        QStringLiteral("*[_Transaction Information_]*"),
        QStringLiteral("*Nonce* : 0x") + hexText(record.nonce),
        QStringLiteral("*From* : ") + literal(item.from()),
        QStringLiteral("*To* : ") + literal(record.to),
        QStringLiteral("*Value* : 0x") + hexText(record.value),
        QStringLiteral("*GasLimit* : 0x") + hexText(record.gasLimit),
        QStringLiteral("*GasPrice* : 0x") + hexText(record.gasPrice),
        QStringLiteral("*Input* : 0x") + ruv_web3::hexEncode(record.data),
    };
}

// Result selects the record's parser and erc selects the source of the input line, so the two must
// agree: present pairs the ethscan result with false and the ercscan result with true.
template <typename Result> QList<Line> ethereumLines(const Inputs& in, bool erc)
{
    const HistoryData& row = in.row;
    const std::optional<Result> item = decodeBody<Result>(row.body);
    std::optional<EthRecord> record;
    if (item)
        record = buildEthRecord(*item, erc);
    const auto fromItem = [&](auto make) { return item ? orMissing([&] { return make(*item); }) : kMissing; };

    QList<Line> lines;
    lines << withExplorer("history_detail_block_number",
                          fromItem([](const Result& r) { return r.blockNumber(); }), Explorer::EthBlock);
    lines << withExplorer("history_detail_transaction_hash", row.txId, Explorer::EthTx);
    lines << timeLine(row);
    lines << statusLine(row);
    lines << plain("history_detail_nonce", fromItem([](const Result& r) { return hexOrZero(r.nonce()); }));
    const QString from = QStringLiteral("0x") + detail_formats::bare(row.address);
    lines << withCopy("history_detail_from", from, from);
    const QString to = QStringLiteral("0x") + detail_formats::bare(row.recipient.value_or(QString()));
    lines << withCopy("history_detail_to", to, to);
    lines << plain("history_detail_amount", amountText(row, in.coin));
    lines << plain("history_detail_gas",
                   fromItem([](const Result& r) { return groupedDecimalText(r.gas()); }));
    lines << plain("history_detail_gas_price", fromItem([](const Result& r) {
                       return gasPriceText(r.gasPrice(), QStringLiteral("GWEI"));
                   }));
    lines << plain("history_detail_used_gas",
                   fromItem([](const Result& r) { return groupedDecimalText(r.gasUsed()); }));
    // Both kinds of row use the network coin, since a token transfer pays its fee in that coin
    // too.
    lines << plain("history_detail_fee", feeText(row, in.baseCoin));
    // A token row shows the bytes decoded from the body, or "-" without a record. A network coin
    // row shows the data stored with the row, so missing data leaves a bare "0x".
    if (erc)
        lines << plain("history_detail_input_parameters",
                       record ? QStringLiteral("0x") + ruv_web3::hexEncode(record->data) : kMissing);
    else
        lines << plain("history_detail_input_parameters",
                       QStringLiteral("0x") + row.data.value_or(QString()));

    QString listing = kMissing;
    if (item && record) {
        QStringList listed = ethListing(*item, *record);
        // Decided at compile time: for another Result the block is discarded, so that type does
        // not need token accessors. A runtime test on erc would have to compile for both.
        if constexpr (std::is_same_v<Result, ercscan_response::Result>) {
            listed << QString() << QStringLiteral("*[_ERC Information_]*")
                   << QStringLiteral("*Name* : ") + literal(item->tokenName())
                   << QStringLiteral("*Symbol* : ") + literal(item->tokenSymbol())
                   << QStringLiteral("*Decimal* : ") + literal(item->tokenDecimal());
        }
        listing = listed.join(QLatin1Char('\n'));
    }
    lines << longLine("history_detail_decode_input_parameters", listing);
    return lines;
}

// ---- Bitcoin -------------------------------------------------------------------

QString btc(qint64 satoshi)
{
    // One bitcoin is 10^8 satoshi, so 150000000 gives 1.5. Counts below 2^53 convert to double
    // exactly, leaving the division as the only rounding.
    return number_text::shortestDouble(static_cast<double>(satoshi) / 100000000.0);
}

QString withoutMore(const QString& side)
{
    // Matches only at the end of the text: "abc + 2" gives "abc", and a side without such a count
    // comes back unchanged.
    static const QRegularExpression more(QStringLiteral("(\\s\\+\\s\\d+)$"));
    QString out = side;
    out.remove(more);
    return out;
}

QString confirmedText(const QString& confirmed)
{
    // An empty or malformed date gives an invalid QDateTime, which shows as "-".
    const QDateTime when = QDateTime::fromString(confirmed, Qt::ISODateWithMs);
    return when.isValid() ? detail_formats::standardDateTimeText(when) : kMissing;
}

// Lists the whole transaction in order: header, inputs, outputs, then size and confirmations.
// Inputs and outputs are numbered from 0, and an empty string closes each block so that joining
// leaves a blank line. Volume is the total plus the fees, as in the sheet's own volume line.
QString displayBtcTx(const btc::AddressTransaction& tx)
{
    QStringList lines{
        QStringLiteral("*[_Transaction Information_]*"),
        QStringLiteral("*Block Hash* : ") + literal(tx.blockHash()),
        QStringLiteral("*Block Index* : ") + QString::number(tx.blockIndex()),
        QStringLiteral("*Block Height* : ") + QString::number(tx.blockHeight()),
        QStringLiteral("*Transaction ID* : ") + literal(tx.hash()),
        QStringLiteral("*Volume* : ") + btc(tx.total() + tx.fees()),
        QStringLiteral("*Fees* : ") + btc(tx.fees()),
        QString(),
        QStringLiteral("*_Inputs_* : ") + QString::number(tx.inputs().size()),
    };
    for (qsizetype i = 0; i < tx.inputs().size(); ++i) {
        const btc::AddressInputs& input = tx.inputs()[i];
        lines << QStringLiteral("  *[") + QString::number(i) + QStringLiteral("]*")
              << QStringLiteral("  *Previous Hash* : ") + literal(input.prevHash())
              << QStringLiteral("  *Output Index* : ") + QString::number(input.outputIndex())
              << QStringLiteral("  *Script Type* : ") + literal(input.scriptType())
              << QStringLiteral("  *Script* : ") + literal(input.script()) << QStringLiteral("  *Addresses*");
        for (const QString& address : input.addresses())
            lines << QStringLiteral("    ") + literal(address);
        lines << QStringLiteral("  *Value* : ") + btc(input.outputValue()) + QStringLiteral(" BTC")
              << QStringLiteral("  *Sequence* : ") + QString::number(input.sequence())
              << QStringLiteral("  *Age* : ") + QString::number(input.age()) << QString();
    }
    lines << QStringLiteral("*_Outputs_* : ") + QString::number(tx.outputs().size());
    for (qsizetype i = 0; i < tx.outputs().size(); ++i) {
        const btc::AddressOutputs& output = tx.outputs()[i];
        lines << QStringLiteral("  *[") + QString::number(i) + QStringLiteral("]*")
              << QStringLiteral("  *Script Type* : ") + literal(output.scriptType())
              << QStringLiteral("  *Script* : ") + literal(output.script())
              << QStringLiteral("  *Addresses*");
        for (const QString& address : output.addresses())
            lines << QStringLiteral("    ") + literal(address);
        lines << QStringLiteral("  *Value* : ") + btc(output.value()) + QStringLiteral(" BTC") << QString();
    }
    lines << QStringLiteral("*Transaction Size* : ") + QString::number(tx.size()) + QStringLiteral(" bytes")
          << QStringLiteral("*Confirmed Date* : ") + confirmedText(tx.confirmed())
          << QStringLiteral("*Confirmations* : ") + QString::number(tx.confirmations());
    return lines.join(QLatin1Char('\n'));
}

QList<Line> bitcoinLines(const Inputs& in)
{
    const HistoryData& row = in.row;
    const std::optional<btc::AddressTransaction> tx = decodeBody<btc::AddressTransaction>(row.body);
    const QString symbol = QLatin1Char(' ') + symbolOf(in.coin);

    QList<Line> lines;
    // A record that was read but has no block hash is a transaction not yet in a block. Without a
    // record nothing is known, so the other branch shows "-" and withExplorer leaves out the
    // button.
    if (tx && tx->blockHash().isEmpty())
        lines << plain("history_detail_block_hash", tr("history_detail_unconfirmed"), Style::Warning);
    else
        lines << withExplorer("history_detail_block_hash", tx ? tx->blockHash() : kMissing,
                              Explorer::BtcBlock);
    lines << withExplorer("history_detail_transaction_id", row.txId, Explorer::BtcTx);
    lines << timeLine(row);
    const qint64 confirmations = tx ? tx->confirmations() : 0;
    // Fewer than 6 confirmations are shown as a warning: 5 still warns and 6 is a success. A
    // missing record counts as 0, so its "-" is styled as a warning too.
    lines << plain("history_detail_confirmations_count", tx ? QString::number(confirmations) : kMissing,
                   confirmations < 6 ? Style::Warning : Style::Success);
    // The stored side may end in a count of further addresses; it is shown whole, but only the
    // part before the count is copied.
    lines << withCopy("history_detail_from", row.address, withoutMore(row.address));
    const QString recipient = row.recipient.value_or(QString());
    lines << withCopy("history_detail_to", recipient, withoutMore(recipient));
    lines << plain("history_detail_volume", tx ? btc(tx->total() + tx->fees()) + symbol : kMissing);
    // The amount comes from the row, so it is shown even when the body cannot be read; a missing
    // amount shows as 0.
    lines << plain("history_detail_amount", number_text::shortestDouble(row.amount.value_or(0)) + symbol);
    lines << plain("history_detail_fee", tx ? btc(tx->fees()) + symbol : kMissing);
    lines << longLine("history_detail_decode_input_parameters", tx ? displayBtcTx(*tx) : kMissing);
    return lines;
}

} // namespace

// The id is matched as given, so it must come without a "0x" heading; an empty id is UNKNOWN.
DisplayCoinType checkCoinType(const QString& currencyId)
{
    if (currencyId.startsWith(QStringLiteral("00")))
        return currencyId == QLatin1String("000000000001") ? DisplayCoinType::RUV : DisplayCoinType::QTK;
    if (currencyId.startsWith(QStringLiteral("01")))
        return currencyId == QLatin1String("010000000002") ? DisplayCoinType::ETH : DisplayCoinType::ERC;
    if (currencyId.startsWith(QStringLiteral("02")))
        return DisplayCoinType::BTC;
    return DisplayCoinType::UNKNOWN;
}

std::optional<QString> listingContract(const CoinServiceInfo& coin, const HistoryData& row)
{
    if (checkCoinType(coin.currencyId) != DisplayCoinType::RUV)
        return std::nullopt;
    // Parses the body on its own because it has to run before present: the contract found here is
    // what the caller needs to look up listingCoin. A body that cannot be read gives none.
    const std::optional<MainTxContent> tx = decodeBody<MainTxContent>(row.body);
    if (!tx || tx->typeValue() != 1)
        return std::nullopt;
    return withoutFirstHexHeading(tx->to());
}

Sheet present(const Inputs& inputs)
{
    Sheet sheet;
    sheet.type = checkCoinType(inputs.coin.currencyId);
    // Having no default lets a compiler that checks enum switches point out a type added without a
    // branch. UNKNOWN keeps the list empty.
    switch (sheet.type) {
    case DisplayCoinType::RUV:
        sheet.lines = platformLines(inputs, false);
        break;
    case DisplayCoinType::QTK:
        sheet.lines = platformLines(inputs, true);
        break;
    case DisplayCoinType::ETH:
        sheet.lines = ethereumLines<ethscan_response::Result>(inputs, false);
        break;
    case DisplayCoinType::ERC:
        sheet.lines = ethereumLines<ercscan_response::Result>(inputs, true);
        break;
    case DisplayCoinType::BTC:
        sheet.lines = bitcoinLines(inputs);
        break;
    case DisplayCoinType::UNKNOWN:
        break;
    }
    return sheet;
}

} // namespace history_detail
