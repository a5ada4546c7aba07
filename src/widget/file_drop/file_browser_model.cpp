/*
 * Lists one folder for the picker and tracks which file in it is selected. Every change of folder
 * or filter goes through load(), which reads the directory again, drops the selection and emits
 * changed(). Rows are addressed by their index in m_entries, so an index is good only until the
 * next load.
 */
#include "widget/file_drop/file_browser_model.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantMap>

#include "widget/localization/app_localization.h"
#include "widget/widget_services.h"

FileBrowserModel::FileBrowserModel(QObject* parent) : QObject(parent)
{
    // An empty name falls back to the documents or home folder, so the model has a folder before
    // QML sets any property.
    load(QString());
}

void FileBrowserModel::classBegin()
{
    m_localization = WidgetServices::objectOf(this, &WidgetServices::localization);
}

void FileBrowserModel::setExtensions(const QStringList& extensions)
{
    m_extensions.clear();
    // QFileInfo::suffix() has no dot, so ".png" is stored as "png". It is also only the last part:
    // "a.tar.gz" has the suffix "gz", and a filter "tar.gz" would match nothing.
    for (const QString& extension : extensions)
        m_extensions.append(extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension);
    load(m_folder);
}

void FileBrowserModel::setStartFolder(const QString& folder)
{
    load(folder);
}

void FileBrowserModel::load(const QString& wanted)
{
    QString folder = wanted;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    // The absolute, cleaned path has no trailing slash, which up() needs: the parent of "/home/a"
    // is "/home", but "/home/a/" would give "/home/a" again.
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    m_entries.clear();
    m_selected = -1;
    const QFileInfoList found =
        QDir(m_folder).entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Readable,
                                     QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : found) {
        // Folders pass whatever the filter, so the user can still walk to a matching file.
        if (!info.isDir() && !m_extensions.isEmpty() &&
            !m_extensions.contains(info.suffix(), Qt::CaseInsensitive))
            continue;
        m_entries.append(
            {info.fileName(), info.absoluteFilePath(), info.isDir(), info.size(), info.lastModified()});
    }
    emit changed();
}

QVariantList FileBrowserModel::entries() const
{
    const QLocale locale = currentLocaleOf(m_localization);
    QVariantList list;
    for (const Entry& entry : m_entries) {
        const QString modified = locale.toString(entry.modified, QLocale::ShortFormat);
        list.append(
            QVariantMap{{QStringLiteral("name"), entry.name},
                        {QStringLiteral("folder"), entry.folder},
                        {QStringLiteral("detail"), entry.folder ? modified
                                                                : locale.formattedDataSize(entry.size) +
                                                                      QStringLiteral(" · ") + modified}});
    }
    return list;
}

bool FileBrowserModel::canGoUp() const
{
    return !QDir(m_folder).isRoot();
}

void FileBrowserModel::select(int index)
{
    // A folder or an index out of range clears the selection: with 5 entries, 7 becomes -1. The
    // early return below spares the views from reading all entries again.
    const int wanted = index >= 0 && index < m_entries.size() && !m_entries.at(index).folder ? index : -1;
    if (wanted == m_selected)
        return;
    m_selected = wanted;
    emit changed();
}

void FileBrowserModel::activate(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // A copy, because load() clears m_entries while still using the path it was given; a reference
    // would dangle.
    const Entry entry = m_entries.at(index);
    if (entry.folder)
        load(entry.path);
    else
        emit chosen(entry.path);
}

void FileBrowserModel::openSelected()
{
    // With nothing selected this passes -1, which activate() ignores.
    activate(m_selected);
}

void FileBrowserModel::up()
{
    if (canGoUp())
        load(QFileInfo(m_folder).absolutePath());
}
