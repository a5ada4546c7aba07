#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "database/database_errors.h"
#include "database/row_record.h"
#include "database/sqlite_connection.h"
#include "database/table_schema.h"

// The local databases share one small layer over SQLite:
//
// - A database object (ServicesDb, PersonalizeDb, MemoryDb, LocalStoreDb) opens
//   nothing when made. Its first statement opens the connection, creates the
//   tables of a new file or upgrades an older one (PRAGMA user_version), then runs.
//   A failed opening fails that statement; the next statement tries again.
// - Damage. A file that is no database, is damaged, or was emptied (an existing
//   file of 0 bytes, where OpenOptions say so), whether found at open or by any
//   later statement, fails the
//   statement with DamagedDatabaseException naming the file, and the connection
//   is dropped: once moveDatabaseAside() has put the file out of the way, the
//   next statement starts a new one. The damage handler is told the file. The
//   in-memory database only starts anew.
// - Database objects belong to the thread (engine) that made them. Every
//   operation runs on that thread, at once and in the order issued; each returns
//   a QCoro::Task that has already finished, so "start it without waiting" and
//   "co_await it" both see the statements in issue order. Failures are exceptions
//   in the task (DatabaseException and its kinds).
// - Named queries are Query<T> values: hand-written SQL, bound values, the tables
//   the query reads and how a row becomes a T. Read them once with get(),
//   getSingle() or getSingleOrNull(), or watch them.
// - Watches. watch(), watchSingle() and watchSingleOrNull() return a Subscription;
//   the callback receives the complete result first when the watch starts and
//   again after completed writes that name a table the query reads (a batch after
//   its commit), whether or not the rows changed. Writes are coalesced: the
//   writes of one turn of the event loop make one new query, run once that turn
//   is over, and a write that comes while the query runs makes one more after it;
//   so every write is followed by a result that holds it, and the last result is
//   the state after the last write. A file database that logs ahead (services,
//   personalize) runs its watched queries on a thread of its own, through a
//   connection of its own that sees what was committed; the others run them on
//   this thread. Results, and failed queries as errors, are delivered through the
//   thread's event loop, never from inside the call that caused them, so a
//   callback may write or unsubscribe freely. Destroying (or cancel()ing) the
//   Subscription stops delivery at once, including results already queued.
//   Watches of the same SQL and values share one query; a listener that joins
//   receives the last result. A C++ view model keeps the Subscription as a member
//   and turns deliveries into its own signals for QML.
// - Writes name the tables they change; that, and not SQLite's update hook, drives
//   the watches, so DELETE without WHERE and INSERT OR REPLACE are announced too.
//   A write through another connection to the same file is not announced here.

class Database;
class Subscription;

// Moves a damaged database file (and its journal) aside as
// "<file>.damaged-<UTC yyyyMMdd-HHmmss>", never deleting it, so that the next
// statement starts a new file. Yields the new name; throws DatabaseException when
// the file cannot be renamed.
QString moveDatabaseAside(const QString& path);
// The same for any damaged file, alone: "<file>.damaged-<UTC yyyyMMdd-HHmmss>".
QString moveFileAside(const QString& path);

// Who is told of a damaged file (see Database::setDamageHandler).
using DamageHandler = std::function<void(const QString& path)>;

namespace database_detail {

struct QueryResult {
    QList<SqlRow> rows;
    std::exception_ptr error;
};
using ResultHandler = std::function<void(const QueryResult&)>;

struct OpenOptions {
    // The file to open (called at the first statement), or ":memory:".
    std::function<QString()> path;
    int busyTimeoutMs = 0;
    // Write-ahead logging with synchronous=NORMAL: a commit appends to the log
    // and the disk is synced at checkpoints only. A crash of the program loses
    // nothing; a power loss may undo the last commits but never damages the file.
    // Off: the rollback journal, synced at every commit. A statement that sets
    // the journal mode of such a file fails (the watched queries' reader relies on
    // the log). Engines share such a file: a write waits up to 5 s for another
    // connection's write to end (at least; see busyTimeoutMs) before it fails.
    bool writeAheadLog = false;
    int schemaVersion = 1;
    QList<const TableSchema*> tables;
    // Upgrade steps for a stored version other than 0 and `schemaVersion`. When
    // unset, such a file is refused.
    std::function<void(SqliteConnection&, int from, int to)> upgrade;
    // When set, a damaged file is moved aside and a new one made at once; this is
    // told the file and where it went. When unset, DamagedDatabaseException.
    std::function<void(const QString& path, const QString& movedTo)> recoverDamaged;
    // "CREATE INDEX IF NOT EXISTS …" statements, run at every opening (an index
    // changes no stored row, so files stay readable by every version).
    QStringList indexes;
    // An existing file of 0 bytes (and no log) counts as damaged: it was emptied.
    // Only for a file that one connection alone makes: two connections making a
    // file at once each see the other's new, still empty file.
    bool emptyFileIsDamaged = false;
};

class WatchReader;

// One prepared write: SQL text and bound values.
struct Statement {
    QString sql;
    SqlArgs args;
};

// Builds the statements of the generic writes. Insert statements check that
// every column that may not hold NULL and has no default has a value.
Statement upsertStatement(const TableSchema& table, const ColumnValues& columns, bool returningRowId);
Statement replaceStatement(const TableSchema& table, const ColumnValues& columns);
Statement deleteByKeyStatement(const TableSchema& table, const ColumnValues& columns);

class DatabaseCore : public std::enable_shared_from_this<DatabaseCore> {
public:
    explicit DatabaseCore(OpenOptions options);
    ~DatabaseCore();
    DatabaseCore(const DatabaseCore&) = delete;
    DatabaseCore& operator=(const DatabaseCore&) = delete;

