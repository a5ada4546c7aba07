/*
 * Runs SQL text on one SQLite handle and turns SQLite's failure codes into SqliteException.
 * Running a statement builds a Cursor, which borrows a compiled statement from the connection's
 * cache, binds the arguments, steps through the rows and resets the statement when it goes out of
 * scope. Because a cached statement is shared by its text, one cursor must end before the same
 * text is run again. Transactions are layered on plain statements: they begin on construction and
 * roll back on destruction unless the commit succeeded.
 */
#include "database/sqlite_connection.h"

#include <limits>

#include <sqlite3.h>

#include <QByteArray>

#include "database/database_errors.h"

namespace {
// Prepared statements kept per connection; the set of statement texts is small
// (named queries and one upsert per table and column set), so the cache is simply
// emptied when it grows past this.
constexpr std::size_t maxCachedStatements = 128;

// SQLite binds NULL when it is given a null text pointer. This non-null pointer, passed with
// length zero, makes a null QString arrive as empty text, which a NOT NULL column accepts.
const char16_t emptyText[] = u"";
} // namespace

void SqliteConnection::StatementDeleter::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

void SqliteConnection::ConnectionDeleter::operator()(sqlite3* db) const
{
    // Unlike sqlite3_close, which refuses with SQLITE_BUSY while statements are unfinalized, the
    // v2 form defers the real close until the last one is gone.
    sqlite3_close_v2(db);
}

