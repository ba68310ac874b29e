// Car movement, lanes, caution rules of the three eras, driving styles.
#pragma once

#include "race/race_state.h"

namespace vantro {

void moveCar(Race& race, int slot);
// The last step of every slot's move, also for cars that did not move.
void finishMove(Race& race, int slot);
int lanesAllowed(Race& race, int slot);
void blockOuterLane(Race& race);
void clearCautionMarks(Race& race);
void chooseStyles(Race& race, int slot);

}  // namespace vantro
