/*
 * Reads the explorer's pages and records from JSON and writes them back. The fromJson methods keep
 * absent members as empty optionals; fallbacks and derived values are worked out by the getters,
 * and toJson writes what the getters return. A page reads its counts through PageCounts and its
 * entries through readContent, which either fails on a bad entry or collects its error. The bridge
 * response uses the same transaction record, so a written result can be read back by it.
 */
#include "network/ruvscan_v2/ruvscan_response.h"

#include <chrono>

#include <QDateTime>
#include <QJsonArray>

#include "ruv_web3/core/json_read.h"

using namespace ruv_web3::json_read;
using ruv_web3::OrderedJson;
using ruv_web3::TypeError;
namespace json_write = ruv_web3::json_write;

namespace {

// Marks reward entries, in the hash as well as in the sender; only the beginning of the text is
// compared.
const QString kRewardPrefix = QStringLiteral("REWARD");

// Reads the entries of a page's "content" list: an element that is not an object,
// or an object that the record cannot read, fails the page unless the caller
// collects skipped entries.
template <typename Record>
QList<Record> readContent(const QJsonArray& entries, QStringList* skippedErrors, int* rawCount,
                          const WrittenFractions& fractions)
{
    // Set before any entry is read, so it includes entries that are skipped later. The paging code
    // compares it with the page size.
    if (rawCount)
        *rawCount = static_cast<int>(entries.size());
    QList<Record> out;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        try {
            // The fractions are looked up by the same index as the entry, so both have to be
            // walked together.
            out.append(Record::fromJson(requireObject(entries.at(index), QStringLiteral("content")),
                                        fractions.at(index)));
        } catch (const TypeError& error) {
            // Without a list to collect in, the first bad entry's error goes on to the caller and
            // the page yields nothing. Errors other than TypeError pass through in either case.
            if (!skippedErrors)
                throw;
            skippedErrors->append(QString::fromStdString(error.what()));
        }
    }
    return out;
}

// Serves any list whose records have a toJson(), and keeps the list's order.
OrderedJson writeContent(const auto& records)
{
    OrderedJson out = OrderedJson::array();
    for (const auto& record : records)
        out.append(record.toJson());
    return out;
}

} // namespace

QString rewardTxId(const QString& blockHash, qint64 transactionIndex)
{
    // The index is written in hex and padded to four digits: 26 is "1a" and becomes "001a". A
    // longer one is not cut, so 70000 gives "11170".
    return blockHash + QString::number(transactionIndex, 16).rightJustified(4, QLatin1Char('0'));
}

QString currentLocalTimeText()
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const qint64 millis = micros / 1000;
    // The date format stops at milliseconds, so the last three digits are added by hand: 123045
    // microseconds within the second give ".123" and a rest of 45, padded to "045". Unpadded it
    // would read as ".12345". A rest of 0 adds nothing, leaving three decimals.
    const qint64 rest = micros % 1000;
    QString text = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (rest != 0)
        text += QString::number(rest).rightJustified(3, QLatin1Char('0'));
    return text;
}

MainTxContent MainTxContent::fromJson(const QJsonObject& json, const WrittenFractions& fractions)
{
    // Filled as a local value, so a reader that throws lets no half-filled record out.
    MainTxContent out;
    out.m_blockNumber = optString(json, QStringLiteral("blockNumber"));
    out.m_blockHash = optString(json, QStringLiteral("blockHash"));
    out.m_transactionIndex = optInteger(json, QStringLiteral("transactionIndex"), fractions);
    out.m_hash = optString(json, QStringLiteral("hash"));
    out.m_from = optString(json, QStringLiteral("from"));
    out.m_to = optString(json, QStringLiteral("to"));
    out.m_value = optString(json, QStringLiteral("value"));
    out.m_gas = optString(json, QStringLiteral("gas"));
    out.m_gasUsed = optString(json, QStringLiteral("gasUsed"));
    out.m_gasPrice = optString(json, QStringLiteral("gasPrice"));
    out.m_errCode = optString(json, QStringLiteral("errCode"));
    out.m_input = optString(json, QStringLiteral("input"));
    out.m_qtkType = optString(json, QStringLiteral("qtkType"));
    out.m_qtkMethod = optInteger(json, QStringLiteral("qtkMethod"), fractions);
    out.m_nonce = optString(json, QStringLiteral("nonce"));
    out.m_type = optString(json, QStringLiteral("type"));
    out.m_status = optInteger(json, QStringLiteral("status"), fractions);
    out.m_timestamp = optString(json, QStringLiteral("timestamp"));
    out.m_workNodes = optStringList(json, QStringLiteral("workNodes"));
    out.m_extraData = optString(json, QStringLiteral("extraData"));
    out.m_v = optString(json, QStringLiteral("v"));
    out.m_r = optString(json, QStringLiteral("r"));
    out.m_s = optString(json, QStringLiteral("s"));
    return out;
}

