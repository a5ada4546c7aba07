/*
 * Sets up a database in SQLite's ":memory:" store, with one table for nodes and one for instant
 * values. Each record type supplies its own table schema, which the constructor registers and the
 * queries read back into the same type.
 */
#include "database/memory_db.h"

const TableSchema& Node::schema()
{
    // A function-local static, so the address given to the constructor stays valid for the whole
    // run.
    static const TableSchema table =
        makeTableSchema<Node>(QStringLiteral("nodes"), {QStringLiteral("ruv_id")});
    return table;
}

const TableSchema& InstantValueData::schema()
{
    static const TableSchema table =
        makeTableSchema<InstantValueData>(QStringLiteral("instant_value"), {QStringLiteral("inst_key")});
    return table;
}

MemoryDb::MemoryDb()
    : Database({
          .path = [] { return QStringLiteral(":memory:"); },
          .schemaVersion = 1,
          .tables = {&Node::schema(), &InstantValueData::schema()},
      })
{
}

Query<InstantValueData> MemoryDb::getInstantValue(const QString& key) const
{
    // inst_key is the primary key: one row, or none for a key not yet set.
    return selectRows<InstantValueData>(
        QStringLiteral("SELECT * FROM instant_value WHERE inst_key = ? LIMIT 1"), {key});
}

Query<Node> MemoryDb::findNode(const QString& ruvId) const
{
    return selectRows<Node>(QStringLiteral("SELECT * FROM nodes WHERE ruv_id = ? LIMIT 1"), {ruvId});
}

Query<Node> MemoryDb::allNodes() const
{
    return selectRows<Node>(QStringLiteral("SELECT * FROM nodes"));
}

QCoro::Task<qint64> MemoryDb::removeAll()
{
    // Naming the table tells the base class which data the statement touches.
    return customUpdate(QStringLiteral("DELETE FROM nodes"), {}, {Node::schema().name});
}
