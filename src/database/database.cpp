#include "database/database.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>

namespace database_detail {

namespace {
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

bool sameName(const QString& a, const QString& b)
{
    return a.constData() == b.constData() || a == b;
}

// Which columns of the table the values give, as bits in table order, or none
// when they are not a subsequence of the table's columns.
std::optional<quint64> columnMask(const TableSchema& table, const ColumnValues& columns)
{
    if (table.columns.size() > 63)
        return std::nullopt;
    quint64 mask = 0;
    qsizetype next = 0;
    for (const ColumnValue& column : columns) {
        while (next < table.columns.size() && !sameName(table.columns[next].name, column.name))
            ++next;
        if (next == table.columns.size())
            return std::nullopt;
        mask |= quint64(1) << next;
        ++next;
    }
    return mask;
}

// Every column that may not hold NULL and has no default must carry a value.
void checkRequiredColumns(const TableSchema& table, const ColumnValues& columns)
{
    for (const ColumnSchema& column : table.columns) {
        if (column.nullable || column.hasDefault())
            continue;
        const auto given = std::find_if(columns.begin(), columns.end(), [&](const ColumnValue& value) {
            return sameName(value.name, column.name);
        });
        if (given == columns.end() || given->value.isNull())
            throw InvalidDataException(
                QStringLiteral("%1.%2: a value is required").arg(table.name, column.name));
    }
}

QString buildUpsertSql(const TableSchema& table, const ColumnValues& columns, bool returningRowId)
{
    QStringList names;
    QStringList updates;
    for (const ColumnValue& column : columns) {
        const QString name = quoteIdentifier(column.name);
        names.append(name);
        updates.append(name + QStringLiteral(" = excluded.") + name);
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table.name) + QStringLiteral(" (") +
                  names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                  placeholders(columns.size()) + u')';
    if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& key : table.primaryKey)
            keys.append(quoteIdentifier(key));
        sql += QStringLiteral(" ON CONFLICT(") + keys.join(QStringLiteral(", ")) +
               QStringLiteral(") DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    }
    if (returningRowId)
        sql += QStringLiteral(" RETURNING rowid");
    return sql;
}

// "a = ? AND b = ?" over the primary key, with the key values from `columns`.
void appendKeyCondition(const TableSchema& table, const ColumnValues& columns, QString& sql, SqlArgs& args)
{
    QStringList conditions;
    for (const QString& key : table.primaryKey) {
        const auto given = std::find_if(columns.begin(), columns.end(),
                                        [&](const ColumnValue& value) { return value.name == key; });
        conditions.append(quoteIdentifier(key) + QStringLiteral(" = ?"));
        args.append(given == columns.end() ? QVariant() : given->value);
    }
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

void deleteContext(QObject* object)
{
    // Deliveries may be running on this object right now; let the loop drop it.
    object->deleteLater();
}

// How long a write to a file that logs ahead waits for another connection's
// write lock.
constexpr int sharedWriteWaitMs = 5000;

// Watch work of this thread's databases not done yet (queued refreshes, queries
// running on a reader, deliveries queued).
thread_local int t_pendingWatchWork = 0;
} // namespace

// Runs watched queries on a thread of its own through a connection of its own to
// the database file, opened at the first query; one query at a time, in the
// order given. A database that logs ahead lets this connection read what was
// committed while the owner's connection writes.
class WatchReader {
public:
    using Done = std::function<void(std::shared_ptr<const QueryResult>)>;

    explicit WatchReader(QString path) : path_(std::move(path)), thread_([this] { work(); }) {}
    // Waits for the query in hand; the queries not started are dropped.
    ~WatchReader()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    WatchReader(const WatchReader&) = delete;
    WatchReader& operator=(const WatchReader&) = delete;

