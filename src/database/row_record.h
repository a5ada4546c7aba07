#pragma once

#include <concepts>
#include <optional>
#include <tuple>

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "database/database_errors.h"
#include "database/sqlite_connection.h"
#include "database/table_schema.h"
#include "ruv_web3/core/ordered_json.h"

// Row records: the immutable in-memory form of one stored row, one field per
// column in column order. A record type derives from RowRecord<Self>, declares its
// fields as plain members, and lists them once in `static constexpr auto fields()`
// (column name, field name, member, constraint text); the SQL type and whether the
// column may hold NULL follow from the member's type:
//
//   QString / qint64 / double           TEXT / INTEGER / REAL, never NULL
//   QDateTime                           INTEGER holding whole seconds since 1970 UTC
//   std::optional<...> of the above     the same, absent meaning NULL
//
// Records are aggregates, so `KeystoreData{.pubHash = h, .body = json}` leaves the
// optional priority absent.

// One value per column, in column order, as a write binds them.
struct ColumnValue {
    QString name;
    QVariant value;
};
using ColumnValues = QList<ColumnValue>;

// How `toColumns` treats an absent optional field.
enum class AbsentFields {
    Skip,   // left out (inserts and upserts: the column keeps its default or stored value)
    AsNull, // written as NULL (replace, and delete by primary key)
};

namespace row_record_detail {

template <class T> struct ValueTraits;

template <> struct ValueTraits<QString> {
    static constexpr SqlType sqlType = SqlType::Text;
    static QVariant toSql(const QString& value, const char*) { return value; }
    static QString fromSql(const QVariant& value) { return value.toString(); }
    static ruv_web3::OrderedJson toJson(const QString& value) { return value; }
    static QString toText(const QString& value) { return value; }
};

template <> struct ValueTraits<qint64> {
    static constexpr SqlType sqlType = SqlType::Integer;
    static QVariant toSql(qint64 value, const char*) { return value; }
    static qint64 fromSql(const QVariant& value) { return value.toLongLong(); }
    static ruv_web3::OrderedJson toJson(qint64 value) { return value; }
    static QString toText(qint64 value) { return QString::number(value); }
};

template <> struct ValueTraits<double> {
    static constexpr SqlType sqlType = SqlType::Real;
    static QVariant toSql(double value, const char*) { return value; }
    static double fromSql(const QVariant& value) { return value.toDouble(); }
    static ruv_web3::OrderedJson toJson(double value) { return value; }
    static QString toText(double value);
};

template <> struct ValueTraits<QDateTime> {
    static constexpr SqlType sqlType = SqlType::Integer;
    // Whole seconds since 1970-01-01 00:00 UTC, truncated toward zero.
    static QVariant toSql(const QDateTime& value, const char* field);
    // Seconds back to a local date-time.
    static QDateTime fromSql(const QVariant& value);
    // Milliseconds since 1970.
    static ruv_web3::OrderedJson toJson(const QDateTime& value);
    static QString toText(const QDateTime& value);
};

template <class T> struct FieldTraits : ValueTraits<T> {
    using Value = T;
    static constexpr bool nullable = false;
    static bool present(const T&) { return true; }
    static const T& value(const T& field) { return field; }
};

template <class T> struct FieldTraits<std::optional<T>> : ValueTraits<T> {
    using Value = T;
    static constexpr bool nullable = true;
    static bool present(const std::optional<T>& field) { return field.has_value(); }
    static const T& value(const std::optional<T>& field) { return *field; }
};

[[noreturn]] void throwNullColumn(const char* recordName, const QString& key);

} // namespace row_record_detail

// One field of a record type: its column, its name in the record and its member.
template <class R, class T> struct Field {
    const char* column;
    const char* name;
    T R::*member;
    const char* constraint;
};

template <class R, class T>
constexpr Field<R, T> field(const char* column, const char* name, T R::*member, const char* constraint = "")
{
    return {column, name, member, constraint};
}

