/*
 * Builds the CREATE TABLE text of a table from its column descriptions, quoting keyword names and
 * spelling out the SQL types on the way.
 */
#include "database/table_schema.h"

#include <sqlite3.h>

bool ColumnSchema::hasDefault() const
{
    // Searches the constraint text without regard to case: "DEFAULT 1000" counts, "NOT NULL" does
    // not.
    return constraint.contains(QLatin1String("DEFAULT"), Qt::CaseInsensitive);
}

QString ColumnSchema::definition() const
{
    QString text = quoteIdentifier(name) + u' ' + sqlTypeName(type);
    if (!constraint.isEmpty())
        text += u' ' + constraint;
    return text;
}

const ColumnSchema* TableSchema::column(const QString& columnName) const
{
    for (const ColumnSchema& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

QString TableSchema::createStatement() const
{
    QStringList parts;
    for (const ColumnSchema& c : columns)
        parts.append(c.definition());
    // Table-level constraints must follow the last column, as SQL's grammar demands.
    parts += tableConstraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(name) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QString quoteIdentifier(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The length is in UTF-8 bytes. pub_hash stays bare, while a column called order is written as
    // "order".
    if (sqlite3_keyword_check(utf8.constData(), int(utf8.size())))
        return u'"' + name + u'"';
    return name;
}

QString sqlTypeName(SqlType type)
{
    switch (type) {
    case SqlType::Text:
        return QStringLiteral("TEXT");
    case SqlType::Integer:
        return QStringLiteral("INTEGER");
    case SqlType::Real:
        return QStringLiteral("REAL");
    }
    return QStringLiteral("TEXT");
}
