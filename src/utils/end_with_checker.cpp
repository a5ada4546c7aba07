#include "utils/end_with_checker.h"

bool EndWithChecker::checkEndWith(const QStringList& extensions, const QString& path)
{
    if (path.isEmpty())
        return false;
    for (const QString& extension : extensions) {
        // The extension is compared as text, never read as a pattern.
        const QString ending = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
