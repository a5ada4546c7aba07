#pragma once

#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/response/data_object/citizen.h"

// Asks one of the known platform nodes, picked at random, for the citizen record
// of a RuvID ("0x" and hex). None when the node answers with an error or without
// a record; throws when no node is known ("not initialized.") or the call fails.
QCoro::Task<std::optional<ruv_web3::Citizen>> lookupCitizenOnAnyNode(QString ruvId);
