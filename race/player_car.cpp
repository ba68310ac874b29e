// Placeholder until its owner lands the real code.
#include "race/player_car.h"

namespace vantro {

void callPit(Race&) {}
void changeStyle(Race&) {}

}  // namespace vantro
