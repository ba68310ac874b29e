// Season point standings.
#pragma once

#include "race/race_state.h"

namespace vantro {

void updateStandings(Race& race);

}  // namespace vantro
