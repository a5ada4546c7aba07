#pragma once

#include <QString>

namespace AppPaths {

// The user's application-support directory (created when missing); throws
// std::runtime_error when it cannot be had.
QString applicationSupportDirectory();

} // namespace AppPaths
