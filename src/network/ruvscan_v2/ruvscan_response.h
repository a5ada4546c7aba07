#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/ordered_json.h"

// Records of the platform explorer API (version 2) and the bridge result that the
// explorer client hands to the history synchronisation. Readers keep absent
// fields absent; accessors give the fallbacks; writers write the accessors'
// values. A value of the wrong JSON kind fails the read with
// ruv_web3::TypeError; an integer field is a number written without a decimal
// point or exponent: the readers of explorer replies are handed where the reply
// wrote fractions (json_read::parseObjectKeepingKinds), and "1.0" there fails
// like any other kind. Stored bodies, written by the wallet, are read without.

// The platform's system account, named in place of the sender of reward entries.
inline const QString kRewardSenderAddress = QStringLiteral("0x00010000000000030002");

// The id of a reward entry, which has no transaction hash of its own: the block
// hash followed by the transaction index in lower-case hex, at least four digits.
QString rewardTxId(const QString& blockHash, qint64 transactionIndex);

// The current local time as "yyyy-MM-dd HH:mm:ss.mmm", with three more digits of
// microseconds when those are not zero: the time a record without one reports.
QString currentLocalTimeText();

// One platform transaction. Its JSON is also the body of every stored platform
// history row.
class MainTxContent {
public:
    static MainTxContent fromJson(const QJsonObject& json,
                                  const ruv_web3::json_read::WrittenFractions& fractions = {});
    // All 23 keys with the accessors' values: no null, no absent key.
    ruv_web3::OrderedJson toJson() const;

    QString blockNumber() const { return m_blockNumber.value_or(QStringLiteral("0")); }
    QString blockHash() const { return m_blockHash.value_or(QStringLiteral("0x")); }
    qint64 transactionIndex() const { return m_transactionIndex.value_or(0); }
    // A text beginning with "REWARD" gives rewardTxId(blockHash(), transactionIndex()).
    QString hash() const;
    // A text beginning with "REWARD" gives kRewardSenderAddress.
    QString from() const;
    QString to() const { return m_to.value_or(QStringLiteral("0x")); }
    // Whole coins, decimal text.
    QString value() const { return m_value.value_or(QStringLiteral("0")); }
    QString gas() const { return m_gas.value_or(QStringLiteral("0")); }
    QString gasUsed() const { return m_gasUsed.value_or(QStringLiteral("0")); }
    QString gasPrice() const { return m_gasPrice.value_or(QStringLiteral("0")); }
    QString errCode() const { return m_errCode.value_or(QString()); }
    QString input() const { return m_input.value_or(QStringLiteral("0x")); }
    QString qtkType() const { return m_qtkType.value_or(QString()); }
    qint64 qtkMethod() const { return m_qtkMethod.value_or(0); }
    QString nonce() const { return m_nonce.value_or(QStringLiteral("0")); }
    QString type() const { return m_type.value_or(QString()); }
    qint64 status() const { return m_status.value_or(0); }
    // currentLocalTimeText() when absent.
    QString timestamp() const;
    QStringList workNodes() const { return m_workNodes.value_or(QStringList()); }
    QString extraData() const { return m_extraData.value_or(QStringLiteral("0x")); }
    QString v() const { return m_v.value_or(QStringLiteral("0x")); }
    QString r() const { return m_r.value_or(QStringLiteral("0x")); }
    QString s() const { return m_s.value_or(QStringLiteral("0x")); }
    // "QTK" 1, "DEPOSIT" 2, anything else 0.
    int typeValue() const;

private:
    std::optional<QString> m_blockNumber;
    std::optional<QString> m_blockHash;
    std::optional<qint64> m_transactionIndex;
    std::optional<QString> m_hash;
    std::optional<QString> m_from;
    std::optional<QString> m_to;
    std::optional<QString> m_value;
    std::optional<QString> m_gas;
    std::optional<QString> m_gasUsed;
    std::optional<QString> m_gasPrice;
    std::optional<QString> m_errCode;
    std::optional<QString> m_input;
    std::optional<QString> m_qtkType;
    std::optional<qint64> m_qtkMethod;
    std::optional<QString> m_nonce;
    std::optional<QString> m_type;
    std::optional<qint64> m_status;
    std::optional<QString> m_timestamp;
    std::optional<QStringList> m_workNodes;
    std::optional<QString> m_extraData;
    std::optional<QString> m_v;
    std::optional<QString> m_r;
    std::optional<QString> m_s;
};

// One QTK-20 token transfer of the explorer's token listing.
class Qtk2xTxContent {
public:
    static Qtk2xTxContent fromJson(const QJsonObject& json,
                                   const ruv_web3::json_read::WrittenFractions& fractions = {});
    ruv_web3::OrderedJson toJson() const;

