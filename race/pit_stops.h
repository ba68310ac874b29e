// Pit decisions and pit stops of the current car (race.curCar).
#pragma once

#include "race/race_state.h"

namespace vantro {

void pitDecision(Race& race);  // acts on race.curCar
void pitStopTurn(Race& race);  // acts on race.curCar

}  // namespace vantro
