#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppLocalization;

// View model of the wallet's own file picker (FilePicker.qml): the folders and
// the files of the wanted extensions in one folder, folders first, by name; a
// folder opens, a file is chosen. It starts in the folder it is given (the
// exports folder for keystore files) or, when that does not exist, in the
// documents folder or the home folder. Texts follow the catalogs and the locale,
// so the picker speaks the wallet's language.
class FileBrowserModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QStringList extensions READ extensions WRITE setExtensions NOTIFY changed)
    Q_PROPERTY(QString startFolder READ folder WRITE setStartFolder NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    // One map per entry: "name", "folder" (bool), "detail" (size and date, or date).
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    // The file chosen with a single click (-1 for none); "Open" takes it.
    Q_PROPERTY(int selected READ selected WRITE select NOTIFY changed)

public:
    explicit FileBrowserModel(QObject* parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    QStringList extensions() const { return m_extensions; }
    // Without their "."; none: every file.
    void setExtensions(const QStringList& extensions);
    void setStartFolder(const QString& folder);
    QString folder() const { return m_folder; }
    QVariantList entries() const;
    bool canGoUp() const;
    int selected() const { return m_selected; }
    void select(int index);

    // A folder opens; a file is chosen (`chosen`).
    Q_INVOKABLE void activate(int index);
    // "Open": the selected file.
    Q_INVOKABLE void openSelected();
    Q_INVOKABLE void up();

signals:
    void changed();
    void chosen(const QString& path);

private:
    struct Entry {
        QString name;
        QString path;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
    };
    void load(const QString& folder);

    // The catalogs of the engine that made this browser, whose locale writes sizes
    // and dates; none: the system's.
    AppLocalization* m_localization = nullptr;
    QStringList m_extensions;
    QString m_folder;
    QList<Entry> m_entries;
    int m_selected = -1;
};
