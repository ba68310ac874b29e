// Placeholder until its owner lands the real code.
#include "race/standings.h"

namespace vantro {

void updateStandings(Race&) {}

}  // namespace vantro
