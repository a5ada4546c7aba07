/*
 * Asks Qt for the user's writable data location and creates it with any missing parents, so a
 * returned path names an existing directory.
 */
#include "app/app_paths.h"

#include <stdexcept>

#include <QDir>
#include <QStandardPaths>

namespace AppPaths {

QString applicationSupportDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        throw std::runtime_error(
            ("The application-support directory is not available: " + dir).toStdString());
    return dir;
}

} // namespace AppPaths
