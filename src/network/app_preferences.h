#pragma once

#include <optional>

#include <QString>
#include <QVariant>

// The preferences store, and the few preference reads and writes of the network
// layer. They go through these functions so that the store can change in one
// place.
namespace app_preferences {

// The stored text, or none when the key holds nothing.
std::optional<QString> readText(const QString& key);
// Stores a text; the next readText sees it at once.
void writeText(const QString& key, const QString& value);
// Stores a value and writes the file at once. False when the file could not be
// written (a full disk): then the earlier value is put back, so that what the
// preferences read is what the file holds.
bool writeNow(const QString& key, const QVariant& value);

// Every QSettings() of the process reads and writes its file guarded: the INI
// text between a first line ";pexlo-preferences" and a last line ";sha256 <hex>"
// of what lies between. A file cut short or changed in the middle no longer
// matches and reads as a format error (QSettings::FormatError) instead of
// silently losing the keys after the damage; a file of an older version (without
// the two lines) reads as it is and gains them at its next write. Plain INI
// readers take the two lines for comments. Call once at start, before any
// QSettings; later calls do nothing.
void installGuardedFormat();

// At start: when the preferences file cannot be read (or was emptied), it is moved aside
// ("<file>.damaged-<UTC time>", never deleted) before anything writes over it,
// so that the defaults are used. Yields where it went; none when the file reads.
// Throws DatabaseException when it cannot be moved. installGuardedFormat() does
// it first, before any reader; a later call sees a file damaged since.
// The first call of takeKeptAside() after it yields the same name once.
std::optional<QString> keepDamagedFileAside();
std::optional<QString> takeKeptAside();

} // namespace app_preferences