    // `done` is called on the reader's thread with the rows or the failure.
    void submit(QString sql, SqlArgs args, Done done)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({std::move(sql), std::move(args), std::move(done)});
        }
        wake_.notify_one();
    }

private:
    struct Job {
        QString sql;
        SqlArgs args;
        Done done;
    };

    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            auto result = std::make_shared<QueryResult>();
            try {
                if (!connection_) {
                    connection_ = std::make_unique<SqliteConnection>(path_, busyTimeoutMs_);
                    connection_->execute(QStringLiteral("PRAGMA query_only = 1"));
                }
                result->rows = connection_->select(job.sql, job.args);
            } catch (...) {
                result->error = std::current_exception();
                // The next query starts from a new connection.
                connection_.reset();
            }
            job.done(std::move(result));
        }
    }

    // Off the UI thread a reader may wait for a writer that holds the file.
    static constexpr int busyTimeoutMs_ = 5000;
    const QString path_;
    std::unique_ptr<SqliteConnection> connection_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread thread_;
};

Statement upsertStatement(const TableSchema& table, const ColumnValues& columns, bool returningRowId)
{
    checkRequiredColumns(table, columns);
    Statement statement;
    statement.args.reserve(columns.size());
    for (const ColumnValue& column : columns)
        statement.args.append(column.value);

    // A refresh writes many rows of one shape: build each statement text once per
    // table, column set and form (per thread, as database objects are).
    const std::optional<quint64> mask = columnMask(table, columns);
    if (!mask) {
        statement.sql = buildUpsertSql(table, columns, returningRowId);
        return statement;
    }
    thread_local QHash<QPair<quintptr, quint64>, QString> texts;
    const QPair<quintptr, quint64> key(quintptr(&table), *mask | (returningRowId ? quint64(1) << 63 : 0));
    auto it = texts.find(key);
    if (it == texts.end())
        it = texts.insert(key, buildUpsertSql(table, columns, returningRowId));
    statement.sql = it.value();
    return statement;
}

Statement replaceStatement(const TableSchema& table, const ColumnValues& columns)
{
    Statement statement;
    QStringList assignments;
    for (const ColumnValue& column : columns) {
        if (table.primaryKey.contains(column.name))
            continue;
        assignments.append(quoteIdentifier(column.name) + QStringLiteral(" = ?"));
        statement.args.append(column.value);
    }
    if (assignments.isEmpty())
        throw InvalidDataException(QStringLiteral("%1: nothing to replace besides the key").arg(table.name));
    statement.sql = QStringLiteral("UPDATE ") + quoteIdentifier(table.name) + QStringLiteral(" SET ") +
                    assignments.join(QStringLiteral(", "));
    appendKeyCondition(table, columns, statement.sql, statement.args);
    return statement;
}

Statement deleteByKeyStatement(const TableSchema& table, const ColumnValues& columns)
{
    Statement statement;
    statement.sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table.name);
    appendKeyCondition(table, columns, statement.sql, statement.args);
    return statement;
}

void throwResultCount(const QString& sql, qsizetype count, bool allowEmpty)
{
    const QString expected =
        allowEmpty ? QStringLiteral("at most one row") : QStringLiteral("exactly one row");
    throw ResultCountException(QStringLiteral("expected %1, found %2: %3").arg(expected).arg(count).arg(sql),
                               count);
}

void reportWatchError(const std::function<void(std::exception_ptr)>& onError, std::exception_ptr error)
{
    if (onError)
        onError(error);
    else
        qWarning().noquote() << "database watch failed:" << watchErrorText(error);
}

struct DatabaseCore::Listener {
    ResultHandler handler;
};

struct DatabaseCore::SharedQuery {
    QString sql;
    SqlArgs args;
    QSet<QString> readsFrom;
    std::shared_ptr<const QueryResult> last;
    std::vector<std::pair<quint64, std::shared_ptr<Listener>>> listeners;
    bool stale = true;    // a write came after the last run started (or none ran yet)
    bool running = false; // a run is under way; its result comes through the event loop
};

