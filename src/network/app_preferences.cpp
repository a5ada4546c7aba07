#include "network/app_preferences.h"

#include <QSettings>

namespace app_preferences {

std::optional<QString> readText(const QString& key)
{
    QSettings settings;
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void writeText(const QString& key, const QString& value)
{
    QSettings settings;
    settings.setValue(key, value);
}

} // namespace app_preferences
