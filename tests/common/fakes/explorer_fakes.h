#pragma once

// Fakes of the platform explorer API and of the Etherscan-style account API, on
// top of FakeHttpServer. Both page their listings newest first as the real
// services do, and record what they received (requests()).
//
//   fakes::FakeExplorerApi  "/main/txs", "/main/txs/<hash>", "/qtk-20/<contract>/txs"
//   fakes::FakeAccountApi   any path; "module=account" with "action=txlist" or "tokentx"

#include <map>
#include <optional>
#include <utility>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include "common/fakes/fake_http_server.h"

namespace fakes {

class FakeExplorerApi : public FakeHttpServer {
public:
    // The platform transactions of an account, newest first.
    void setAccountTxs(const QString& ruvId, const QList<QJsonObject>& txs) { m_accountTxs[ruvId] = txs; }
    // The transfers of one token contract for an account, newest first.
    void setTokenTransfers(const QString& contract, const QString& ruvId, const QList<QJsonObject>& transfers)
    {
        m_transfers[{contract, ruvId}] = transfers;
    }
    // The answer of "/main/txs/<hash>".
    void setTransaction(const QString& hash, const QJsonObject& tx) { m_txs[hash] = Reply::json(tx); }
    void setTransactionReply(const QString& hash, const Reply& reply) { m_txs[hash] = reply; }
    // Replaces the answer to every listing request for this page number.
    void setPageReply(int page, const Reply& reply) { m_pageReplies[page] = reply; }

protected:
    Reply handle(const Request& request) override;

private:
    std::map<QString, QList<QJsonObject>> m_accountTxs;
    std::map<std::pair<QString, QString>, QList<QJsonObject>> m_transfers;
    std::map<QString, Reply> m_txs;
    std::map<int, Reply> m_pageReplies;
};

class FakeAccountApi : public FakeHttpServer {
public:
    // The normal transactions of an address, newest first.
    void setTxList(const QString& address, const QList<QJsonObject>& items) { m_txList[address] = items; }
    // The transfers of one token for an address, newest first.
    void setTokenTx(const QString& contract, const QString& address, const QList<QJsonObject>& items)
    {
        m_tokenTx[{contract, address}] = items;
    }
    // Adds the newest item of an address's list, and of its transfers of a token.
    void prependTxList(const QString& address, const QJsonObject& item) { m_txList[address].prepend(item); }
    void prependTokenTx(const QString& contract, const QString& address, const QJsonObject& item)
    {
        m_tokenTx[{contract, address}].prepend(item);
    }
    // Replaces every answer (for replies that are not a list of items).
    void setReply(const Reply& reply) { m_override = reply; }

    // The query of a received request as key/value pairs in their order.
    static QList<std::pair<QString, QString>> queryItems(const Request& request);

protected:
    Reply handle(const Request& request) override;

private:
    std::map<QString, QList<QJsonObject>> m_txList;
    std::map<std::pair<QString, QString>, QList<QJsonObject>> m_tokenTx;
    std::optional<Reply> m_override;
};

// An explorer platform transaction: hash, sender, recipient, value in whole coins.
QJsonObject explorerTx(const QString& hash, const QString& from, const QString& to, const QString& value,
                       const QString& timestamp = QStringLiteral("2021-03-04T15:30:00"));
// An explorer token transfer naming the platform transaction that carried it.
QJsonObject explorerTransfer(const QString& txHash);

} // namespace fakes
