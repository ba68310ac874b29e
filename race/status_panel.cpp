// Placeholder until its owner lands the real code: leaving the panel shows
// the race screen, so the race can run.
#include "race/status_panel.h"

#include "screen/scrndisp.h"

namespace vantro {

void showStatusPanel(Race& race) {
  if (race.batchMode) return;
  race.panelExitCount = static_cast<i16>(race.panelExitCount + 1);
  if (race.panelExitCount == 1) {
    int status = 0;
    ShowLibraryScreen("TRACKNEW", race.screenLib, 0, race.screenFlags, status);
  }
}

}  // namespace vantro
