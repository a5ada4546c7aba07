/*
 * Keeps a per-thread list of licence entries and reads their texts on demand.
 */
#include "app/license_registry.h"

#include <QFile>

namespace LicenseRegistry {
namespace {
thread_local QList<Entry> t_entries;
}

void addLicense(const QString& package, const QString& assetPath)
{
    // A duplicate needs both fields equal; one package may have several assets.
    for (const Entry& e : std::as_const(t_entries)) {
        if (e.package == package && e.assetPath == assetPath)
            return;
    }
    t_entries.append(Entry{package, assetPath});
}

QList<Entry> licenses()
{
    return t_entries;
}

QString licenseText(const Entry& entry)
{
    // QFile takes resource paths as ":/", not "qrc:/".
    QFile file(QStringLiteral(":/") + entry.assetPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace LicenseRegistry