template <class Self> class RowRecord {
public:
    // Builds a record from one result row. Each field is read from the key equal
    // to its column name, or "<prefix>.<column>" with a prefix. A NULL (or missing
    // value) in a column that may not hold NULL throws InvalidDataException.
    static Self fromData(const SqlRow& data, const QString& prefix = QString())
    {
        Self record;
        std::apply([&](const auto&... f) { (readField(record, f, data, prefix), ...); }, Self::fields());
        return record;
    }

    // The column values a write binds, in column order. An invalid date-time
    // throws InvalidDataException naming the field.
    ColumnValues toColumns(AbsentFields absent) const
    {
        ColumnValues columns;
        const QList<QString>& names = columnNames();
        columns.reserve(names.size());
        qsizetype index = 0;
        std::apply([&](const auto&... f) { (writeField(columns, names[index++], f, absent), ...); },
                   Self::fields());
        return columns;
    }

    // Column names as keys, in column order; absent fields as null, date-times as
    // milliseconds since 1970. For log lines.
    ruv_web3::OrderedJson toJson() const
    {
        auto json = ruv_web3::OrderedJson::object();
        std::apply(
            [&](const auto&... f) {
                (json.insert(QString::fromLatin1(f.column), jsonValue(self().*(f.member))), ...);
            },
            Self::fields());
        return json;
    }

    // "KeystoreData(pubHash: 7f3a, priority: 0, body: {})"; absent fields print
    // as null.
    QString toString() const
    {
        QStringList parts;
        std::apply(
            [&](const auto&... f) {
                ((parts.append(QString::fromLatin1(f.name) + QStringLiteral(": ") +
                               textValue(self().*(f.member)))),
                 ...);
            },
            Self::fields());
        return QString::fromLatin1(Self::recordName) + u'(' + parts.join(QStringLiteral(", ")) + u')';
    }

    bool operator==(const RowRecord&) const = default;

    // Columns in order, as the record's fields declare them (name, SQL type,
    // whether NULL is allowed, constraint text).
    static QList<ColumnSchema> columnSchemas()
    {
        QList<ColumnSchema> columns;
        std::apply([&](const auto&... f) { (columns.append(columnSchema(f)), ...); }, Self::fields());
        return columns;
    }

private:
    template <class T> static ColumnSchema columnSchema(const Field<Self, T>& f)
    {
        using Traits = row_record_detail::FieldTraits<T>;
        return ColumnSchema{QString::fromLatin1(f.column), Traits::sqlType, Traits::nullable,
                            QString::fromLatin1(f.constraint)};
    }

    const Self& self() const { return static_cast<const Self&>(*this); }

    template <class T>
    static void readField(Self& record, const Field<Self, T>& f, const SqlRow& data, const QString& prefix)
    {
        using Traits = row_record_detail::FieldTraits<T>;
        const QString column = QString::fromLatin1(f.column);
        const QString key = prefix.isEmpty() ? column : prefix + u'.' + column;
        const QVariant stored = data.value(key);
        if (!stored.isValid() || stored.isNull()) {
            if constexpr (Traits::nullable)
                record.*(f.member) = std::nullopt;
            else
                row_record_detail::throwNullColumn(Self::recordName, key);
        } else {
            record.*(f.member) = Traits::fromSql(stored);
        }
    }

    template <class T>
    void writeField(ColumnValues& columns, const QString& column, const Field<Self, T>& f,
                    AbsentFields absent) const
    {
        using Traits = row_record_detail::FieldTraits<T>;
        const T& value = self().*(f.member);
        if (Traits::present(value))
            columns.append({column, Traits::toSql(Traits::value(value), f.name)});
        else if (absent == AbsentFields::AsNull)
            columns.append({column, QVariant()});
    }

    // The column names, made once and shared by every write.
    static const QList<QString>& columnNames()
    {
        static const QList<QString> names = [] {
            QList<QString> list;
            std::apply([&](const auto&... f) { (list.append(QString::fromLatin1(f.column)), ...); },
                       Self::fields());
            return list;
        }();
        return names;
    }

    template <class T> static ruv_web3::OrderedJson jsonValue(const T& value)
    {
        using Traits = row_record_detail::FieldTraits<T>;
        if (!Traits::present(value))
            return nullptr;
        return Traits::toJson(Traits::value(value));
    }

    template <class T> static QString textValue(const T& value)
    {
        using Traits = row_record_detail::FieldTraits<T>;
        if (!Traits::present(value))
            return QStringLiteral("null");
        return Traits::toText(Traits::value(value));
    }
};

template <class R>
concept RowRecordType = std::derived_from<R, RowRecord<R>>;

namespace row_record_detail {
template <class T> size_t hashField(const T& value, size_t seed)
{
    return qHash(value, seed);
}
template <class T> size_t hashField(const std::optional<T>& value, size_t seed)
{
    return value ? qHash(*value, seed) : seed ^ 0x9e3779b9u;
}
} // namespace row_record_detail

// Equal records hash alike: the hash combines every field in column order.
template <RowRecordType R> size_t qHash(const R& record, size_t seed = 0)
{
    QtPrivate::QHashCombine combine;
    std::apply(
        [&](const auto&... f) {
            ((seed = combine(seed, row_record_detail::hashField(record.*(f.member), 0))), ...);
        },
        R::fields());
    return seed;
}

// The schema of a record's table.
template <RowRecordType R>
TableSchema makeTableSchema(const QString& name, const QStringList& primaryKey,
                            const QStringList& tableConstraints = {})
{
    return TableSchema{name, R::columnSchemas(), primaryKey, tableConstraints};
}
