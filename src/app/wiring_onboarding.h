#pragma once

#include <QCoro/QCoroTask>

// At a start: a new key stored by an earlier run whose automatic backup did not
// get written has it written now (with the backup's own toasts).
QCoro::Task<> writeDueKeyBackup();
