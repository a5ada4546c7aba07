#pragma once

#include <exception>

#include <QString>

// "Not enough disk space", the one text of a full disk on every write path
// (import, export, key creation, refresh).
namespace disk_space {

inline const QString kNotEnoughDiskSpace = QStringLiteral("not_enough_disk_space");

// Whether a failure means that the disk (or the user's quota) is full: a database
// that could not write (SqliteException::isDiskFull) or a file that could not be
// written (verified_file::WriteError::isDiskFull).
bool isDiskFull(const std::exception& error);
bool isDiskFull(std::exception_ptr error);

} // namespace disk_space
