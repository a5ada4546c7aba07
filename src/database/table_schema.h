#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class SqlType { Text, Integer, Real };

// One column of a table: its name, SQL type, whether it may hold NULL, and the
// constraint text written after the type in the table definition.
struct ColumnSchema {
    QString name;
    SqlType type = SqlType::Text;
    bool nullable = true;
    QString constraint;

    // True when an insert that leaves the column out stores a default.
    bool hasDefault() const;
    // "name TYPE constraint", the name quoted when it is an SQL keyword.
    QString definition() const;
};

// A table: name, columns in their fixed order, primary-key columns and table-level
// constraints such as "PRIMARY KEY(a, b)". Each table's schema is one object that
// lives as long as the program (a function-local static): statement texts built
// for it are cached by its address.
struct TableSchema {
    QString name;
    QList<ColumnSchema> columns;
    QStringList primaryKey;
    QStringList tableConstraints;

    const ColumnSchema* column(const QString& name) const;
    // "CREATE TABLE IF NOT EXISTS name (col, col, constraint);"
    QString createStatement() const;
};

// A name written into SQL: in double quotes when SQLite knows it as a keyword.
QString quoteIdentifier(const QString& name);
QString sqlTypeName(SqlType type);
