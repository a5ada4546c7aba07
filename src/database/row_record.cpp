/*
 * Converts date-times to and from their SQL, JSON and text forms, prints doubles, and raises the
 * error for a NULL in a required column. RowRecord's field templates call these while they bind,
 * read or print a row.
 */
#include "database/row_record.h"

#include "ruv_web3/core/json_read.h"

namespace row_record_detail {

QString ValueTraits<double>::toText(double value)
{
    return ruv_web3::json_read::doubleText(value);
}

QVariant ValueTraits<QDateTime>::toSql(const QDateTime& value, const char* field)
{
    if (!value.isValid())
        throw InvalidDataException(QStringLiteral("%1: not a valid date-time").arg(QLatin1String(field)));
    // Integer division truncates toward zero, also before 1970.
    return qint64(value.toMSecsSinceEpoch() / 1000);
}

QDateTime ValueTraits<QDateTime>::fromSql(const QVariant& value)
{
    // Milliseconds do not survive storage: 1700000000999 is written as 1700000000 and read back as
    // 1700000000000.
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong() * 1000, Qt::LocalTime);
}

ruv_web3::OrderedJson ValueTraits<QDateTime>::toJson(const QDateTime& value)
{
    return qint64(value.toMSecsSinceEpoch());
}

QString ValueTraits<QDateTime>::toText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void throwNullColumn(const char* recordName, const QString& key)
{
    throw InvalidDataException(
        QStringLiteral("%1: column %2 holds NULL but may not").arg(QLatin1String(recordName), key));
}

} // namespace row_record_detail
