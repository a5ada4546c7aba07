#pragma once

#include <stdexcept>

#include <QString>

// Base of every failure of the local databases.
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// SQLite refused a statement or could not open the file; `code` is SQLite's
// extended result code.
class SqliteException : public DatabaseException {
public:
    SqliteException(int code, const QString& what, int systemError = 0)
        : DatabaseException(what), code_(code), systemError_(systemError)
    {
    }
    int code() const { return code_; }
    // The operating system's errno behind an I/O failure (0 when none).
    int systemError() const { return systemError_; }
    // The disk (or the user's quota) is full: SQLITE_FULL, or an I/O error of ENOSPC.
    bool isDiskFull() const;
    // The file is not a database or is damaged (SQLITE_NOTADB, SQLITE_CORRUPT).
    bool isDamage() const;

private:
    int code_;
    int systemError_;
};

// The database file is not a database or is damaged (SQLite's "file is not a
// database" or "database disk image is malformed"). `path` names the file, which
// is left as it is: moveDatabaseAside() puts it out of the way, never deleting it.
class DamagedDatabaseException : public SqliteException {
public:
    DamagedDatabaseException(int code, QString path, const QString& what)
        : SqliteException(code, what), path_(std::move(path))
    {
    }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// A row cannot be written as given (a required column without a value, a date-time
// that is not valid), or a stored row cannot be read into its record. Nothing ran.
class InvalidDataException : public DatabaseException {
public:
    using DatabaseException::DatabaseException;
};

// The file carries a schema version that this program cannot open.
class SchemaVersionException : public DatabaseException {
public:
    using DatabaseException::DatabaseException;
};

// A single-row read found no row or more than one.
class ResultCountException : public DatabaseException {
public:
    ResultCountException(const QString& what, qsizetype count) : DatabaseException(what), count_(count) {}
    qsizetype count() const { return count_; }

private:
    qsizetype count_;
};
