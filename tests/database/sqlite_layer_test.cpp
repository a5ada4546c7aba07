// The shared database layer on a small table of its own: row records, the generic
// writes, batches, opening and watches.
#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>
#include <QTimer>

#include "database/database.h"
#include "database_fixture.h"

// Named (not anonymous) so that record members used only by some operations are
// not reported as unused.
namespace sample_db {

// One row of the test table, mixing text, integer, real and date-time fields, some required and
// some optional. An optional field can be absent, and the tests turn on how upsert, replace and
// reading handle that.
struct SampleRow : RowRecord<SampleRow> {
    QString id;
    std::optional<qint64> rank;
    std::optional<double> amount;
    QDateTime at;
    // SQLite's UNIQUE accepts many NULLs, so rows without a note do not clash; two equal notes do.
    std::optional<QString> note;
    QString body;

    static constexpr const char* recordName = "SampleRow";
    static constexpr auto fields()
    {
        // This order is also the order of the printed text, the JSON keys and the table's columns.
        // The last argument is SQL placed after the column type, so rank becomes "INTEGER DEFAULT
        // 1000".
        return std::make_tuple(field("id", "id", &SampleRow::id, "NOT NULL PRIMARY KEY"),
                               field("rank", "rank", &SampleRow::rank, "DEFAULT 1000"),
                               field("amount", "amount", &SampleRow::amount, "DEFAULT 0"),
                               field("at", "at", &SampleRow::at, "NOT NULL"),
                               field("note", "note", &SampleRow::note, "UNIQUE"),
                               field("body", "body", &SampleRow::body, "NOT NULL"));
    }
    static const TableSchema& schema()
    {
        // A local static is built once and lives until the program ends, so the pointer that
        // SampleDb hands to Database stays valid.
        static const TableSchema table = makeTableSchema<SampleRow>(QStringLiteral("sample"), {"id"});
        return table;
    }
    bool operator==(const SampleRow&) const = default;
};

// A second table whose writes must not reach watches of the first. Its name is
// an SQL keyword, so it is quoted everywhere.
struct OtherRow : RowRecord<OtherRow> {
    // "key" is an SQL keyword too, so the column name is quoted like the table's.
    QString key;
    std::optional<QString> value;

    static constexpr const char* recordName = "OtherRow";
    static constexpr auto fields()
    {
        return std::make_tuple(field("key", "key", &OtherRow::key, "NOT NULL"),
                               field("value", "value", &OtherRow::value));
    }
    static const TableSchema& schema()
    {
        // The primary key is given as a table constraint here, not on the column. Its text goes
        // into the statement as written, which is why key is unquoted inside it.
        static const TableSchema table =
            makeTableSchema<OtherRow>(QStringLiteral("order"), {"key"}, {QStringLiteral("PRIMARY KEY(key)")});
        return table;
    }
    bool operator==(const OtherRow&) const = default;
};

// A database of the two tables above. Its path is a function holding its own copy of the file
// name, because the file is opened at the first statement, when the constructor's argument may be
// gone.
class SampleDb : public Database {
public:
    // A database that logs ahead runs its watched queries on a reader thread.
    explicit SampleDb(const QString& file, bool writeAheadLog = false)
        : Database({.path = [file] { return file; },
                    .writeAheadLog = writeAheadLog,
                    .schemaVersion = 1,
                    .tables = {&SampleRow::schema(), &OtherRow::schema()}})
    {
    }
    // The handle takes nothing from this object; its type tells the generic writes which record
    // they work on.
    Table<SampleRow> sample() const { return {}; }
    Table<OtherRow> other() const { return {}; }
    Query<SampleRow> all() const
    {
        // Sorted, so that whole lists and first rows can be compared.
        return selectRows<SampleRow>(QStringLiteral("SELECT * FROM sample ORDER BY id"));
    }
    Query<SampleRow> byId(const QString& id) const
    {
        return selectRows<SampleRow>(QStringLiteral("SELECT * FROM sample WHERE id = ?"), {id});
    }
    // Ranks may repeat, so this query can return several rows, which the tests of single-row reads
    // rely on. byId cannot, since id is the primary key.
    Query<SampleRow> byRank(qint64 rank) const
    {
        return selectRows<SampleRow>(QStringLiteral("SELECT * FROM sample WHERE rank = ?"), {rank});
    }
};

} // namespace sample_db

