#pragma once

#include <memory>

#include "screen/splash/splash_steps.h"

// The splash's steps as this build wires them: where each step's job comes from
// (node list, coin list and rates, "/init" notices, keystores, app lock). The
// composition root hands them to each engine's splash.
std::shared_ptr<SplashSteps> makeStartupSteps();
