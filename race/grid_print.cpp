// Placeholder until its owner lands the real code.
#include "race/grid_print.h"

namespace vantro {

void printGrid(Race&) {}

}  // namespace vantro
