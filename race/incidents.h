// Incidents: the odds table, failures, spins, crashes, yellow flags, rain.
//
// incidentPhase runs once per turn after the pit decisions; the routines it
// calls act on race.curCar (pileupInvolvement on the slot it is given and
// sets race.curCar to it). All draws go through rnd() (race/race_util.h),
// so a test can script them. In batch mode nothing is drawn on the screen,
// no tone sounds and no pause is made; the simulation is the same.
#pragma once

#include <string>

#include "race/race_state.h"

namespace vantro {

// "1 in N" odds for indices -1..16, scaled by the pole-sitter's base speed.
void buildRiskTable(Race& race);
void incidentPhase(Race& race);

// hit(k): INT(RND * riskTable(k)) = 5, in single precision. An entry of 5 or
// less can never succeed.
bool hit(Race& race, int k);

// The current car's odds indices (heatFactor must be worked out first).
struct OddsIndices {
  int riskBase = 0;
  int mechIndex = 0;
  int conditionIndex = 0;
  int styleBoost = 0;
  int minorIndex = 0;
  int wallIndex = 0;
};
OddsIndices oddsIndices(const Race& race, int slot);

// The caution that an incident raises: sets cautionTurns, brings out the
// pace car ahead of the leader and adds to the yellow-flag totals.
void raiseCaution(Race& race, int turns, int laps);

// Place phrase for a segment; empty when no phrase applies.
std::string trackPlaceFor(int segment);

// The incident routines, normally called only by incidentPhase.
void outOfFuelCheck(Race& race);
void prepareIncident(Race& race);
void mechanicalFailure(Race& race);
void minorIncident(Race& race);
void wallIncident(Race& race);
void pileupScan(Race& race);
void pileupInvolvement(Race& race, int k);

// A tone on the speaker (not in batch mode).
void raceTone(Race& race, double frequencyHz, double ticks);

}  // namespace vantro
