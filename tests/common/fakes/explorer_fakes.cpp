/*
 * Serves paged transaction listings from lists held in memory, in two envelopes: one with page
 * totals, one with a status, a message and a bare array. Each handler picks a list by account, or
 * by contract and account, cuts out the requested page and wraps it. Nothing is sorted here, so
 * the lists must already be newest first. Replies set to replace an answer are looked at before
 * the lists. The two builders at the end make records to fill those lists with.
 */
#include "common/fakes/explorer_fakes.h"

#include <QRegularExpression>

namespace fakes {
namespace {

// One page of a newest-first listing, in the explorer's envelope.
QJsonObject explorerPage(const QList<QJsonObject>& all, int page, int size)
{
    QJsonArray content;
    // Pages count from 1: page 2 of size 25 starts at index 25. A page past the end comes out
    // empty, with the totals unchanged.
    const qsizetype first = qsizetype(page - 1) * size;
    for (qsizetype i = first; i < all.size() && i < first + size; ++i)
        content.append(all[i]);
    const qint64 total = all.size();
    // The page count rounds up: 51 items at size 25 give (51 + 24) / 25 = 3. The guard avoids a
    // division by zero when the query has no size. "totalElements" counts the whole list,
    // "numberOfElements" just this page.
    return QJsonObject{{QStringLiteral("totalElements"), total},
                       {QStringLiteral("totalPages"), size > 0 ? (total + size - 1) / size : 0},
                       {QStringLiteral("number"), page},
                       {QStringLiteral("size"), size},
                       {QStringLiteral("numberOfElements"), static_cast<qint64>(content.size())},
                       {QStringLiteral("content"), content}};
}

// Here `offset` is the page size, not a starting position: page 3 with offset 10 starts at index
// 20. An offset of 0 gives an empty array.
QJsonArray accountPage(const QList<QJsonObject>& all, int page, int offset)
{
    QJsonArray out;
    const qsizetype first = qsizetype(page - 1) * offset;
    for (qsizetype i = first; i < all.size() && i < first + offset; ++i)
        out.append(all[i]);
    return out;
}

} // namespace

Reply FakeExplorerApi::handle(const Request& request)
{
    static const QRegularExpression txPath(QStringLiteral("^/main/txs/(.+)$"));
    static const QRegularExpression tokenPath(QStringLiteral("^/qtk-20/([^/]+)/txs$"));
    const QUrlQuery query(request.query);
    const int page = query.queryItemValue(QStringLiteral("page")).toInt();
    const int size = query.queryItemValue(QStringLiteral("size")).toInt();

    if (request.path == QLatin1String("/main/txs")) {
        // Replacement replies are keyed by page number alone and shared by both kinds of listing,
        // so one set for page 2 answers page 2 of every account and every contract.
        if (const auto it = m_pageReplies.find(page); it != m_pageReplies.end())
            return it->second;
        const auto txs = m_accountTxs.find(query.queryItemValue(QStringLiteral("address")));
        // An account with no list gets an empty page with zero totals, not the 404 that an unknown
        // hash or path gets.
        return Reply::json(
            explorerPage(txs == m_accountTxs.end() ? QList<QJsonObject>() : txs->second, page, size));
    }
    if (const auto match = tokenPath.match(request.path); match.hasMatch()) {
        if (const auto it = m_pageReplies.find(page); it != m_pageReplies.end())
            return it->second;
        // Both parts of the key are compared exactly, letter case included, so the contract must
        // be registered as the caller spells it in the path.
        const auto transfers =
            m_transfers.find({match.captured(1), query.queryItemValue(QStringLiteral("ruvId"))});
        return Reply::json(explorerPage(
            transfers == m_transfers.end() ? QList<QJsonObject>() : transfers->second, page, size));
    }
    if (const auto match = txPath.match(request.path); match.hasMatch()) {
        if (const auto it = m_txs.find(match.captured(1)); it != m_txs.end())
            return it->second;
    }
    return Reply{404, "{}"};
}

QList<std::pair<QString, QString>> FakeAccountApi::queryItems(const Request& request)
{
    QList<std::pair<QString, QString>> out;
    // Percent escapes are decoded, and a repeated key stays as separate pairs, which a map would
    // merge.
    for (const auto& [key, value] : QUrlQuery(request.query).queryItems(QUrl::FullyDecoded))
        out.append({key, value});
    return out;
}

Reply FakeAccountApi::handle(const Request& request)
{
    // Comes before any parsing, so the replacement holds for every later request, whatever its
    // action.
    if (m_override)
        return *m_override;
    const QUrlQuery query(request.query);
    const QString action = query.queryItemValue(QStringLiteral("action"));
    const QString address = query.queryItemValue(QStringLiteral("address"));
    // A missing page means the first one. A missing offset parses as 0 and therefore selects
    // nothing, which ends in the "No transactions found" answer.
    const int page =
        query.hasQueryItem(QStringLiteral("page")) ? query.queryItemValue(QStringLiteral("page")).toInt() : 1;
    const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
    QList<QJsonObject> items;
    if (action == QLatin1String("txlist")) {
        if (const auto it = m_txList.find(address); it != m_txList.end())
            items = it->second;
    } else if (action == QLatin1String("tokentx")) {
        const auto it = m_tokenTx.find({query.queryItemValue(QStringLiteral("contractaddress")), address});
        if (it != m_tokenTx.end())
            items = it->second;
    } else {
        // On this error "result" is a string where a listing has an array, so a reader has to look
        // at the status before it iterates.
        return Reply::json(
            QJsonObject{{QStringLiteral("status"), QStringLiteral("0")},
                        {QStringLiteral("message"), QStringLiteral("NOTOK")},
                        {QStringLiteral("result"), QStringLiteral("Error! Missing Or invalid Action name")}});
    }
    const QJsonArray result = accountPage(items, page, offset);
    // The status follows the page, not the whole list: a page past the end reads just like an
    // address without transactions, with status "0" and an empty array.
    return Reply::json(
        QJsonObject{{QStringLiteral("status"), result.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
                    {QStringLiteral("message"),
                     result.isEmpty() ? QStringLiteral("No transactions found") : QStringLiteral("OK")},
                    {QStringLiteral("result"), result}});
}

// Records differ only in the five arguments; block, position, gas and status are the same for all
// of them. The fee works out as 21000 * 1000000000 = 21000000000000 in the smallest unit.
QJsonObject explorerTx(const QString& hash, const QString& from, const QString& to, const QString& value,
                       const QString& timestamp)
{
    return QJsonObject{{QStringLiteral("blockNumber"), QStringLiteral("100")},
                       {QStringLiteral("blockHash"), QStringLiteral("0x") + QString(64, QLatin1Char('b'))},
                       {QStringLiteral("transactionIndex"), 0},
                       {QStringLiteral("hash"), hash},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("to"), to},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("gasUsed"), QStringLiteral("21000")},
                       {QStringLiteral("gasPrice"), QStringLiteral("1000000000")},
                       {QStringLiteral("input"), QStringLiteral("0x")},
                       {QStringLiteral("status"), 1},
                       {QStringLiteral("timestamp"), timestamp}};
}

// Carries no parties, amount or time; `txHash` is the link to the record served under
// "/main/txs/<hash>".
QJsonObject explorerTransfer(const QString& txHash)
{
    return QJsonObject{{QStringLiteral("qtkType"), QStringLiteral("0x14")},
                       {QStringLiteral("qtkMethod"), 1},
                       {QStringLiteral("txHash"), txHash},
                       {QStringLiteral("status"), 1}};
}

} // namespace fakes
