// The race status panel.
#pragma once

#include "race/race_state.h"

namespace vantro {

void showStatusPanel(Race& race);

}  // namespace vantro
