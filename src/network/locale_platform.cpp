#include "network/locale_platform.h"

namespace LocalePlatform {

QString formedLocaleName(const QLocale& locale)
{
    // The name's leading two lower-case letters (the language), an optional "_",
    // then two upper-case letters (the country); either may be missing.
    const QString name = locale.name();
    const auto lower = [&](qsizetype i) { return i < name.size() && name[i] >= u'a' && name[i] <= u'z'; };
    const auto upper = [&](qsizetype i) { return i < name.size() && name[i] >= u'A' && name[i] <= u'Z'; };
    qsizetype at = 0;
    QString language;
    if (lower(0) && lower(1)) {
        language = name.left(2);
        at = 2;
    }
    if (at < name.size() && name[at] == u'_')
        ++at;
    QString country;
    if (upper(at) && upper(at + 1))
        country = name.mid(at, 2);
    if (language.isEmpty())
        language = QStringLiteral("en");
    if (country.isEmpty())
        country = QStringLiteral("US");
    return language + QStringLiteral("_") + country;
}

} // namespace LocalePlatform