    const OpenOptions& options() const { return options_; }
    void setDamageHandler(DamageHandler handler) { damageHandler_ = std::move(handler); }
    // The open connection; opens it first when needed.
    SqliteConnection& connection();

    QList<SqlRow> select(const QString& sql, const SqlArgs& args);
    // Runs a write and announces `tables` once it succeeded. `rowId` selects the
    // result: the row id the statement returned (RETURNING rowid) or, without
    // RETURNING, the connection's last insert row id; otherwise the changed rows.
    enum class WriteResult { Changes, LastInsertRowId, ReturnedRowId };
    qint64 write(const Statement& statement, const QSet<QString>& tables, WriteResult result);
    // Runs the statements in one transaction; announces `tables` after the commit.
    void runBatch(const QList<Statement>& statements, const QSet<QString>& tables);

    quint64 addListener(const QString& sql, const SqlArgs& args, const QSet<QString>& tables,
                        ResultHandler handler);
    void removeListener(quint64 id);

private:
    struct Listener;
    struct SharedQuery;

    void open();
    std::unique_ptr<SqliteConnection> connect(const QString& path) const;
    // Runs `statement` on the connection; damage found by it is handled as at
    // open (see the class comment of Database).
    template <typename Statement> auto guarded(Statement&& statement) -> decltype(statement());
    [[noreturn]] void damaged(const SqliteException& error, const QString& path);
    void migrate(SqliteConnection& connection, const QString& path);
    void opened(const QString& path);
    void tablesChanged(const QSet<QString>& tables);
    // Runs the stale queries that are not running yet, once this turn of the
    // event loop is over.
    void scheduleRefresh();
    void refreshStale();
    void run(const std::shared_ptr<SharedQuery>& query);
    void finished(const std::shared_ptr<SharedQuery>& query, std::shared_ptr<const QueryResult> result);
    void post(const std::shared_ptr<Listener>& listener, const std::shared_ptr<const QueryResult>& result);
    // `later` on this database's thread, through its event loop, unless the
    // database is gone by then. Counted as watch work until it has run.
    void queue(std::function<void(DatabaseCore&)> later);
    void workDone();

    OpenOptions options_;
    DamageHandler damageHandler_;
    QString damageTold_; // device and inode of the damaged file last told of
    std::unique_ptr<SqliteConnection> connection_;
    QString openedPath_;
    bool logsAhead_ = false; // the file is in write-ahead-log mode: watched queries go to a reader
    // Receives the queued deliveries on the thread that made the database.
    std::unique_ptr<QObject, void (*)(QObject*)> context_;
    // Made with the first watch of a database that logs ahead to a file.
    std::unique_ptr<WatchReader> reader_;
    QHash<QString, std::shared_ptr<SharedQuery>> queries_;
    QHash<quint64, QString> listenerQueries_;
    quint64 nextListenerId_ = 1;
    bool refreshScheduled_ = false;
    int pendingWork_ = 0;
};

// Whether watched queries of this thread's databases are still to run or their
// results still to be delivered (tests and benchmarks wait for it).
bool watchWorkPending();

[[noreturn]] void throwResultCount(const QString& sql, qsizetype count, bool allowEmpty);
void reportWatchError(const std::function<void(std::exception_ptr)>& onError, std::exception_ptr error);

} // namespace database_detail

