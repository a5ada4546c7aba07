/*
 * Turns one database table into lists of text and refreshes them through a watched query. Choosing
 * a source looks up its database and selects the first table; choosing a table replaces the watch,
 * whose callbacks fill m_rows or m_error and then emit rowsChanged. The filter is applied when
 * rows() is read, so changing it runs no new query.
 */
#include "screen/developer/database_viewer_model.h"

#include "screen/screen_services.h"

namespace {

// A blob is shown as an SQL hex literal: the bytes 0A FF become x'0aff'. SQL null becomes the text
// NULL, which sets it apart from an empty string.
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    return value.toString();
}

} // namespace

DatabaseViewerModel::DatabaseViewerModel(QObject* parent) : DatabaseViewerModel(Databases(), parent) {}

DatabaseViewerModel::DatabaseViewerModel(Databases databases, QObject* parent)
    : QObject(parent), m_databases(std::move(databases))
{
}

void DatabaseViewerModel::classBegin()
{
    if (const ScreenServices* services = ScreenServices::forObject(this))
        m_databases = services->databases;
}

void DatabaseViewerModel::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // The old watch ends before the database is exchanged, so its rows cannot land under the new
    // source.
    m_watch.cancel();
    m_database = m_databases ? m_databases(source) : nullptr;
    m_current = -1;
    m_rows.clear();
    m_error.clear();
    emit sourceChanged();
    // m_current is -1 by now, so index 0 passes the check for an unchanged table and
    // watchCurrent() announces the rows. Without a database or tables, the signal is sent here
    // instead.
    if (m_database && !m_database->allTables().isEmpty())
        setCurrentTable(0);
    else
        emit rowsChanged();
}

QStringList DatabaseViewerModel::tables() const
{
    QStringList names;
    if (m_database)
        for (const TableSchema* table : m_database->allTables())
            names.append(table->name);
    return names;
}

void DatabaseViewerModel::setCurrentTable(int index)
{
    if (!m_database || index < 0 || index >= m_database->allTables().size() || index == m_current)
        return;
    m_current = index;
    watchCurrent();
}

QStringList DatabaseViewerModel::columns() const
{
    QStringList names;
    if (m_database && m_current >= 0)
        for (const ColumnSchema& column : m_database->allTables().at(m_current)->columns)
            names.append(column.name);
    return names;
}

void DatabaseViewerModel::watchCurrent()
{
    m_watch.cancel();
    m_rows.clear();
    m_error.clear();
    const TableSchema& table = *m_database->allTables().at(m_current);
    // The table name comes from the schema, never from the user.
    const QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table.name) +
                        QStringLiteral(" LIMIT ") + QString::number(kRowLimit);
    QStringList names;
    for (const ColumnSchema& column : table.columns)
        names.append(column.name);
    // The callbacks use this, so the subscription is kept as a member. The column names are
    // captured by value, which ties each result to the table it was asked for.
    m_watch = m_database->customSelect(sql, {}, {table.name})
                  .watch(
                      [this, names](const QList<SqlRow>& rows) {
                          m_rows.clear();
                          for (const SqlRow& row : rows) {
                              QStringList cells;
                              // Cells are fetched by name in schema order, so that cell n of a row
                              // belongs to entry n of columns().
                              for (const QString& name : names)
                                  cells.append(cellText(row.value(name)));
                              m_rows.append(cells);
                          }
                          m_error.clear();
                          emit rowsChanged();
                      },
                      [this](std::exception_ptr error) {
                          // Rows from the last good result stay in place beside the error text;
                          // the next good result clears the error.
                          try {
                              std::rethrow_exception(error);
                          } catch (const std::exception& e) {
                              m_error = QString::fromUtf8(e.what());
                          } catch (...) {
                              m_error = QStringLiteral("unknown error");
                          }
                          emit rowsChanged();
                      });
    // Tells the view about the new table and its columns without waiting for the first result.
    emit rowsChanged();
}

// The filter sees the displayed text: "null" finds null cells and "0aff" finds a blob with those
// bytes. totalRows() still counts the unfiltered rows.
QVariantList DatabaseViewerModel::rows() const
{
    QVariantList result;
    for (const QStringList& row : m_rows) {
        if (!m_filter.isEmpty() && std::none_of(row.cbegin(), row.cend(), [this](const QString& cell) {
                return cell.contains(m_filter, Qt::CaseInsensitive);
            }))
            continue;
        result.append(QVariant(row));
    }
    return result;
}

void DatabaseViewerModel::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit rowsChanged();
}
