// Placeholder until its owner lands the real code. carLabels already gives
// the label words so the driver panel can show them.
#include "race/player_car.h"

namespace vantro {

void callPit(Race&) {}
void changeStyle(Race&) {}

void carLabels(Race& race) {
  const auto s = static_cast<std::size_t>(race.curCar);
  const Cars& c = race.cars;
  static const char* const kCondition[6] = {"", "Excellent", "Very Good", "Good", "Fair", "Poor"};
  const int condition = c.carCondition[s];
  if (condition >= 1 && condition <= 5) race.conditionWord = kCondition[condition];
  switch (c.driveStyle[s]) {
    case kCruise: race.styleSymbol = 240; race.styleWord = "Cruise"; break;
    case kCharge: race.styleSymbol = 175; race.styleWord = "Charge"; break;
    case kCoast: race.styleSymbol = 174; race.styleWord = "Coast "; break;
    default: break;
  }
  switch (c.carSetup[s]) {
    case kBalanced: race.setupSymbol = 240; race.setupWord = "Balanced"; break;
    case kSpeed: race.setupSymbol = 175; race.setupWord = "Speed   "; break;
    case kStamina: race.setupSymbol = 174; race.setupWord = "Stamina "; break;
    default: break;
  }
  if (race.cautionTurns > 0) race.styleWord = "Yellow";
}

void pitDialog(Race&) {}

}  // namespace vantro
