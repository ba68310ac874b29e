// The driver panel of the watched car.
#pragma once

#include "race/race_state.h"

namespace vantro {

void driverPanel(Race& race);

}  // namespace vantro
