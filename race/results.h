// Final results and the box score.
#pragma once

#include "race/race_state.h"

namespace vantro {

void printResults(Race& race);
// 16 = ready, 2 = no printer port.
int printerReady(int port);

}  // namespace vantro
