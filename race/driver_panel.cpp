// Placeholder until its owner lands the real code.
#include "race/driver_panel.h"

namespace vantro {

void driverPanel(Race&) {}

}  // namespace vantro
