// Placeholder until its owner lands the real code.
#include "race/incidents.h"

namespace vantro {

void buildRiskTable(Race&) {}
void incidentPhase(Race&) {}

}  // namespace vantro
