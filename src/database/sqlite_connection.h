#pragma once

#include <memory>
#include <unordered_map>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

// Values bound to the "?" placeholders of a statement, in order. A null QVariant
// binds NULL; integers bind as 64-bit integers, doubles as REAL, texts as TEXT
// (a null QString as the empty text) and byte arrays as BLOB.
using SqlArgs = QVariantList;
// One result row: result-column name to stored value (NULL as a null QVariant,
// INTEGER as qint64, REAL as double, TEXT as QString, BLOB as QByteArray).
using SqlRow = QVariantMap;

// One open SQLite connection with a cache of prepared statements. Used from one
// thread only. Every failure throws SqliteException with SQLite's message.
class SqliteConnection {
public:
    // Opens (creating when missing) the database file at `path`, or a new
    // in-memory database for ":memory:". A positive `busyTimeoutMs` makes a
    // statement that meets a lock held by another connection wait up to that long.
    SqliteConnection(const QString& path, int busyTimeoutMs);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one statement to its end; yields the number of rows it changed.
    qint64 execute(const QString& sql, const SqlArgs& args = {});
    // Runs one statement and collects its result rows.
    QList<SqlRow> select(const QString& sql, const SqlArgs& args = {});

    qint64 lastInsertRowId() const;
    // From now on a statement that sets the journal mode ("PRAGMA journal_mode =
    // …") fails to prepare (SQLITE_AUTH); reading the mode stays allowed.
    void refuseJournalModeChanges();
    int userVersion();
    void setUserVersion(int version);

    // A transaction that rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(SqliteConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        SqliteConnection& connection_;
        bool open_ = true;
    };

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    struct ConnectionDeleter {
        void operator()(sqlite3* db) const;
    };
    using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    class Cursor;
    sqlite3_stmt* prepare(const QString& sql);
    [[noreturn]] void fail(int code, const QString& sql) const;

    std::unique_ptr<sqlite3, ConnectionDeleter> db_;
    std::unordered_map<QString, StatementPtr> statements_;
};