namespace {
using namespace sample_db;

// Naming the zone keeps the test input independent of the machine's local time.
QDateTime utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

// Leaves amount and note absent, and rank too unless given. The time has to be set because a write
// refuses an invalid one; 1000 ms is stored as 1.
SampleRow row(const QString& id, std::optional<qint64> rank = std::nullopt)
{
    return SampleRow{.id = id, .rank = rank, .at = utc(1000), .body = QStringLiteral("{}")};
}

class SqliteLayer : public ::testing::Test {
protected:
    // Declaration order matters: file is computed from dir and db is built from file. At the end
    // db is destroyed first and the directory last.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("sample.db"));
    SampleDb db{file};
};

// The watch rules hold alike for watched queries run on this thread (rollback
// journal) and on a reader thread (write-ahead log).
class SqliteWatches : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("sample.db"));
    // GetParam() works in a member initializer because GoogleTest sets the parameter before it
    // constructs the fixture.
    SampleDb db{file, GetParam()};
};

} // namespace

TEST(RowRecord, TextJsonColumnsAndEquality)
{
    const SampleRow r{.id = "7f3a", .rank = 0, .at = utc(7000), .body = "{}"};
    // toString prints local time, so the expected text converts the same instant instead of fixing
    // an hour that depends on the zone.
    EXPECT_EQ(r.toString(), "SampleRow(id: 7f3a, rank: 0, amount: null, at: " +
                                utc(7000).toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz") +
                                ", note: null, body: {})");
    // Column names as keys, in column order; date-times in milliseconds.
    EXPECT_EQ(r.toJson().toJson(),
              R"({"id":"7f3a","rank":0,"amount":null,"at":7000,"note":null,"body":"{}"})");

    // Spells a NULL column as NULL, which tells it from an empty text and from a column left out.
    auto names = [](const ColumnValues& columns) {
        QStringList out;
        for (const ColumnValue& c : columns)
            out.append(c.name + "=" + (c.value.isNull() ? QString("NULL") : c.value.toString()));
        return out.join(',');
    };
    // Columns carry whole seconds, unlike the JSON above: 7000 ms becomes 7. Skip leaves amount
    // and note out, so the database can keep or default them; AsNull lists them to overwrite what
    // is stored.
    EXPECT_EQ(names(r.toColumns(AbsentFields::Skip)), "id=7f3a,rank=0,at=7,body={}");
    EXPECT_EQ(names(r.toColumns(AbsentFields::AsNull)), "id=7f3a,rank=0,amount=NULL,at=7,note=NULL,body={}");

    SampleRow same = r;
    EXPECT_EQ(same, r);
    // Qt's hash containers need equal values to have equal hashes.
    EXPECT_EQ(qHash(same), qHash(r));
    same.note = QString();
    EXPECT_NE(same, r) << "an empty text is not an absent one";
    // Clears the note first, so that amount alone makes the next difference: 0.0 is a value,
    // absent is not.
    same.note.reset();
    same.amount = 0.0;
    EXPECT_NE(same, r);
}

TEST(RowRecord, FromDataReadsColumnsWithOrWithoutPrefix)
{
    // A null QVariant stands for SQL NULL, and at is in seconds, so 7 must come back as 7000 ms.
    const SqlRow plain{{"id", "a"},       {"rank", QVariant()}, {"amount", qint64(3)},
                       {"at", qint64(7)}, {"note", "n"},        {"body", "{}"}};
    const SampleRow read = SampleRow::fromData(plain);
    EXPECT_EQ(read.id, "a");
    EXPECT_FALSE(read.rank.has_value());
    EXPECT_EQ(read.amount, 3.0) << "any stored number reads as a double";
    EXPECT_EQ(read.at.toMSecsSinceEpoch(), 7000);
    EXPECT_EQ(read.at.timeSpec(), Qt::LocalTime);

    SqlRow prefixed;
    // Rebuilds the row with keys such as "s.id". The call below passes just "s", so fromData
    // supplies the dot.
    for (auto it = plain.begin(); it != plain.end(); ++it)
        prefixed.insert("s." + it.key(), it.value());
    EXPECT_EQ(SampleRow::fromData(prefixed, "s"), read);

    SqlRow missingBody = plain;
    // body is not optional, so it cannot hold a NULL and reading has to throw. The NULL rank above
    // was accepted because rank is optional.
    missingBody.insert("body", QVariant());
    EXPECT_THROW(SampleRow::fromData(missingBody), InvalidDataException);
}