DatabaseCore::DatabaseCore(OpenOptions options)
    : options_(std::move(options)), context_(new QObject, &deleteContext)
{
}

DatabaseCore::~DatabaseCore()
{
    // The reader's query in hand ends first; what it and the loop still hold for
    // this database is dropped unrun.
    reader_.reset();
    t_pendingWatchWork -= pendingWork_;
}

SqliteConnection& DatabaseCore::connection()
{
    if (!connection_)
        open();
    return *connection_;
}

std::unique_ptr<SqliteConnection> DatabaseCore::connect(const QString& path) const
{
    // Engines share a file that logs ahead, each through its own connection: a
    // write waits for another engine's write to end instead of failing at once.
    const bool logsAhead = options_.writeAheadLog && path != QLatin1String(":memory:");
    const int busyTimeoutMs =
        logsAhead ? std::max(options_.busyTimeoutMs, sharedWriteWaitMs) : options_.busyTimeoutMs;
    auto connection = std::make_unique<SqliteConnection>(path, busyTimeoutMs);
    if (logsAhead) {
        // The journal mode stays with the file; the sync level is the connection's.
        connection->select(QStringLiteral("PRAGMA journal_mode=WAL"));
        connection->execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // The watched queries' reader reads beside this writer only through the
        // log: a statement that would switch it off fails instead.
        connection->refuseJournalModeChanges();
    }
    return connection;
}

namespace {
bool isMemory(const QString& path)
{
    return path == QLatin1String(":memory:");
}

// A file that exists with nothing in it (nor in its write-ahead log) was emptied:
// SQLite would take it for a new database and its data would be gone unnoticed.
bool wasEmptied(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo log(path + QStringLiteral("-wal"));
    return !isMemory(path) && file.exists() && file.size() == 0 && (!log.exists() || log.size() == 0);
}
// Removes the file (and its logs) an opening made but could not set up, while
// nothing reached it; a file that holds anything is left alone.
void removeUnmade(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists() || file.size() != 0)
        return;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""})
        QFile::remove(path + QLatin1String(suffix));
}
} // namespace

void DatabaseCore::open()
{
    const QString path = options_.path();
    const bool isNew = !isMemory(path) && !QFileInfo::exists(path);
    try {
        if (options_.emptyFileIsDamaged && wasEmptied(path))
            throw SqliteException(SQLITE_NOTADB, QStringLiteral("the file is empty"));
        auto connection = connect(path);
        migrate(*connection, path);
        connection_ = std::move(connection);
        opened(path);
        return;
    } catch (const SqliteException& e) {
        // A new file that could not be made (a full disk) is not left behind
        // empty, where the next opening would take it for an emptied one.
        if (isNew && !e.isDamage())
            removeUnmade(path);
        // A file that is no database (or a damaged one) is named, so the user can
        // be told which file it is and offered to move it aside.
        if (isMemory(path) || !e.isDamage())
            throw;
        if (!options_.recoverDamaged)
            damaged(e, path);
    }
    const QString movedTo = moveDatabaseAside(path);
    options_.recoverDamaged(path, movedTo);
    auto connection = connect(path);
    migrate(*connection, path);
    connection_ = std::move(connection);
    opened(path);
}

void DatabaseCore::opened(const QString& path)
{
    openedPath_ = path;
    // Readers beside the writer need the log (a file system may refuse it; then
    // watched queries run on this thread, as for the other databases).
    logsAhead_ = false;
    if (options_.writeAheadLog && path != QLatin1String(":memory:")) {
        const QList<SqlRow> mode = connection_->select(QStringLiteral("PRAGMA journal_mode"));
        logsAhead_ = !mode.isEmpty() && mode.first()
                                                .value(QStringLiteral("journal_mode"))
                                                .toString()
                                                .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    }
}

