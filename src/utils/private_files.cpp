/*
 * Restricts a folder tree to its owner by comparing each entry's mode with the wanted one and
 * changing those that differ.
 */
#include "utils/private_files.h"

#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace private_files {

namespace {

// Qt reports the owner's and the current user's rights as separate flags, so both are listed for
// the equality test in set to match.
constexpr QFileDevice::Permissions kFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                             QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

bool set(const QFileInfo& entry)
{
    // Setting permissions follows a link and would change its target instead.
    if (entry.isSymLink())
        return false;
    const QFileDevice::Permissions wanted = entry.isDir() ? kFolder : kFile;
    if (entry.permissions() == wanted)
        return false;
    return QFile::setPermissions(entry.absoluteFilePath(), wanted);
}

} // namespace

void createPrivately()
{
    ::umask(077);
}

int tighten(const QString& folder)
{
    const QFileInfo root(folder);
    if (!root.isDir())
        return 0;
    // The root goes first, since it may need the owner's rights before it can be listed.
    int changed = set(root) ? 1 : 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (set(it.fileInfo()))
            ++changed;
    }
    return changed;
}

} // namespace private_files
