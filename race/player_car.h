// The user's car: selection, driving style, delays, car labels, pit calls.
#pragma once

#include "race/race_state.h"

namespace vantro {

void callPit(Race& race);
void changeStyle(Race& race);

// Label words and symbols of the car in slot race.curCar (conditionWord,
// styleWord, styleSymbol, setupWord, setupSymbol); styleWord reads "Yellow"
// during a caution. Used by the driver panel.
void carLabels(Race& race);

// The pit-stop dialog of the player's car in slot race.curCar: tyres and
// setup. pitStopTurn calls it on the first turn of a stop the user called,
// with the race screen saved and the PITstop screen shown.
void pitDialog(Race& race);

}  // namespace vantro