void DatabaseCore::damaged(const SqliteException& error, const QString& path)
{
    // Told once per damaged file: the same file met again is not news.
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    const QString id = ::stat(native.constData(), &info) == 0
                           ? QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino)
                           : QString();
    if (damageHandler_ && (id.isEmpty() || std::exchange(damageTold_, id) != id))
        QMetaObject::invokeMethod(
            context_.get(), [handler = damageHandler_, path] { handler(path); }, Qt::QueuedConnection);
    throw DamagedDatabaseException(
        error.code(), path,
        QStringLiteral("The database file %1 is damaged: %2").arg(path, QString::fromUtf8(error.what())));
}

template <typename Statement> auto DatabaseCore::guarded(Statement&& statement) -> decltype(statement())
{
    try {
        return statement();
    } catch (const DamagedDatabaseException&) {
        throw; // found at open, and handled there
    } catch (const SqliteException& e) {
        if (!e.isDamage())
            throw;
        // Damage found after the file opened: the connection goes, so that the
        // file can be moved aside and the next statement start a new one.
        connection_.reset();
        const QString path = options_.path();
        if (isMemory(path))
            throw;
        if (!options_.recoverDamaged)
            damaged(e, path);
        options_.recoverDamaged(path, moveDatabaseAside(path));
    }
    return statement(); // on the new file
}

void DatabaseCore::migrate(SqliteConnection& connection, const QString& path)
{
    const int own = options_.schemaVersion;
    const auto createIndexes = [&] {
        for (const QString& index : options_.indexes)
            connection.execute(index);
    };
    if (connection.userVersion() == own) {
        createIndexes();
        return;
    }
    SqliteConnection::Transaction transaction(connection);
    // Read again under the write lock: another connection may have set it up.
    const int stored = connection.userVersion();
    if (stored == own) {
        createIndexes();
        transaction.commit();
        return;
    }
    if (stored == 0) {
        for (const TableSchema* table : options_.tables)
            connection.execute(table->createStatement());
    } else if (options_.upgrade) {
        options_.upgrade(connection, stored, own);
    } else {
        throw SchemaVersionException(QStringLiteral("%1 has schema version %2; this program opens version %3")
                                         .arg(path)
                                         .arg(stored)
                                         .arg(own));
    }
    connection.setUserVersion(own);
    createIndexes();
    transaction.commit();
}

QList<SqlRow> DatabaseCore::select(const QString& sql, const SqlArgs& args)
{
    return guarded([&] { return connection().select(sql, args); });
}

qint64 DatabaseCore::write(const Statement& statement, const QSet<QString>& tables, WriteResult result)
{
    const qint64 value = guarded([&] {
        SqliteConnection& db = connection();
        switch (result) {
        case WriteResult::ReturnedRowId: {
            const QList<SqlRow> rows = db.select(statement.sql, statement.args);
            return rows.isEmpty() ? qint64(0) : rows.first().value(QStringLiteral("rowid")).toLongLong();
        }
        case WriteResult::LastInsertRowId:
            db.execute(statement.sql, statement.args);
            return db.lastInsertRowId();
        case WriteResult::Changes:
            break;
        }
        return db.execute(statement.sql, statement.args);
    });
    tablesChanged(tables);
    return value;
}

void DatabaseCore::runBatch(const QList<Statement>& statements, const QSet<QString>& tables)
{
    guarded([&] {
        SqliteConnection& db = connection();
        SqliteConnection::Transaction transaction(db);
        for (const Statement& statement : statements)
            db.execute(statement.sql, statement.args);
        transaction.commit();
    });
    tablesChanged(tables);
}

void DatabaseCore::tablesChanged(const QSet<QString>& tables)
{
    if (tables.isEmpty())
        return;
    bool any = false;
    for (const auto& query : std::as_const(queries_)) {
        if (query->readsFrom.intersects(tables)) {
            query->stale = true;
            any = true;
        }
    }
    if (any)
        scheduleRefresh();
}

