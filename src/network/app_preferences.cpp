#include "network/app_preferences.h"

#include <mutex>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "database/database.h"

namespace app_preferences {

namespace {

const QByteArray kHeader = ";pexlo-preferences\n";
const QByteArray kDigestLine = "\n;sha256 ";

std::mutex g_keptMutex;
std::optional<QString> g_kept;

QByteArray digestOf(const QByteArray& body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
}

// Qt's own INI reading and writing, through a file of a private folder.
bool parseIni(const QByteArray& text, QSettings::SettingsMap& map)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return false;
    for (const QString& key : ini.allKeys())
        map.insert(key, ini.value(key));
    return true;
}

QByteArray iniText(const QSettings::SettingsMap& map)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = map.begin(); it != map.end(); ++it)
            ini.setValue(it.key(), it.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool readGuarded(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (!bytes.startsWith(kHeader)) {
        // An older file, as it was: unless it is what is left of our first line.
        if (bytes.isEmpty() || kHeader.startsWith(bytes))
            return false;
        return parseIni(bytes, map);
    }
    const qsizetype digestAt = bytes.lastIndexOf(kDigestLine);
    if (digestAt < kHeader.size() - 1)
        return false;
    const QByteArray body = bytes.mid(kHeader.size(), digestAt + 1 - kHeader.size());
    if (bytes.mid(digestAt + kDigestLine.size()).trimmed() != digestOf(body))
        return false;
    return parseIni(body, map);
}

bool writeGuarded(QIODevice& device, const QSettings::SettingsMap& map)
{
    QByteArray body = iniText(map);
    if (!body.isEmpty() && !body.endsWith('\n'))
        body += '\n';
    const QByteArray text = kHeader + body + kDigestLine.mid(1) + digestOf(body) + '\n';
    return device.write(text) == text.size();
}

} // namespace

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

bool writeNow(const QString& key, const QVariant& value)
{
    // An object of its own: its status is this write's alone.
    QSettings settings;
    const QVariant before = settings.value(key);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (before.isValid())
        settings.setValue(key, before);
    else
        settings.remove(key);
    return false;
}

void installGuardedFormat()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QSettings::Format format =
            QSettings::registerFormat(QStringLiteral("conf"), readGuarded, writeGuarded);
        if (format != QSettings::InvalidFormat)
            QSettings::setDefaultFormat(format);
        // Before any reader: one that reads a damaged file first would leave Qt
        // holding what it made of it, and no later reader would see the damage.
        try {
            keepDamagedFileAside();
        } catch (const std::exception&) {
            // Not moved: the start's own check meets it again and says so.
        }
    });
}

std::optional<QString> keepDamagedFileAside()
{
    const QString path = QSettings().fileName();
    {
        // The file's own bytes, not Qt's copy of them: Qt does not read again a
        // file it read before and that did not change since.
        // A file that cannot be opened at all is no damage: the start says it
        // cannot read the preferences.
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QSettings::SettingsMap map;
        // An emptied file is no file Qt reads at all: it has lost every key too.
        if (file.size() > 0 && readGuarded(file, map))
            return std::nullopt;
    }
    // Out of the way before anything writes over it; the defaults are used.
    const QString target = moveFileAside(path);
    std::lock_guard lock(g_keptMutex);
    g_kept = target;
    return target;
}

std::optional<QString> takeKeptAside()
{
    std::lock_guard lock(g_keptMutex);
    return std::exchange(g_kept, std::nullopt);
}

} // namespace app_preferences
