#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "database/database.h"

// The developer's table viewer over one local database: the list of its tables
// (in creation order), and the rows of the chosen table with its columns in
// schema order, read-only, kept up to date while shown, narrowed by a filter
// text that any column may contain (case-insensitive). At most kRowLimit rows
// are read.
class DatabaseViewerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool available READ available NOTIFY sourceChanged)
    Q_PROPERTY(QStringList tables READ tables NOTIFY sourceChanged)
    Q_PROPERTY(int currentTable READ currentTable WRITE setCurrentTable NOTIFY rowsChanged)
    Q_PROPERTY(QStringList columns READ columns NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int totalRows READ totalRows NOTIFY rowsChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY rowsChanged)
    Q_PROPERTY(QString error READ error NOTIFY rowsChanged)

public:
    static constexpr int kRowLimit = 1000;
    // The database of a source name ("memory", "local", "service", "personal"),
    // or null when it is not open in this engine.
    using Databases = std::function<std::shared_ptr<Database>(const QString& source)>;
    explicit DatabaseViewerModel(QObject* parent = nullptr);
    DatabaseViewerModel(Databases databases, QObject* parent = nullptr);

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    QString source() const { return m_source; }
    void setSource(const QString& source);
    bool available() const { return m_database != nullptr; }
    QStringList tables() const;
    int currentTable() const { return m_current; }
    void setCurrentTable(int index);
    QStringList columns() const;
    // The filtered rows: each a list of texts, one per column.
    QVariantList rows() const;
    int totalRows() const { return int(m_rows.size()); }
    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);
    QString error() const { return m_error; }

signals:
    void sourceChanged();
    void rowsChanged();

private:
    void watchCurrent();

    Databases m_databases;
    QString m_source;
    std::shared_ptr<Database> m_database;
    int m_current = -1;
    QString m_filter;
    QString m_error;
    QList<QStringList> m_rows;
    Subscription m_watch;
};
