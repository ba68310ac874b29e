#include "race/vantro.h"

#include "race/race_state.h"
#include "race/setup.h"

int runVantro() {
  vantro::Race race;
  vantro::runSetup(race);
  return 0;
}
