#pragma once

#include <optional>

#include <QString>

#include "database/database.h"

// One platform node of the gateway's node list; `body` is the node's stored JSON
// form (NodeInfo::toJson).
struct Node : RowRecord<Node> {
    std::optional<QString> ruvId;
    std::optional<qint64> number;
    std::optional<QString> body;

    static constexpr const char* recordName = "Node";
    static constexpr auto fields()
    {
        return std::make_tuple(field("ruv_id", "ruvId", &Node::ruvId, "PRIMARY KEY"),
                               field("number", "number", &Node::number), field("body", "body", &Node::body));
    }
    static const TableSchema& schema();
    bool operator==(const Node&) const = default;
};

// A named text through which one part of the application signals state to the
// screens that watch it.
struct InstantValueData : RowRecord<InstantValueData> {
    std::optional<QString> instKey;
    std::optional<QString> instValue;

    static constexpr const char* recordName = "InstantValueData";
    static constexpr auto fields()
    {
        return std::make_tuple(field("inst_key", "instKey", &InstantValueData::instKey, "PRIMARY KEY"),
                               field("inst_value", "instValue", &InstantValueData::instValue));
    }
    static const TableSchema& schema();
    bool operator==(const InstantValueData&) const = default;
};

// The instant values the application keeps.
namespace InstantKeys {
// The index of the expanded row of the wallet list, in decimal.
inline const QString walletListSelected = QStringLiteral("wallet_list_selected");
// "true" once the application has launched into the wallet (the app lock may show).
inline const QString screenLock = QStringLiteral("screen_lock");
// "true" while the application shows a system dialog of its own.
inline const QString screenLockPause = QStringLiteral("screen_lock_pause");
} // namespace InstantKeys

// What the wallet learns during one run and must not outlive it: the gateway's
// node list and the instant values. Held in memory; every MemoryDb starts empty.
class MemoryDb : public Database {
public:
    MemoryDb();

    Table<Node> nodes() const { return {}; }
    Table<InstantValueData> instantValue() const { return {}; }

    Query<InstantValueData> getInstantValue(const QString& key) const;
    Query<Node> findNode(const QString& ruvId) const;
    // In SQLite's row order.
    Query<Node> allNodes() const;
    // Empties the nodes table (instant values stay); yields the rows deleted.
    QCoro::Task<qint64> removeAll();
};