// Stops a watch when destroyed or cancelled. Move-only.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<database_detail::DatabaseCore> core, quint64 id)
        : core_(std::move(core)), id_(id)
    {
    }
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept
        : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            core_ = std::move(other.core_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel();
    bool isActive() const { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<database_detail::DatabaseCore> core_;
    quint64 id_ = 0;
};

using WatchErrorHandler = std::function<void(std::exception_ptr)>;
// The text of a watch error, for logs and toasts.
QString watchErrorText(std::exception_ptr error);

// A named query: SQL text with "?" placeholders, the values bound to them, the
// tables it reads, and how one result row becomes an element.
template <class T> class Query {
public:
    using Mapper = std::function<T(const SqlRow&)>;

    Query(std::shared_ptr<database_detail::DatabaseCore> core, QString sql, SqlArgs args,
          QSet<QString> readsFrom, Mapper map)
        : core_(std::move(core)), sql_(std::move(sql)), args_(std::move(args)),
          readsFrom_(std::move(readsFrom)), map_(std::move(map))
    {
    }

    const QString& sql() const { return sql_; }
    const SqlArgs& args() const { return args_; }
    const QSet<QString>& readsFrom() const { return readsFrom_; }

    // Every result element, possibly none.
    QCoro::Task<QList<T>> get() const { co_return mapAll(core_->select(sql_, args_)); }

    // The one element; ResultCountException when there is none or more than one.
    QCoro::Task<T> getSingle() const
    {
        const QList<SqlRow> rows = core_->select(sql_, args_);
        if (rows.size() != 1)
            database_detail::throwResultCount(sql_, rows.size(), false);
        co_return map_(rows.first());
    }

    // The one element or none; ResultCountException when there is more than one.
    QCoro::Task<std::optional<T>> getSingleOrNull() const
    {
        const QList<SqlRow> rows = core_->select(sql_, args_);
        if (rows.size() > 1)
            database_detail::throwResultCount(sql_, rows.size(), true);
        if (rows.isEmpty())
            co_return std::nullopt;
        co_return std::optional<T>(map_(rows.first()));
    }

    // The complete result list, at the start and after each write to a table read.
    [[nodiscard]] Subscription watch(std::function<void(const QList<T>&)> onData,
                                     WatchErrorHandler onError = {}) const
    {
        return subscribeRead<QList<T>>([map = map_](const QList<SqlRow>& rows) { return mapAll(rows, map); },
                                       std::move(onData), std::move(onError));
    }

    // As watch(), each time the one element; an empty result or more than one
    // element is delivered as a ResultCountException.
    [[nodiscard]] Subscription watchSingle(std::function<void(const T&)> onData,
                                           WatchErrorHandler onError = {}) const
    {
        return subscribeRead<T>(
            [map = map_, sql = sql_](const QList<SqlRow>& rows) {
                if (rows.size() != 1)
                    database_detail::throwResultCount(sql, rows.size(), false);
                return map(rows.first());
            },
            std::move(onData), std::move(onError));
    }

    // As watch(), each time the one element or none; more than one element is
    // delivered as a ResultCountException.
    [[nodiscard]] Subscription watchSingleOrNull(std::function<void(const std::optional<T>&)> onData,
                                                 WatchErrorHandler onError = {}) const
    {
        return subscribeRead<std::optional<T>>(
            [map = map_, sql = sql_](const QList<SqlRow>& rows) {
                if (rows.size() > 1)
                    database_detail::throwResultCount(sql, rows.size(), true);
                return rows.isEmpty() ? std::optional<T>() : std::optional<T>(map(rows.first()));
            },
            std::move(onData), std::move(onError));
    }

private:
    static QList<T> mapAll(const QList<SqlRow>& rows, const Mapper& map)
    {
        QList<T> items;
        items.reserve(rows.size());
        for (const SqlRow& row : rows)
            items.append(map(row));
        return items;
    }
    QList<T> mapAll(const QList<SqlRow>& rows) const { return mapAll(rows, map_); }

    Subscription subscribe(database_detail::ResultHandler handler) const
    {
        return Subscription(core_, core_->addListener(sql_, args_, readsFrom_, std::move(handler)));
    }

    // A subscription that hands onData what `read` makes of each result; a failed
    // query, or a read that throws, goes to onError instead.
    template <typename Value, typename Read>
    Subscription subscribeRead(Read read, std::function<void(const Value&)> onData,
                               WatchErrorHandler onError) const
    {
        return subscribe([read = std::move(read), onData = std::move(onData),
                          onError = std::move(onError)](const database_detail::QueryResult& result) {
            std::optional<Value> value;
            try {
                if (result.error)
                    std::rethrow_exception(result.error);
                value = read(result.rows);
            } catch (...) {
                database_detail::reportWatchError(onError, std::current_exception());
                return;
            }
            onData(*value);
        });
    }

    std::shared_ptr<database_detail::DatabaseCore> core_;
    QString sql_;
    SqlArgs args_;
    QSet<QString> readsFrom_;
    Mapper map_;
};

// A typed handle on one table of a database object.
template <RowRecordType R> struct Table {
    static const TableSchema& schema() { return R::schema(); }
    static QString name() { return R::schema().name; }
    operator const TableSchema&() const { return schema(); }
};

// The statements of one batch, collected in order and run in one transaction.
class Batch {
public:
    // One upsert per row, in list order (see Database::insertOnConflictUpdate).
    template <RowRecordType R> void insertAllOnConflictUpdate(Table<R> table, const QList<R>& rows)
    {
        for (const R& row : rows)
            add(table,
                database_detail::upsertStatement(table.schema(), row.toColumns(AbsentFields::Skip), false));
    }
    // Deletes the row whose primary key equals the record's.
    template <RowRecordType R> void deleteRow(Table<R> table, const R& row)
    {
        add(table,
            database_detail::deleteByKeyStatement(table.schema(), row.toColumns(AbsentFields::AsNull)));
    }

private:
    friend class Database;
    void add(const TableSchema& table, database_detail::Statement statement)
    {
        statements_.append(std::move(statement));
        tables_.insert(table.name);
    }

    QList<database_detail::Statement> statements_;
    QSet<QString> tables_;
};

class Database {
public:
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    int schemaVersion() const { return core_->options().schemaVersion; }

    // Told (through the event loop, never from inside a statement) of the file
    // when damage is found in it, at open or by a later statement (once per
    // damaged file), unless
    // the database makes a new file by itself (the local store). The statement
    // that met the damage fails with DamagedDatabaseException either way.
    void setDamageHandler(DamageHandler handler) { core_->setDamageHandler(std::move(handler)); }
    // The tables in creation order.
    const QList<const TableSchema*>& allTables() const { return core_->options().tables; }

    // Inserts the row's present fields; when a row with the same primary key
    // exists, sets those same columns on it instead (absent optional fields keep
    // the stored value, or get the column default in a new row). Yields the id of
    // the row inserted or updated.
    template <RowRecordType R> QCoro::Task<qint64> insertOnConflictUpdate(Table<R> table, R row)
    {
        co_return core_->write(
            database_detail::upsertStatement(table.schema(), row.toColumns(AbsentFields::Skip), true),
            {table.name()}, database_detail::DatabaseCore::WriteResult::ReturnedRowId);
    }

    // Sets every column of the row with the record's primary key to the record's
    // value (absent optional fields to NULL). Yields whether a row changed.
    template <RowRecordType R> QCoro::Task<bool> replace(Table<R> table, R row)
    {
        co_return core_->write(
            database_detail::replaceStatement(table.schema(), row.toColumns(AbsentFields::AsNull)),
            {table.name()}, database_detail::DatabaseCore::WriteResult::Changes) > 0;
    }

    // Deletes the row whose primary key equals the record's; yields the number of
    // rows deleted.
    template <RowRecordType R> QCoro::Task<qint64> deleteRow(Table<R> table, R row)
    {
        co_return core_->write(
            database_detail::deleteByKeyStatement(table.schema(), row.toColumns(AbsentFields::AsNull)),
            {table.name()}, database_detail::DatabaseCore::WriteResult::Changes);
    }

    // "DELETE FROM <table>": removes every row; yields the number removed.
    QCoro::Task<qint64> deleteAll(const TableSchema& table);

    // Collects the steps and runs them in one transaction. When any step fails
    // (or `steps` throws) nothing of the batch stays and nothing is announced.
    QCoro::Task<> batch(std::function<void(Batch&)> steps);

    // Hand-written reads: the caller names the tables the SQL reads.
    template <class T>
    Query<T> customSelect(QString sql, SqlArgs args, QSet<QString> readsFrom,
                          typename Query<T>::Mapper map) const
    {
        return Query<T>(core_, std::move(sql), std::move(args), std::move(readsFrom), std::move(map));
    }
    Query<SqlRow> customSelect(QString sql, SqlArgs args, QSet<QString> readsFrom) const;

    // Hand-written writes: the caller names the tables the SQL changes.
    // customInsert yields the last inserted row id, customUpdate the changed rows.
    QCoro::Task<qint64> customInsert(QString sql, SqlArgs args, QSet<QString> updates);
    QCoro::Task<qint64> customUpdate(QString sql, SqlArgs args, QSet<QString> updates);

protected:
    explicit Database(database_detail::OpenOptions options);

    // A query whose rows are records of the table `R`.
    template <RowRecordType R> Query<R> selectRows(QString sql, SqlArgs args = {}) const
    {
        return Query<R>(core_, std::move(sql), std::move(args), {R::schema().name},
                        [](const SqlRow& row) { return R::fromData(row); });
    }

    // The application-support directory (created when missing), or `directory`
    // when one is given; DatabaseException when there is none.
    static QString databaseDirectory(const QString& directory);

    std::shared_ptr<database_detail::DatabaseCore> core_;
};
