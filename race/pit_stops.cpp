// Placeholder until its owner lands the real code.
#include "race/pit_stops.h"

namespace vantro {

void pitDecision(Race&) {}
void pitStopTurn(Race&) {}

}  // namespace vantro
