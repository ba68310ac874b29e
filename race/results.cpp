// Placeholder until its owner lands the real code.
#include "race/results.h"

namespace vantro {

void printResults(Race&) {}
int printerReady(int) { return 2; }

}  // namespace vantro
