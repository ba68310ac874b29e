// seed-catalog: a fixed list of seeded races summed up one line each (order,
// statuses, yellow flags). The summaries are committed in
// tests/data/seed_catalog.txt; any change to the engine that alters a race
// shows up there in review. Regenerate with scripts/seed_catalog.sh.
//
//   seed-catalog SEASONS_FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sim/sim_race.h"

namespace {

struct CatalogRace {
  const char* season;
  int trackItem;
  int lengthItem;
  int fieldItem;
  bool simulated;
  std::uint32_t seed;
};

// Every era and every rule set the engine has: fuel tanks (1911, 1936, 1965,
// 1977), caution eras, small and full fields, both qualifying modes.
const CatalogRace kRaces[] = {
    {"RACE1911", 1, 1, 6, false, 1}, {"RACE1911", 7, 7, 1, true, 2},   {"RACE1936", 1, 1, 1, false, 3},
    {"RACE1936", 8, 5, 2, true, 4},  {"RACE1965", 1, 1, 1, false, 5},  {"RACE1965", 1, 1, 1, false, 6},
    {"RACE1965", 2, 3, 3, true, 7},  {"RACE1965", 5, 7, 6, false, 8},  {"RACE1977", 1, 1, 1, false, 9},
    {"RACE1977", 3, 2, 4, true, 10}, {"RACE1977", 6, 6, 5, false, 11}, {"RACE1990", 1, 1, 6, false, 12},
    {"RACE1990", 4, 4, 6, true, 13}, {"RACE1990", 1, 7, 2, false, 14}, {"RACE1965", 1, 1, 1, true, 15},
    {"RACE1977", 1, 1, 1, true, 16}, {"RACE1936", 1, 1, 1, false, 17}, {"RACE1990", 2, 1, 6, false, 18},
    {"RACE1965", 8, 1, 1, false, 19}, {"RACE1911", 1, 1, 6, false, 20}, {"RACE1977", 1, 4, 1, false, 21},
    {"RACE1965", 6, 2, 6, true, 22}, {"RACE1936", 4, 3, 6, false, 23}, {"RACE1990", 1, 1, 6, true, 24},
};

std::string summary(const CatalogRace& r, const sim::RaceResult& res) {
  char head[200];
  std::snprintf(head, sizeof head, "%s %s %d laps %d cars %s seed %u: %d F %d%% rain, %d turns, yellow %d/%d, %s, %d crashes |",
                r.season, res.track.c_str(), res.laps, res.field, res.simulated ? "simulated" : "historical", res.seed,
                res.temperature, res.rainChance, res.turns, res.yellowFlags, res.yellowLaps,
                res.redFlag ? "red flag" : "no red flag", res.crashes);
  std::string line = head;
  for (const sim::CarResult& c : res.cars) {
    line += ' ' + std::to_string(c.car) + ':' + std::to_string(c.laps);
    if (c.status != "Running" && c.status != "Flagged") line += '(' + c.status + ')';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seed-catalog SEASONS_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const CatalogRace& r : kRaces) {
    sim::SimOptions options;
    options.seasonFile = folder + "/" + r.season;
    options.trackItem = r.trackItem;
    options.lengthItem = r.lengthItem;
    options.fieldItem = r.fieldItem;
    options.simulated = r.simulated;
    sim::RaceResult result;
    std::string error;
    if (!sim::runOneRace(options, r.seed, result, error)) {
      std::fprintf(stderr, "seed-catalog: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", summary(r, result).c_str());
  }
  return 0;
}
