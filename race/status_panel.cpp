// Placeholder until its owner lands the real code.
#include "race/status_panel.h"

namespace vantro {

void showStatusPanel(Race&) {}

}  // namespace vantro
