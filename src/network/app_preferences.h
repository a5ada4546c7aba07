#pragma once

#include <optional>

#include <QString>

// The few preference reads and writes of the network layer. They go through these
// two functions so that the preferences store can change in one place.
namespace app_preferences {

// The stored text, or none when the key holds nothing.
std::optional<QString> readText(const QString& key);
// Stores a text; the next readText sees it at once.
void writeText(const QString& key, const QString& value);

} // namespace app_preferences
