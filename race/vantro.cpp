#include "race/vantro.h"

#include "race/race_state.h"

int runVantro() { return 0; }
