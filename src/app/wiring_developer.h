#pragma once

#include <memory>

#include <QString>

#include "screen/developer/developer_section.h"

class Database;

// The developer section's services on this engine's configuration.
DeveloperServices developerServices();
// The database the developer's viewer shows for a source name ("memory",
// "local", "service", "personal"); null when it is not open.
std::shared_ptr<Database> developerDatabase(const QString& source);
