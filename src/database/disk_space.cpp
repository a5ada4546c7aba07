/*
 * Finds a full disk behind a caught exception: the dynamic type selects whose isDiskFull()
 * answers, and other types count as not full.
 */
#include "database/disk_space.h"

#include "database/database_errors.h"
#include "utils/verified_file.h"

namespace disk_space {

bool isDiskFull(const std::exception& error)
{
    if (const auto* sqlite = dynamic_cast<const SqliteException*>(&error))
        return sqlite->isDiskFull();
    if (const auto* write = dynamic_cast<const verified_file::WriteError*>(&error))
        return write->isDiskFull();
    return false;
}

bool isDiskFull(std::exception_ptr error)
{
    try {
        // An exception_ptr can be inspected only by rethrowing it; a null one skips this and
        // yields false.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isDiskFull(e);
    } catch (...) {
    }
    return false;
}

} // namespace disk_space
