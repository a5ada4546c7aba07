/*
 * Tells full disks and damaged files from other SQLite failures by the primary result code, the
 * extended code's low byte.
 */
#include "database/database_errors.h"

#include <cerrno>

#include <sqlite3.h>

bool SqliteException::isDiskFull() const
{
    return (code_ & 0xff) == SQLITE_FULL || systemError_ == ENOSPC || systemError_ == EDQUOT;
}

bool SqliteException::isDamage() const
{
    const int primary = code_ & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}
