// Incidents: the odds table, failures, spins, crashes, yellow flags, rain.
#pragma once

#include "race/race_state.h"

namespace vantro {

void buildRiskTable(Race& race);
void incidentPhase(Race& race);

}  // namespace vantro