// Goes through the getters, so fallbacks become real values in the output: a reward entry is
// written with its derived id, and a missing timestamp is fixed at the time of writing. Reading
// the result back therefore does not restore which members were absent.
OrderedJson MainTxContent::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("blockNumber"), blockNumber()},
        {QStringLiteral("blockHash"), blockHash()},
        {QStringLiteral("transactionIndex"), transactionIndex()},
        {QStringLiteral("hash"), hash()},
        {QStringLiteral("from"), from()},
        {QStringLiteral("to"), to()},
        {QStringLiteral("value"), value()},
        {QStringLiteral("gas"), gas()},
        {QStringLiteral("gasUsed"), gasUsed()},
        {QStringLiteral("gasPrice"), gasPrice()},
        {QStringLiteral("errCode"), errCode()},
        {QStringLiteral("input"), input()},
        {QStringLiteral("qtkType"), qtkType()},
        {QStringLiteral("qtkMethod"), qtkMethod()},
        {QStringLiteral("nonce"), nonce()},
        {QStringLiteral("type"), type()},
        {QStringLiteral("status"), status()},
        {QStringLiteral("timestamp"), timestamp()},
        {QStringLiteral("workNodes"), json_write::texts(workNodes())},
        {QStringLiteral("extraData"), extraData()},
        {QStringLiteral("v"), v()},
        {QStringLiteral("r"), r()},
        {QStringLiteral("s"), s()},
    });
}

QString MainTxContent::hash() const
{
    if (!m_hash)
        return QStringLiteral("0x");
    // The explorer's text is replaced by an id from the block: block hash "0xab" and index 3 give
    // "0xab0003". Rewards of one block thus differ by their index.
    if (m_hash->startsWith(kRewardPrefix))
        return rewardTxId(blockHash(), transactionIndex());
    return *m_hash;
}

QString MainTxContent::from() const
{
    if (!m_from)
        return QStringLiteral("0x");
    // Reward entries carry a marker in place of a sender address, so a fixed address stands in for
    // it.
    if (m_from->startsWith(kRewardPrefix))
        return kRewardSenderAddress;
    return *m_from;
}

QString MainTxContent::timestamp() const
{
    // The fallback is computed anew at each call and not kept, so two calls on the same record can
    // return different times.
    return m_timestamp ? *m_timestamp : currentLocalTimeText();
}

// Anything other than the two named types gives 0, and the comparison minds the case.
int MainTxContent::typeValue() const
{
    const QString kind = type();
    if (kind == QLatin1String("QTK"))
        return 1;
    if (kind == QLatin1String("DEPOSIT"))
        return 2;
    return 0;
}

// The transaction's hash is under "txHash" here, while MainTxContent reads "hash".
Qtk2xTxContent Qtk2xTxContent::fromJson(const QJsonObject& json, const WrittenFractions& fractions)
{
    Qtk2xTxContent out;
    out.m_qtkType = optString(json, QStringLiteral("qtkType"));
    out.m_qtkMethod = optInteger(json, QStringLiteral("qtkMethod"), fractions);
    out.m_txHash = optString(json, QStringLiteral("txHash"));
    out.m_blockNumber = optString(json, QStringLiteral("blockNumber"));
    out.m_contract = optString(json, QStringLiteral("contract"));
    out.m_from = optString(json, QStringLiteral("from"));
    out.m_status = optInteger(json, QStringLiteral("status"), fractions);
    out.m_timestamp = optString(json, QStringLiteral("timestamp"));
    out.m_amount = optString(json, QStringLiteral("amount"));
    out.m_to = optString(json, QStringLiteral("to"));
    out.m_qtkFrom = optString(json, QStringLiteral("qtkFrom"));
    return out;
}

OrderedJson Qtk2xTxContent::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("qtkType"), qtkType()},
        {QStringLiteral("qtkMethod"), qtkMethod()},
        {QStringLiteral("txHash"), txHash()},
        {QStringLiteral("blockNumber"), blockNumber()},
        {QStringLiteral("contract"), contract()},
        {QStringLiteral("from"), from()},
        {QStringLiteral("status"), status()},
        {QStringLiteral("timestamp"), timestamp()},
        {QStringLiteral("amount"), amount()},
        {QStringLiteral("to"), to()},
        {QStringLiteral("qtkFrom"), qtkFrom()},
    });
}

// As in MainTxContent, a missing time is replaced by the present one at each call.
QString Qtk2xTxContent::timestamp() const
{
    return m_timestamp ? *m_timestamp : currentLocalTimeText();
}

