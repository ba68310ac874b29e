// The user's car: selection, driving style, delays, car labels, pit calls.
#pragma once

#include "race/race_state.h"

namespace vantro {

void callPit(Race& race);
void changeStyle(Race& race);

}  // namespace vantro
