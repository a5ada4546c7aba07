/*
 * Checks the in-memory database, which holds a table of nodes and one of instant values. The tests
 * write rows through upserts, read them back by lookup, list or plain SQL, and follow one key
 * through a watch. They also pin down what is kept apart: clearing the nodes spares the instant
 * values, and two database objects share no rows.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "data/node_info.h"
#include "database/memory_db.h"
#include "database_fixture.h"
#include "network/node_list.h"

namespace {
// The number and id go into the columns and into the JSON body, so comparing whole rows checks
// both.
Node node(const QString& ruvId, qint64 number)
{
    return Node{.ruvId = ruvId,
                .number = number,
                .body =
                    nodeInfoFromGatewayItem({{"number", number}, {"ruvId", ruvId}}).toJson().toJsonText()};
}
InstantValueData instant(const QString& key, const QString& value)
{
    return InstantValueData{.instKey = key, .instValue = value};
}
} // namespace

TEST(MemoryDb, NodesRemoveAllAndLookups)
{
    MemoryDb db;
    runTask(db.insertOnConflictUpdate(db.instantValue(), instant(InstantKeys::screenLock, "true")));
    // The count covers node rows only, so the instant value just stored leaves it at 0.
    EXPECT_EQ(runTask(db.removeAll()), 0);

    runTask(db.insertOnConflictUpdate(db.nodes(), node("0x01", 1)));
    runTask(db.insertOnConflictUpdate(db.nodes(), node("0x02", 2)));
    // The id is the key: this write replaces number 1 with 11 and the table stays at two rows.
    runTask(db.insertOnConflictUpdate(db.nodes(), node("0x01", 11)));
    const QList<Node> all = runTask(db.allNodes().get());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], node("0x01", 11));
    EXPECT_EQ(runTask(db.findNode("0x02").getSingleOrNull()), node("0x02", 2));
    EXPECT_FALSE(runTask(db.findNode("0x03").getSingleOrNull()).has_value());

    const NodeInfo back = nodeInfoFromGatewayItem(QJsonDocument::fromJson(all[0].body->toUtf8()).object());
    EXPECT_EQ(back.number, 11);
    EXPECT_EQ(back.ruvId, "0x01");

    EXPECT_EQ(runTask(db.removeAll()), 2);
    EXPECT_TRUE(runTask(db.allNodes().get()).isEmpty());
    EXPECT_EQ(runTask(db.getInstantValue(InstantKeys::screenLock).getSingle()).instValue, "true")
        << "instant values survive removeAll";
}

TEST(MemoryDb, InstantValueUpsertsAndWatch)
{
    MemoryDb db;
    WatchRecorder<std::optional<InstantValueData>> seen;
    const Subscription watch =
        db.getInstantValue(InstantKeys::screenLockPause).watchSingleOrNull(seen.onData(), seen.onError());
    deliverPending();
    for (const char* value : {"true", "false"}) {
        runTask(db.insertOnConflictUpdate(db.instantValue(), instant(InstantKeys::screenLockPause, value)));
        deliverPending();
    }
    // Only the key is given while the stored value is "false", so the row is found by its key
    // alone.
    runTask(db.deleteRow(db.instantValue(), InstantValueData{.instKey = InstantKeys::screenLockPause}));
    deliverPending();
    // A write to the other table is not announced here.
    runTask(db.insertOnConflictUpdate(db.nodes(), node("0x01", 1)));
    deliverPending();

    // Four results are due: no row yet, "true", "false", and no row after the delete.
    ASSERT_EQ(seen.values.size(), 4);
    EXPECT_FALSE(seen.values[0].has_value());
    EXPECT_EQ(seen.values[1]->instValue, "true");
    EXPECT_EQ(seen.values[2]->instValue, "false");
    EXPECT_FALSE(seen.values[3].has_value());
    EXPECT_TRUE(seen.errors.isEmpty());

    // Two writes under one key must leave a single row with the later value, 5.
    for (int index : {2, 5})
        runTask(db.insertOnConflictUpdate(db.instantValue(),
                                          instant(InstantKeys::walletListSelected, QString::number(index))));
    const QList<SqlRow> rows = runTask(db.customSelect("SELECT * FROM instant_value WHERE inst_key = ?",
                                                       {InstantKeys::walletListSelected}, {"instant_value"})
                                           .get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("inst_value"), "5");
}

TEST(MemoryDb, EveryObjectStartsEmpty)
{
    MemoryDb first;
    runTask(first.insertOnConflictUpdate(first.nodes(), node("0x01", 1)));
    // Opened while the first object still holds its node, so shared storage would show up as a row
    // here.
    MemoryDb second;
    EXPECT_TRUE(runTask(second.allNodes().get()).isEmpty());
    EXPECT_EQ(runTask(first.allNodes().get()).size(), 1);
}