TEST(RowRecord, TableDefinition)
{
    EXPECT_EQ(SampleRow::schema().createStatement(),
              "CREATE TABLE IF NOT EXISTS sample (id TEXT NOT NULL PRIMARY KEY, rank INTEGER DEFAULT 1000, "
              "amount REAL DEFAULT 0, at INTEGER NOT NULL, note TEXT UNIQUE, body TEXT NOT NULL);");
    // Quotes go only around the table name and the key column, not around value. A column with no
    // constraint ends after its type, as in "value TEXT".
    EXPECT_EQ(OtherRow::schema().createStatement(),
              "CREATE TABLE IF NOT EXISTS \"order\" (\"key\" TEXT NOT NULL, value TEXT, PRIMARY KEY(key));");
}

TEST_F(SqliteLayer, DateTimesAreStoredInWholeSeconds)
{
    struct Case {
        const char* what;
        qint64 msecs;
        qint64 storedSeconds;
    };
    // The stored number is milliseconds divided by 1000 without the fraction: 43'201'900 gives
    // 43'201, and -1500 gives -1, where rounding down would give -2.
    const Case cases[] = {
        {"fraction dropped", 43'201'900, 43'201},
        {"exact second", 7000, 7},
        {"before 1970 truncates toward zero", -1500, -1},
    };
    for (const Case& c : cases) {
        // The case name is also the row's key, so the cases do not overwrite each other.
        SampleRow r = row(c.what);
        r.at = utc(c.msecs);
        runTask(db.insertOnConflictUpdate(db.sample(), r));
        // Selects the bare column, without the record's conversion, to see the stored number
        // itself.
        const auto stored =
            runTask(db.customSelect("SELECT at FROM sample WHERE id = ?", {c.what}, {"sample"}).getSingle());
        EXPECT_EQ(stored.value("at").toLongLong(), c.storedSeconds) << c.what;
        const SampleRow back = runTask(db.byId(c.what).getSingle());
        // Reading multiplies by 1000 again, so the first case returns 43'201'000 and its 900 ms
        // are gone.
        EXPECT_EQ(back.at.toMSecsSinceEpoch(), c.storedSeconds * 1000) << c.what;
        EXPECT_EQ(back.at.timeSpec(), Qt::LocalTime) << c.what;
    }
    SampleRow invalid = row("bad");
    // A default QDateTime is invalid and has no instant to store, so the write has to fail rather
    // than make up a time.
    invalid.at = QDateTime();
    EXPECT_THROW(runTask(db.insertOnConflictUpdate(db.sample(), invalid)), InvalidDataException);
}

TEST_F(SqliteLayer, UpsertKeepsAbsentFieldsReplaceWritesNull)
{
    // A new row without a rank takes the column default.
    EXPECT_GT(runTask(db.insertOnConflictUpdate(db.sample(), row("k"))), 0);
    EXPECT_EQ(runTask(db.byId("k").getSingle()).rank, 1000);
    EXPECT_EQ(runTask(db.byId("k").getSingle()).amount, 0.0);

    SampleRow ranked = row("k", 3);
    ranked.note = "first";
    runTask(db.insertOnConflictUpdate(db.sample(), ranked));

    // An absent rank and note leave the stored values; the body is replaced.
    SampleRow update = row("k");
    update.body = "{\"v\":2}";
    const qint64 rowId = runTask(db.insertOnConflictUpdate(db.sample(), update));
    EXPECT_GT(rowId, 0) << "an upsert that updates still reports its row";
    SampleRow stored = runTask(db.byId("k").getSingle());
    EXPECT_EQ(stored.rank, 3);
    EXPECT_EQ(stored.note, "first");
    EXPECT_EQ(stored.body, "{\"v\":2}");
    // One row shows that the later upserts changed the stored row instead of adding others.
    EXPECT_EQ(
        runTask(db.customSelect("SELECT count(*) AS n FROM sample", {}, {"sample"}).getSingle()).value("n"),
        1);

    // Replace writes every column, absent ones as NULL.
    EXPECT_TRUE(runTask(db.replace(db.sample(), row("k"))));
    stored = runTask(db.byId("k").getSingle());
    EXPECT_FALSE(stored.rank.has_value());
    EXPECT_FALSE(stored.note.has_value());
    // Replace needs an existing row with the same key and reports false when there is none.
    EXPECT_FALSE(runTask(db.replace(db.sample(), row("missing"))));

    // The stored rank is NULL, not 99, and the row still goes. The result is the number of rows
    // deleted, so a second try gives 0.
    EXPECT_EQ(runTask(db.deleteRow(db.sample(), row("k", 99))), 1) << "only the key matters";
    EXPECT_EQ(runTask(db.deleteRow(db.sample(), row("k"))), 0);
}

TEST_F(SqliteLayer, SingleReadsCountTheirRows)
{
    EXPECT_TRUE(runTask(db.all().get()).isEmpty());
    EXPECT_FALSE(runTask(db.byId("x").getSingleOrNull()).has_value());
    EXPECT_THROW(runTask(db.byId("x").getSingle()), ResultCountException);

    runTask(db.insertOnConflictUpdate(db.sample(), row("a", 5)));
    runTask(db.insertOnConflictUpdate(db.sample(), row("b", 5)));
    // Two rows are an error for both forms: getSingleOrNull accepts an empty result but not a
    // surplus.
    EXPECT_THROW(runTask(db.byRank(5).getSingle()), ResultCountException);
    EXPECT_THROW(runTask(db.byRank(5).getSingleOrNull()), ResultCountException);
    EXPECT_EQ(runTask(db.byId("a").getSingleOrNull())->id, "a");
}

TEST_F(SqliteLayer, FailingBatchLeavesNothing)
{
    runTask(db.insertOnConflictUpdate(db.sample(), row("before", 1)));
    WatchRecorder<QList<SampleRow>> seen;
    const Subscription watch = db.all().watch(seen.onData(), seen.onError());
    deliverPending();
    // The counts below start from this first delivery, so it has to arrive before the batches run.
    ASSERT_EQ(seen.deliveries(), 1);

    SampleRow a = row("a");
    a.note = "same";
    SampleRow b = row("b");
    b.note = "same"; // violates UNIQUE(note) in the second step
    // When the third step fails, "a" is already inserted and "before" already deleted. The
    // rollback has to undo both, which the row check below confirms.
    EXPECT_THROW(runTask(db.batch([&](Batch& batch) {
                     batch.insertAllOnConflictUpdate(db.sample(), {a});
                     batch.deleteRow(db.sample(), row("before"));
                     batch.insertAllOnConflictUpdate(db.sample(), {b});
                 })),
                 SqliteException);

    // A step that cannot even be built stops the batch before any SQL.
    SampleRow invalid = row("c");
    invalid.at = QDateTime();
    EXPECT_THROW(runTask(db.batch([&](Batch& batch) {
                     // "d" is valid but shares the batch with an invalid row, so it must not be
                     // stored either.
                     batch.insertAllOnConflictUpdate(db.sample(), {row("d"), invalid});
                 })),
                 InvalidDataException);

    const QList<SampleRow> rows = runTask(db.all().get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().id, "before");
    deliverPending();
    EXPECT_EQ(seen.deliveries(), 1) << "a failed batch announces nothing";

    // Two inserts and a delete touch the watched table, yet the listener gets one new list,
    // holding x and y.
    runTask(db.batch([&](Batch& batch) {
        batch.insertAllOnConflictUpdate(db.sample(), {row("x"), row("y")});
        batch.deleteRow(db.sample(), row("before"));
    }));
    deliverPending();
    ASSERT_EQ(seen.values.size(), 2) << "a batch is announced once, after its commit";
    EXPECT_EQ(seen.values.last().size(), 2);
}

TEST_P(SqliteWatches, WatchDeliversOncePerTurnWithCommittedWritesToItsTables)
{
    WatchRecorder<QList<SampleRow>> seen;
    Subscription watch = db.all().watch(seen.onData(), seen.onError());
    EXPECT_EQ(seen.deliveries(), 0) << "results arrive through the event loop";
    deliverPending();
    ASSERT_EQ(seen.values.size(), 1);
    EXPECT_TRUE(seen.values[0].isEmpty());

    // deliveries is how many new results the write should cause; rowsAfter is the size of the
    // latest list afterwards.
    struct Step {
        const char* what;
        std::function<void()> write;
        int deliveries;
        int rowsAfter;
    };
    // The steps share one database, so their order matters: one row after "a", three once "b" and
    // "c" are in, none after the delete. A successful write to the watched table causes a delivery
    // even when it changes no row.
    const Step steps[] = {
        {"upsert", [&] { runTask(db.insertOnConflictUpdate(db.sample(), row("a"))); }, 1, 1},
        {"same upsert again, result unchanged",
         [&] { runTask(db.insertOnConflictUpdate(db.sample(), row("a"))); }, 1, 1},
        {"write to another table",
         [&] { runTask(db.insertOnConflictUpdate(db.other(), OtherRow{.key = "k"})); }, 0, 1},
        {"delete all of another table", [&] { runTask(db.deleteAll(db.other())); }, 0, 1},
        {"INSERT OR REPLACE",
         [&] {
             // The SQL is plain text, so the last argument names the table written. Replacing "a"
             // keeps the count at 1.
             runTask(db.customInsert("INSERT OR REPLACE INTO sample (id, at, body) VALUES ('a', 1, 'x')", {},
                                     {"sample"}));
         },
         1, 1},
        {"delete that matches nothing", [&] { runTask(db.deleteRow(db.sample(), row("zz"))); }, 1, 1},
        {"two writes before the loop runs: one query, after both",
         [&] {
             runTask(db.insertOnConflictUpdate(db.sample(), row("b")));
             runTask(db.insertOnConflictUpdate(db.sample(), row("c")));
         },
         1, 3},
        {"delete all", [&] { runTask(db.deleteAll(db.sample())); }, 1, 0},
        {"failed write",
         [&] {
             // The required at and body are missing, so SQLite refuses the row and the watch hears
             // nothing.
             EXPECT_ANY_THROW(
                 runTask(db.customInsert("INSERT INTO sample (id) VALUES ('n')", {}, {"sample"})));
         },
         0, 0},
    };
    for (const Step& step : steps) {
        const qsizetype before = seen.values.size();
        step.write();
        deliverPending();
        EXPECT_EQ(seen.values.size() - before, step.deliveries) << step.what;
        EXPECT_EQ(seen.values.last().size(), step.rowsAfter) << step.what;
    }
    EXPECT_TRUE(seen.errors.isEmpty());
    const qsizetype n = seen.values.size();

    // Cancelling drops results that are already queued.
    runTask(db.insertOnConflictUpdate(db.sample(), row("d")));
    watch.cancel();
    deliverPending();
    EXPECT_EQ(seen.values.size(), n);
}

TEST_P(SqliteWatches, ListenersOfOneQueryShareItsLastResult)
{
    runTask(db.insertOnConflictUpdate(db.sample(), row("a")));
    WatchRecorder<QList<SampleRow>> first;
    WatchRecorder<QList<SampleRow>> second;
    const Subscription one = db.all().watch(first.onData());
    deliverPending();
    // Written through another connection: this database object cannot see it, so a
    // joining listener gets the shared last result rather than a fresh query.
    {
        SqliteConnection outside(file, 0);
        outside.execute("INSERT INTO sample (id, at, body) VALUES ('b', 1, '{}')");
    }
    // Same SQL and arguments as the first watch, so it joins that query and sees one row although
    // the file now holds two.
    const Subscription two = db.all().watch(second.onData());
    deliverPending();
    ASSERT_EQ(second.values.size(), 1);
    EXPECT_EQ(second.values[0].size(), 1);

    runTask(db.insertOnConflictUpdate(db.sample(), row("c")));
    deliverPending();
    ASSERT_EQ(first.values.size(), 2);
    ASSERT_EQ(second.values.size(), 2);
    // This object's own write makes the query run again, and the fresh result also picks up the
    // outside row: a, b and c.
    EXPECT_EQ(first.values[1].size(), 3);
    EXPECT_EQ(second.values[1], first.values[1]);
}

TEST_P(SqliteWatches, SingleWatchesReportCountsAsErrors)
{
    WatchRecorder<SampleRow> single;
    WatchRecorder<std::optional<SampleRow>> optional;
    // Both watches see no row, then one, then two. The single form gives an error, a value and an
    // error; the optional form gives an empty value, a value and an error.
    const Subscription a = db.byRank(7).watchSingle(single.onData(), single.onError());
    const Subscription b = db.byRank(7).watchSingleOrNull(optional.onData(), optional.onError());
    deliverPending();
    runTask(db.insertOnConflictUpdate(db.sample(), row("a", 7)));
    deliverPending();
    runTask(db.insertOnConflictUpdate(db.sample(), row("b", 7)));
    deliverPending();

    EXPECT_EQ(single.errors.size(), 2) << "empty, then two rows";
    ASSERT_EQ(single.values.size(), 1);
    EXPECT_EQ(single.values[0].id, "a");
    ASSERT_EQ(optional.values.size(), 2);
    EXPECT_FALSE(optional.values[0].has_value());
    EXPECT_EQ(optional.values[1]->id, "a");
    EXPECT_EQ(optional.errors.size(), 1);
}

// Bool() runs each SqliteWatches test with false and with true, and the lambda turns the parameter
// into the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Journal, SqliteWatches, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnAReader" : "OnThisThread"; });

// A query on the reader that takes a while: the rows of `sample`, counted after
// spinning through a few million steps.
const char* const kSlowCount =
    "SELECT (SELECT count(*) FROM sample) AS n, (WITH RECURSIVE c(x) AS (SELECT 1 "
    "UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) SELECT count(*) FROM c) AS spin";

TEST(WatchReader, QueriesRunOffThisThreadAndAWriteMeanwhileMakesOneMoreRun)
{
    QTemporaryDir dir;
    // The true turns on the write-ahead log and with it the reader thread.
    SampleDb db(dir.filePath(QStringLiteral("sample.db")), true);
    WatchRecorder<QList<SqlRow>> seen;
    // Naming sample ties the custom query to that table, so the write below makes it run again.
    const Subscription watch =
        db.customSelect(QString::fromLatin1(kSlowCount), {}, {"sample"}).watch(seen.onData(), seen.onError());
    // The loop goes on while the query runs: a timer set now fires first.
    bool timerFired = false;
    // Recorded inside the timer's callback, because a result could arrive between the timer and
    // the check below.
    bool firedBeforeResult = false;
    QTimer::singleShot(1, [&] {
        timerFired = true;
        firedBeforeResult = seen.deliveries() == 0;
    });
    ASSERT_TRUE(waitUntil([&] { return timerFired; }));
    EXPECT_TRUE(firedBeforeResult);
    // A write while the query runs: its result comes, then one more with the row.
    runTask(db.insertOnConflictUpdate(db.sample(), row("a")));
    deliverPending();
    ASSERT_EQ(seen.values.size(), 2);
    EXPECT_EQ(seen.values.last().first().value("n").toLongLong(), 1);
    EXPECT_TRUE(seen.errors.isEmpty());

    // A query the reader cannot run reaches the listener as an error, not as rows.
    WatchRecorder<QList<SqlRow>> broken;
    // SQLite's message names the unknown column, which is what the last check looks for.
    const Subscription failing = db.customSelect("SELECT missing FROM sample", {}, {"sample"})
                                     .watch(broken.onData(), broken.onError());
    deliverPending();
    EXPECT_TRUE(broken.values.isEmpty());
    ASSERT_EQ(broken.errors.size(), 1);
    EXPECT_TRUE(broken.errors.first().contains("missing")) << broken.errors.first().toStdString();
}

TEST(DatabaseOpening, NewFileGetsTablesAndVersionFailedOpeningFailsEveryStatement)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("nested/sample.db");
    // SQLite creates a missing file but not a missing directory.
    QDir().mkpath(dir.filePath("nested"));
    {
        SampleDb db(file);
        EXPECT_FALSE(QFile::exists(file)) << "making the object opens nothing";
        EXPECT_TRUE(runTask(db.all().get()).isEmpty());
        EXPECT_TRUE(QFile::exists(file));
    }
    {
        // A plain connection does not apply SampleDb's version check, so it can read the 1 written
        // on creation and then store a 3 that SampleDb refuses.
        SqliteConnection raw(file, 0);
        EXPECT_EQ(raw.userVersion(), 1);
        raw.setUserVersion(3);
    }
    SampleDb db(file);
    EXPECT_THROW(runTask(db.all().get()), SchemaVersionException);
    EXPECT_THROW(runTask(db.insertOnConflictUpdate(db.sample(), row("a"))), SchemaVersionException);
    WatchRecorder<QList<SampleRow>> seen;
    // A watch has no waiting caller to throw to, so the failed opening arrives through the error
    // callback.
    const Subscription watch = db.all().watch(seen.onData(), seen.onError());
    deliverPending();
    EXPECT_EQ(seen.errors.size(), 1);
    EXPECT_EQ(SqliteConnection(file, 0).userVersion(), 3) << "a refused file is left as it was";
}
