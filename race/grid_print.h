// The starting grid printout.
#pragma once

#include "race/race_state.h"

namespace vantro {

void printGrid(Race& race);

}  // namespace vantro
