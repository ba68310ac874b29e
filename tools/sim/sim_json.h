// One race as one line of JSON.
#pragma once

#include <string>

#include "tools/sim/sim_race.h"

namespace sim {

// The object with exactly the keys seed, year, track, laps, field,
// qualifying, temperature, rainChance, turns, yellowFlags, yellowLaps,
// redFlag, crashes and cars (pos, car, driver, start, entry, laps, status,
// pitStops, lapsLed, distance), without the line end.
std::string raceJson(const RaceResult& result);

// A JSON string literal. Texts from season files are PC character codes:
// they are written as the characters they show, in UTF-8.
std::string jsonString(const std::string& pcText);

}  // namespace sim
