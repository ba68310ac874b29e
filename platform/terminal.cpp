// Placeholder terminal back end (replaced shortly).
#include <cstdlib>

#include "platform/console.h"

namespace pf::detail {
void termPresent(bool) {}
int termKeyPoll() { return 0; }
int termKeyWait() { return 27; }
int termKeyWaitFor(double) { return 0; }
void termKeyFlush() {}
bool termKeyAvailable() { return false; }
void termWaitNextTick() {
  std::uint32_t t = realTicks();
  while (realTicks() == t) {}
}
void termSleepMicros(std::int64_t) {}
void termBeep() {}
void termLineModeChanged() {}
void termChainTo(const std::string&) { std::exit(1); }
void termExit(int status) { std::exit(status); }
bool realPrinterReady() { return false; }
bool realPrinterSend(std::string_view, bool) { return false; }
}  // namespace pf::detail

namespace pf {
std::string ExecutableDir() { return ""; }
int RunOnTerminal(int (*body)()) {
  detail::gBackend = detail::Backend::Terminal;
  try {
    return body();
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const ChainRequest&) {
    return 1;
  }
}
}  // namespace pf
