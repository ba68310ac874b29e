// Many races of one setup, in this process or spread over worker processes,
// handed back in race order whatever the number of workers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/sim/sim_options.h"
#include "tools/sim/sim_race.h"

namespace sim {

// Called once per race, in race order (index 0 first).
using RaceSink = std::function<void(std::uint64_t index, const RaceResult& result)>;

// Runs options.races races, race i with raceSeed(baseSeed, i). With jobs > 1
// the races run in that many forked worker processes (the race program keeps
// its generator and console in process-wide state, so threads would share
// them); worker j runs races j, j + jobs, ... and the results are read back
// in race order. False with `error` set when a race cannot be set up or a
// worker fails; the races before it have been delivered.
bool runBatch(const SimOptions& options, std::uint32_t baseSeed, int jobs, const RaceSink& sink,
              std::string& error);

// The cores this process may use (at least 1).
int coreCount();

}  // namespace sim