// Every count is assigned, so a member absent from the JSON clears the value held before.
void PageCounts::read(const QJsonObject& json, const WrittenFractions& fractions)
{
    totalElements = optInteger(json, QStringLiteral("totalElements"), fractions);
    totalPages = optInteger(json, QStringLiteral("totalPages"), fractions);
    number = optInteger(json, QStringLiteral("number"), fractions);
    size = optInteger(json, QStringLiteral("size"), fractions);
    numberOfElements = optInteger(json, QStringLiteral("numberOfElements"), fractions);
}

MainTxsResponse MainTxsResponse::fromJson(const QJsonObject& json, QStringList* skippedErrors, int* rawCount,
                                          const WrittenFractions& fractions)
{
    MainTxsResponse out;
    out.m_counts.read(json, fractions);
    const QJsonValue content = json.value(QStringLiteral("content"));
    // An account page without a list counts as an empty one. The raw count of 0 then also ends the
    // paging.
    if (content.isUndefined() || content.isNull()) {
        if (rawCount)
            *rawCount = 0;
        return out;
    }
    // A wrong kind of "content" fails the page even if the caller collects skipped entries, for
    // there are no entries to skip.
    if (!content.isArray())
        throw TypeError(QStringLiteral("\"content\" is not a list"));
    out.m_content = readContent<MainTxContent>(content.toArray(), skippedErrors, rawCount,
                                               fractions.at(QStringLiteral("content")));
    return out;
}

OrderedJson MainTxsResponse::toJson() const
{
    return OrderedJson::object({
        {QStringLiteral("totalElements"), totalElements()},
        {QStringLiteral("totalPages"), totalPages()},
        {QStringLiteral("number"), number()},
        {QStringLiteral("size"), size()},
        {QStringLiteral("numberOfElements"), numberOfElements()},
        {QStringLiteral("content"), writeContent(m_content)},
    });
}

Qtk2xTxsResponse Qtk2xTxsResponse::fromJson(const QJsonObject& json, QStringList* skippedErrors,
                                            int* rawCount, const WrittenFractions& fractions)
{
    Qtk2xTxsResponse out;
    out.m_counts.read(json, fractions);
    const QJsonValue content = json.value(QStringLiteral("content"));
    // Stricter than the account page: a missing or null list also throws here. rawCount is then
    // left as the caller set it.
    if (!content.isArray())
        throw TypeError(QStringLiteral("\"content\" of a token page is not a list"));
    out.m_content = readContent<Qtk2xTxContent>(content.toArray(), skippedErrors, rawCount,
                                                fractions.at(QStringLiteral("content")));
    return out;
}

OrderedJson Qtk2xTxsResponse::toJson() const
{
    // Absent counts are written through json_write::optional from the raw values, not through
    // getters as in MainTxsResponse.
    return OrderedJson::object({
        {QStringLiteral("totalElements"), json_write::optional(m_counts.totalElements)},
        {QStringLiteral("totalPages"), json_write::optional(m_counts.totalPages)},
        {QStringLiteral("number"), json_write::optional(m_counts.number)},
        {QStringLiteral("size"), json_write::optional(m_counts.size)},
        {QStringLiteral("numberOfElements"), json_write::optional(m_counts.numberOfElements)},
        {QStringLiteral("content"), writeContent(m_content)},
    });
}

RuvScanApiBridgeResponse RuvScanApiBridgeResponse::fromJson(const QJsonObject& json,
                                                            const WrittenFractions& fractions)
{
    RuvScanApiBridgeResponse out;
    out.m_count = optInteger(json, QStringLiteral("count"), fractions);
    out.m_workingTime = optString(json, QStringLiteral("working_time"));
    out.m_requestCount = optInteger(json, QStringLiteral("request_count"), fractions);
    // A result without "txs" is read as one with no transactions.
    const QList<QJsonObject> txs = optObjectList(json, QStringLiteral("txs")).value_or(QList<QJsonObject>());
    // Nothing is skipped here: a transaction that cannot be read fails the whole result.
    for (qsizetype index = 0; index < txs.size(); ++index)
        out.m_txs.append(
            MainTxContent::fromJson(txs.at(index), fractions.at(QStringLiteral("txs")).at(index)));
    return out;
}

OrderedJson RuvScanApiBridgeResponse::toJson() const
{
    // "count" is the number that was read, not the length of the list, so the two agree only if
    // the source did.
    return OrderedJson::object({
        {QStringLiteral("count"), count()},
        {QStringLiteral("working_time"), workingTime()},
        {QStringLiteral("request_count"), requestCount()},
        {QStringLiteral("txs"), writeContent(m_txs)},
    });
}