void DatabaseCore::queue(std::function<void(DatabaseCore&)> later)
{
    ++pendingWork_;
    ++t_pendingWatchWork;
    QMetaObject::invokeMethod(
        context_.get(),
        [weak = weak_from_this(), later = std::move(later)] {
            // A database dropped meanwhile took its work off the count.
            if (const auto core = weak.lock()) {
                core->workDone();
                later(*core);
            }
        },
        Qt::QueuedConnection);
}

void DatabaseCore::workDone()
{
    --pendingWork_;
    --t_pendingWatchWork;
}

void DatabaseCore::scheduleRefresh()
{
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    queue([](DatabaseCore& core) {
        core.refreshScheduled_ = false;
        core.refreshStale();
    });
}

void DatabaseCore::refreshStale()
{
    // Copies: a query run on this thread delivers at once, and its listeners may
    // add or remove watches.
    const auto queries = queries_.values();
    for (const auto& query : queries) {
        if (query->stale && !query->running && !query->listeners.empty())
            run(query);
    }
}

void DatabaseCore::run(const std::shared_ptr<SharedQuery>& query)
{
    query->stale = false;
    query->running = true;
    if (!logsAhead_) {
        auto result = std::make_shared<QueryResult>();
        try {
            result->rows = select(query->sql, query->args);
        } catch (...) {
            result->error = std::current_exception();
        }
        finished(query, std::move(result));
        return;
    }
    if (!reader_)
        reader_ = std::make_unique<WatchReader>(openedPath_);
    ++pendingWork_;
    ++t_pendingWatchWork;
    reader_->submit(
        query->sql, query->args,
        [context = context_.get(), weak = weak_from_this(),
         weakQuery = std::weak_ptr<SharedQuery>(query)](std::shared_ptr<const QueryResult> result) {
            // On the reader's thread; the database waits for this
            // before it goes, so its context is still there.
            QMetaObject::invokeMethod(
                context,
                [weak, weakQuery, result = std::move(result)] {
                    const auto core = weak.lock();
                    if (!core)
                        return;
                    core->workDone();
                    if (const auto query = weakQuery.lock())
                        core->finished(query, result);
                },
                Qt::QueuedConnection);
        });
}

void DatabaseCore::finished(const std::shared_ptr<SharedQuery>& query,
                            std::shared_ptr<const QueryResult> result)
{
    // Damage met by the reader is named as damage met here: the writer's
    // connection goes too (the reader drops its own after a failure), so that the
    // file can be moved aside.
    if (result->error && !options_.recoverDamaged && !isMemory(options_.path())) {
        try {
            std::rethrow_exception(result->error);
        } catch (const DamagedDatabaseException&) {
        } catch (const SqliteException& e) {
            if (e.isDamage()) {
                connection_.reset();
                auto named = std::make_shared<QueryResult>(*result);
                try {
                    damaged(e, options_.path());
                } catch (...) {
                    named->error = std::current_exception();
                }
                result = std::move(named);
            }
        } catch (...) {
        }
    }
    query->running = false;
    query->last = result;
    const auto listeners = query->listeners;
    for (const auto& [id, listener] : listeners) {
        // One that left while an earlier one was told is not told.
        if (listenerQueries_.contains(id))
            listener->handler(*result);
    }
    // Writes that came while it ran: once more.
    if (query->stale && !query->listeners.empty())
        scheduleRefresh();
}

void DatabaseCore::post(const std::shared_ptr<Listener>& listener,
                        const std::shared_ptr<const QueryResult>& result)
{
    queue([weak = std::weak_ptr<Listener>(listener), result](DatabaseCore&) {
        // A listener removed after this was queued receives nothing.
        if (const auto alive = weak.lock())
            alive->handler(*result);
    });
}

