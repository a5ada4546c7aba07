/*
 * Checks what DatabaseViewerModel shows of a database kept in a temporary folder and of one in
 * memory. The model is given a function from source name to database; a test picks a source, then
 * a table, and reads the columns and rows. Rows can arrive later than the call that asks for them,
 * so the tests wait for the count before they look at a row.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "database/memory_db.h"
#include "database/services_db.h"
#include "screen/developer/database_viewer_model.h"

namespace {

TEST(DatabaseViewer, TablesColumnsRowsAndFilter)
{
    QTemporaryDir dir;
    auto services = std::make_shared<ServicesDb>(Network::TEST_NET, dir.path());
    for (const auto& [hash, priority] : {std::pair{"aa11", 1}, std::pair{"bb22", 0}}) {
        KeystoreData row;
        row.pubHash = hash;
        row.priority = priority;
        row.body = QStringLiteral("{\"name\":\"%1\"}").arg(hash);
        runTask(services->insertOnConflictUpdate(services->keystore(), row));
    }
    // Names other than service give a null database, which the model must take as a source that is
    // not open.
    DatabaseViewerModel viewer([&](const QString& source) -> std::shared_ptr<Database> {
        return source == "service" ? services : nullptr;
    });

    viewer.setSource("local");
    EXPECT_FALSE(viewer.available()) << "a database that is not open shows nothing";
    EXPECT_TRUE(viewer.tables().isEmpty());

    viewer.setSource("service");
    ASSERT_TRUE(viewer.available());
    EXPECT_EQ(viewer.tables(), (QStringList{"keystore", "coin_info", "exchange_ratio"}));
    EXPECT_EQ(viewer.currentTable(), 0);
    EXPECT_EQ(viewer.columns(), (QStringList{"pub_hash", "priority", "body"}));
    ASSERT_TRUE(waitUntil([&] { return viewer.totalRows() == 2; }));

    viewer.setFilter("BB2");
    ASSERT_EQ(viewer.rows().size(), 1) << "any column, without regard to case";
    EXPECT_EQ(viewer.rows().first().toStringList().value(0), "bb22");
    // This text stands only in the body column, at the start of both bodies, so both rows stay.
    viewer.setFilter("{\"name\"");
    EXPECT_EQ(viewer.rows().size(), 2);
    viewer.setFilter({});

    // The rows follow writes while the viewer is open.
    KeystoreData third;
    third.pubHash = "cc33";
    third.priority = 2;
    third.body = "{}";
    runTask(services->insertOnConflictUpdate(services->keystore(), third));
    EXPECT_TRUE(waitUntil([&] { return viewer.totalRows() == 3; }));

    // Index 2 is exchange_ratio, which has no rows here, so the count falls from 3 to 0.
    viewer.setCurrentTable(2);
    EXPECT_EQ(viewer.columns().value(0), "market_cap_id");
    EXPECT_TRUE(waitUntil([&] { return viewer.totalRows() == 0; }));
    // Three tables make 0 to 2 the valid indexes.
    viewer.setCurrentTable(7);
    EXPECT_EQ(viewer.currentTable(), 2) << "an index past the tables is ignored";
}

TEST(DatabaseViewer, NullsAndTheMemoryDatabase)
{
    auto memory = std::make_shared<MemoryDb>();
    InstantValueData value;
    // Only the key is set; the unset value must come out as the text NULL, not as an empty cell.
    value.instKey = QStringLiteral("screen_lock");
    runTask(memory->insertOnConflictUpdate(memory->instantValue(), value));
    DatabaseViewerModel viewer([&](const QString&) -> std::shared_ptr<Database> { return memory; });
    viewer.setSource("memory");
    EXPECT_EQ(viewer.tables(), (QStringList{"nodes", "instant_value"}));
    viewer.setCurrentTable(1);
    ASSERT_TRUE(waitUntil([&] { return viewer.totalRows() == 1; }));
    EXPECT_EQ(viewer.rows().first().toStringList(), (QStringList{"screen_lock", "NULL"}));
}

} // namespace