    QString qtkType() const { return m_qtkType.value_or(QString()); }
    qint64 qtkMethod() const { return m_qtkMethod.value_or(0); }
    QString txHash() const { return m_txHash.value_or(QStringLiteral("0x")); }
    QString blockNumber() const { return m_blockNumber.value_or(QStringLiteral("0")); }
    QString contract() const { return m_contract.value_or(QStringLiteral("0x")); }
    QString from() const { return m_from.value_or(QStringLiteral("0x")); }
    qint64 status() const { return m_status.value_or(0); }
    QString timestamp() const;
    QString amount() const { return m_amount.value_or(QStringLiteral("0")); }
    QString to() const { return m_to.value_or(QStringLiteral("0x")); }
    QString qtkFrom() const { return m_qtkFrom.value_or(QStringLiteral("0x")); }

private:
    std::optional<QString> m_qtkType;
    std::optional<qint64> m_qtkMethod;
    std::optional<QString> m_txHash;
    std::optional<QString> m_blockNumber;
    std::optional<QString> m_contract;
    std::optional<QString> m_from;
    std::optional<qint64> m_status;
    std::optional<QString> m_timestamp;
    std::optional<QString> m_amount;
    std::optional<QString> m_to;
    std::optional<QString> m_qtkFrom;
};

// The five counts of an explorer page.
struct PageCounts {
    std::optional<qint64> totalElements;
    std::optional<qint64> totalPages;
    std::optional<qint64> number;
    std::optional<qint64> size;
    std::optional<qint64> numberOfElements;

    void read(const QJsonObject& json, const ruv_web3::json_read::WrittenFractions& fractions);
};

// With `skippedErrors` null, an entry of "content" that cannot be read fails the
// whole page; otherwise the entry is left out and its error text appended there.
// `rawCount` (when given) receives the number of entries the page listed.

// A page of platform transactions. "content" absent or null reads as empty.
class MainTxsResponse {
public:
    static MainTxsResponse fromJson(const QJsonObject& json, QStringList* skippedErrors = nullptr,
                                    int* rawCount = nullptr,
                                    const ruv_web3::json_read::WrittenFractions& fractions = {});
    ruv_web3::OrderedJson toJson() const;

    qint64 totalElements() const { return m_counts.totalElements.value_or(0); }
    qint64 totalPages() const { return m_counts.totalPages.value_or(0); }
    qint64 number() const { return m_counts.number.value_or(0); }
    qint64 size() const { return m_counts.size.value_or(0); }
    qint64 numberOfElements() const { return m_counts.numberOfElements.value_or(0); }
    const QList<MainTxContent>& content() const { return m_content; }

private:
    PageCounts m_counts;
    QList<MainTxContent> m_content;
};

// A page of QTK-20 transfers. "content" must be present and a list.
class Qtk2xTxsResponse {
public:
    static Qtk2xTxsResponse fromJson(const QJsonObject& json, QStringList* skippedErrors = nullptr,
                                     int* rawCount = nullptr,
                                     const ruv_web3::json_read::WrittenFractions& fractions = {});
    // The counts as read (null when absent), then "content".
    ruv_web3::OrderedJson toJson() const;

    const std::optional<qint64>& totalElements() const { return m_counts.totalElements; }
    const std::optional<qint64>& totalPages() const { return m_counts.totalPages; }
    const std::optional<qint64>& number() const { return m_counts.number; }
    const std::optional<qint64>& size() const { return m_counts.size; }
    const std::optional<qint64>& numberOfElements() const { return m_counts.numberOfElements; }
    const QList<Qtk2xTxContent>& content() const { return m_content; }

private:
    PageCounts m_counts;
    QList<Qtk2xTxContent> m_content;
};

// The bridge result: the new platform transactions of one explorer call.
class RuvScanApiBridgeResponse {
public:
    static RuvScanApiBridgeResponse fromJson(const QJsonObject& json,
                                             const ruv_web3::json_read::WrittenFractions& fractions = {});
    // {"count", "working_time", "request_count", "txs"}
    ruv_web3::OrderedJson toJson() const;

    qint64 count() const { return m_count.value_or(0); }
    QString workingTime() const { return m_workingTime.value_or(QStringLiteral("0 ms")); }
    qint64 requestCount() const { return m_requestCount.value_or(0); }
    const QList<MainTxContent>& txs() const { return m_txs; }

private:
    std::optional<qint64> m_count;
    std::optional<QString> m_workingTime;
    std::optional<qint64> m_requestCount;
    QList<MainTxContent> m_txs;
};