// A prepared statement in use: binds the arguments and leaves the statement reset
// and unbound for its next use, however the use ends.
class SqliteConnection::Cursor {
public:
    Cursor(SqliteConnection& connection, const QString& sql, const SqlArgs& args)
        : connection_(connection), sql_(sql), statement_(connection.prepare(sql))
    {
        // SQLite treats an unbound placeholder as NULL, so a missing value would go unnoticed
        // without this exact comparison.
        const int expected = sqlite3_bind_parameter_count(statement_);
        if (expected != args.size())
            throw SqliteException(SQLITE_RANGE, QStringLiteral("statement takes %1 values, %2 given: %3")
                                                    .arg(expected)
                                                    .arg(args.size())
                                                    .arg(sql));
        // SQLite numbers placeholders from 1, so args[0] goes to index 1.
        for (int i = 0; i < args.size(); ++i)
            bind(i + 1, args[i]);
    }
    ~Cursor()
    {
        // The result of the reset is ignored because it only repeats an error that step has
        // already thrown. The reset also ends the statement's hold on the database, and clearing
        // the bindings drops the copied values.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // True while a row is available.
    bool step()
    {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        connection_.fail(rc, sql_);
    }

    sqlite3_stmt* statement() const { return statement_; }

private:
    void bind(int index, const QVariant& value)
    {
        int rc = SQLITE_OK;
        // A variant without a value becomes NULL. Texts are kept out of this branch, so that a
        // null QString is stored as empty text.
        if (value.isNull() && value.typeId() != QMetaType::QString) {
            rc = sqlite3_bind_null(statement_, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
                rc = sqlite3_bind_int64(statement_, index, value.toLongLong());
                break;
            case QMetaType::ULongLong:
            case QMetaType::ULong: {
                const qulonglong number = value.toULongLong();
                // SQLite integers are signed 64-bit: 9223372036854775807 still binds, while
                // 9223372036854775808 is refused instead of wrapping to a negative number.
                if (number > qulonglong(std::numeric_limits<qint64>::max()))
                    throw SqliteException(SQLITE_RANGE,
                                          QStringLiteral("value out of range for an integer column"));
                rc = sqlite3_bind_int64(statement_, index, qint64(number));
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement_, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes; the local array is gone before the
                // statement is stepped.
                rc = sqlite3_bind_blob64(statement_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString text = value.toString();
                const void* data = text.isNull() ? static_cast<const void*>(emptyText) : text.utf16();
                // The length is in bytes, not characters: "abc" passes 6.
                rc = sqlite3_bind_text16(statement_, index, data, int(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            connection_.fail(rc, sql_);
    }

    SqliteConnection& connection_;
    // A reference, so the caller's text must outlive the cursor.
    const QString& sql_;
    // Owned by the connection's cache; the cursor resets it but does not finalize it.
    sqlite3_stmt* statement_;
};

SqliteConnection::SqliteConnection(const QString& path, int busyTimeoutMs)
{
    sqlite3* raw = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Ownership is taken before the result is checked, because a failed open can still hand back a
    // handle that has to supply the message and be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        const QString message =
            raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory");
        throw SqliteException(rc, QStringLiteral("cannot open database %1: %2").arg(path, message),
                              raw ? sqlite3_system_errno(raw) : 0);
    }
    // From here on errors carry extended codes, such as 517 (SQLITE_BUSY_SNAPSHOT) instead of 5
    // (SQLITE_BUSY). Code that compares primary codes must look at the low byte.
    sqlite3_extended_result_codes(raw, 1);
    if (busyTimeoutMs > 0)
        sqlite3_busy_timeout(raw, busyTimeoutMs);
}

SqliteConnection::~SqliteConnection()
{
    statements_.clear();
}

// The returned pointer is valid until the cache is emptied, which happens when a new text arrives
// at the size limit or when journal-mode changes are refused. No cursor may therefore stay in use
// across another prepare.
sqlite3_stmt* SqliteConnection::prepare(const QString& sql)
{
    if (auto it = statements_.find(sql); it != statements_.end())
        return it->second.get();
    if (statements_.size() >= maxCachedStatements)
        statements_.clear();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare16_v3(db_.get(), sql.utf16(), int(sql.size() * sizeof(char16_t)),
                                        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    StatementPtr statement(raw);
    if (rc != SQLITE_OK)
        fail(rc, sql);
    // Blank or comment-only text compiles without an error but yields no statement.
    if (!statement)
        throw SqliteException(SQLITE_MISUSE, QStringLiteral("empty statement: ") + sql);
    return statements_.emplace(sql, std::move(statement)).first->second.get();
}

void SqliteConnection::fail(int code, const QString& sql) const
{
    // The message and system error are read from the handle, so this must run before another
    // SQLite call replaces them.
    throw SqliteException(code,
                          QStringLiteral("%1 (code %2) in: %3")
                              .arg(QString::fromUtf8(sqlite3_errmsg(db_.get())))
                              .arg(code)
                              .arg(sql),
                          sqlite3_system_errno(db_.get()));
}

qint64 SqliteConnection::execute(const QString& sql, const SqlArgs& args)
{
    Cursor cursor(*this, sql, args);
    while (cursor.step()) {
    }
    // SQLite updates this count for INSERT, UPDATE and DELETE; after another kind of statement it
    // still holds the earlier figure.
    return sqlite3_changes64(db_.get());
}

QList<SqlRow> SqliteConnection::select(const QString& sql, const SqlArgs& args)
{
    Cursor cursor(*this, sql, args);
    sqlite3_stmt* statement = cursor.statement();
    const int columns = sqlite3_column_count(statement);
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(statement, i)));

    QList<SqlRow> rows;
    while (cursor.step()) {
        SqlRow row;
        for (int i = 0; i < columns; ++i) {
            QVariant value;
            // The type is that of the stored cell, not of the declared column, so one column can
            // give a qint64 in one row and a QString in the next.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                value = qint64(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(statement, i);
                break;
            case SQLITE_TEXT: {
                // The text must be fetched before its size: this call converts the cell to UTF-16,
                // and the byte count then refers to that form, so 6 bytes make 3 characters.
                const auto* text = static_cast<const QChar*>(sqlite3_column_text16(statement, i));
                const int bytes = sqlite3_column_bytes16(statement, i);
                value = text ? QString(text, bytes / 2) : QString(QLatin1String(""));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, i));
                value = QByteArray(data, sqlite3_column_bytes(statement, i));
                break;
            }
            default:
                break;
            }
            // Two result columns of the same name share one entry, and the later one wins; a join
            // needs aliases to keep both.
            row.insert(names[i], value);
        }
        rows.append(std::move(row));
    }
    return rows;
}

void SqliteConnection::refuseJournalModeChanges()
{
    // Prepared statements that were allowed before would run unchecked.
    statements_.clear();
    sqlite3_set_authorizer(
        db_.get(),
        [](void*, int action, const char* name, const char* value, const char*, const char*) {
            const bool setsJournalMode =
                action == SQLITE_PRAGMA && value && name && sqlite3_stricmp(name, "journal_mode") == 0;
            return setsJournalMode ? SQLITE_DENY : SQLITE_OK;
        },
        nullptr);
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_.get());
}

int SqliteConnection::userVersion()
{
    const QList<SqlRow> rows = select(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("user_version")).toInt();
}

void SqliteConnection::setUserVersion(int version)
{
    // PRAGMA takes no bound values; the version is a plain integer.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

SqliteConnection::Transaction::Transaction(SqliteConnection& connection) : connection_(connection)
{
    // IMMEDIATE takes the write lock at once, so a second connection to the same
    // file waits (busy time-out) instead of failing half-way through.
    connection_.execute(QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteConnection::Transaction::~Transaction()
{
    if (open_) {
        try {
            connection_.execute(QStringLiteral("ROLLBACK"));
        } catch (const SqliteException&) {
            // SQLite may already have rolled the transaction back after the error.
        }
    }
}

void SqliteConnection::Transaction::commit()
{
    // The flag changes only after COMMIT succeeded; if it throws, the destructor still rolls back.
    connection_.execute(QStringLiteral("COMMIT"));
    open_ = false;
}
