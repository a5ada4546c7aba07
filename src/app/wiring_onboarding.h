#pragma once

#include <QCoro/QCoroTask>

#include "screen/intro/intro_model.h"
#include "screen/join/join_services.h"

// The join screen's and the intro's services on this engine's configuration.
JoinServices joinServices();
IntroServices introServices();

// At a start: a new key stored by an earlier run whose automatic backup did not
// get written has it written now (with the backup's own toasts).
QCoro::Task<> writeDueKeyBackup();
