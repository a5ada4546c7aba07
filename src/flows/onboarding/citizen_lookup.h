#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_web3/core/response/data_object/citizen.h"

namespace ruv_web3 {
class Web3Service;
}

// Asks a platform node (the caller picks one of the known nodes at random) for
// the citizen record of a RuvID ("0x" and hex). None when the node answers with
// an error or without a record; throws when the call fails.
QCoro::Task<std::optional<ruv_web3::Citizen>> lookupCitizen(std::shared_ptr<ruv_web3::Web3Service> node,
                                                            QString ruvId);
