#pragma once

#include <QLocale>
#include <QString>

namespace LocalePlatform {

// The locale's name as lower-case language, "_" and upper-case country, with "en"
// and "US" standing in for missing parts ("ko_KR", "en_US").
QString formedLocaleName(const QLocale& locale = QLocale::system());

} // namespace LocalePlatform
