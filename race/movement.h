// Car movement, lanes, caution rules of the three eras, driving styles.
#pragma once

#include "race/race_state.h"

namespace vantro {

void moveCar(Race& race, int slot);
// The last step of every slot's move, also for cars that did not move.
inline void finishMove(Race& race, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  race.cars.lapsDone[s] = static_cast<i16>(race.cars.distance[s] / kSegmentsPerLap);
  race.cars.lastMove[s] = race.move;
}
// The lanes a car may take: one more than its style (coast 1, cruise 2,
// charge 3), one for a cruising car in the turns and for every car under
// caution. Inline: every placement asks it.
inline int lanesAllowed(const Race& race, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  int n = race.cars.driveStyle[s] + 1;
  if (inTurnZone(race.cars.segment[s]) && race.cars.driveStyle[s] == kCruise) n = 1;
  if (race.cautionTurns > 0) n = 1;
  return n;
}
void blockOuterLane(Race& race);
void clearCautionMarks(Race& race);
void chooseStyles(Race& race, int slot);

}  // namespace vantro