quint64 DatabaseCore::addListener(const QString& sql, const SqlArgs& args, const QSet<QString>& tables,
                                  ResultHandler handler)
{
    QString key = sql;
    for (const QVariant& arg : args) {
        key += QChar(0) + QString::number(arg.typeId()) + u':' + (arg.isNull() ? QString() : arg.toString());
    }
    const quint64 id = nextListenerId_++;
    auto listener = std::make_shared<Listener>(Listener{std::move(handler)});
    auto& query = queries_[key];
    if (!query) {
        query = std::make_shared<SharedQuery>();
        query->sql = sql;
        query->args = args;
        query->readsFrom = tables;
    }
    query->listeners.emplace_back(id, listener);
    listenerQueries_.insert(id, key);
    if (query->last)
        post(listener, query->last);
    else if (!query->running) {
        // The first run. The file is opened (or made) here, so that a reader
        // thread finds it ready; a failed opening is the watch's first result.
        try {
            connection();
            scheduleRefresh();
        } catch (...) {
            // Tried again after the next write to a table it reads.
            query->stale = false;
            auto failed = std::make_shared<QueryResult>();
            failed->error = std::current_exception();
            query->last = failed;
            post(listener, query->last);
        }
    }
    return id;
}

void DatabaseCore::removeListener(quint64 id)
{
    const QString key = listenerQueries_.take(id);
    const auto it = queries_.find(key);
    if (it == queries_.end())
        return;
    auto& listeners = it.value()->listeners;
    std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    if (listeners.empty())
        queries_.erase(it);
}

bool watchWorkPending()
{
    return t_pendingWatchWork > 0;
}

} // namespace database_detail

void Subscription::cancel()
{
    if (id_ == 0)
        return;
    if (const auto core = core_.lock())
        core->removeListener(id_);
    core_.reset();
    id_ = 0;
}

QString watchErrorText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return QString();
}

Database::Database(database_detail::OpenOptions options)
    : core_(std::make_shared<database_detail::DatabaseCore>(std::move(options)))
{
}

Database::~Database() = default;

QCoro::Task<qint64> Database::deleteAll(const TableSchema& table)
{
    co_return core_->write({QStringLiteral("DELETE FROM ") + quoteIdentifier(table.name), {}}, {table.name},
                           database_detail::DatabaseCore::WriteResult::Changes);
}

QCoro::Task<> Database::batch(std::function<void(Batch&)> steps)
{
    Batch collected;
    steps(collected);
    core_->runBatch(collected.statements_, collected.tables_);
    co_return;
}

Query<SqlRow> Database::customSelect(QString sql, SqlArgs args, QSet<QString> readsFrom) const
{
    return Query<SqlRow>(core_, std::move(sql), std::move(args), std::move(readsFrom),
                         [](const SqlRow& row) { return row; });
}

QCoro::Task<qint64> Database::customInsert(QString sql, SqlArgs args, QSet<QString> updates)
{
    co_return core_->write({std::move(sql), std::move(args)}, updates,
                           database_detail::DatabaseCore::WriteResult::LastInsertRowId);
}

QCoro::Task<qint64> Database::customUpdate(QString sql, SqlArgs args, QSet<QString> updates)
{
    co_return core_->write({std::move(sql), std::move(args)}, updates,
                           database_detail::DatabaseCore::WriteResult::Changes);
}

QString Database::databaseDirectory(const QString& directory)
{
    QString dir = directory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        throw DatabaseException(QStringLiteral("no application-support directory"));
    if (!QDir().mkpath(dir))
        throw DatabaseException(QStringLiteral("cannot create the directory %1").arg(dir));
    return dir;
}

QString moveFileAside(const QString& path)
{
    // "<file>.damaged-<UTC time>", with "-2", "-3" … when that name is taken.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        throw DatabaseException(QStringLiteral("The damaged file %1 could not be moved aside").arg(path));
    return target;
}

QString moveDatabaseAside(const QString& path)
{
    // The rollback journal goes along so nothing of the file is lost or replayed.
    const QString target = moveFileAside(path);
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const QString from = path + QLatin1String(companion);
        if (QFileInfo::exists(from))
            QFile::rename(from, target + QLatin1String(companion));
    }
    return target;
}
