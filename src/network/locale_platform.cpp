#include "network/locale_platform.h"

#include <QRegularExpression>

namespace LocalePlatform {

QString formedLocaleName(const QLocale& locale)
{
    static const QRegularExpression pattern(QStringLiteral("^([a-z]{2})?_?([A-Z]{2})?"));
    const auto match = pattern.match(locale.name());
    QString language = match.captured(1).toLower();
    QString country = match.captured(2).toUpper();
    if (language.isEmpty())
        language = QStringLiteral("en");
    if (country.isEmpty())
        country = QStringLiteral("US");
    return language + QStringLiteral("_") + country;
}

} // namespace LocalePlatform
