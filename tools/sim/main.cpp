// tarvex-sim: runs the race of a season file many times without a screen and
// reports how often each driver wins, or writes every race as JSON.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/headless.h"
#include "platform/platform.h"
#include "tools/sim/sim_batch.h"
#include "tools/sim/sim_json.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/sim_progress.h"
#include "tools/sim/sim_race.h"
#include "tools/sim/sim_stats.h"

namespace {

constexpr int kBadInput = 2;

// TARVEX_SEED when set (as for the race program), otherwise the clock and the
// process id, so two runs started in the same second still differ.
std::uint32_t defaultSeed() {
  const char* env = std::getenv("TARVEX_SEED");
  if (env != nullptr && *env != '\0') return pf::SeedSource();
  const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto pid = static_cast<std::uint64_t>(::getpid());
  return sim::raceSeed(static_cast<std::uint32_t>(now ^ (now >> 32)), (pid << 20) + 1);
}

struct Progress {
  bool shown = false;
  std::uint64_t total = 0;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point lastDrawn;
};

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void drawProgress(Progress& p, std::uint64_t done, bool force) {
  if (!p.shown) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - p.lastDrawn < std::chrono::milliseconds(100)) return;
  p.lastDrawn = now;
  const std::string line = "\r" + sim::progressLine(done, p.total, secondsSince(p.start)) + "\033[K";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void clearProgress(const Progress& p) {
  if (!p.shown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  sim::SimOptions options;
  std::string error;
  switch (sim::parseSimArgs(args, options, error)) {
    case sim::ParseResult::Help:
      std::fputs(sim::usageText().c_str(), stdout);
      return 0;
    case sim::ParseResult::Error:
      std::fprintf(stderr, "tarvex-sim: %s\n(tarvex-sim --help shows the options)\n", error.c_str());
      return kBadInput;
    case sim::ParseResult::Ok:
      break;
  }
  pf::headless::Start();
  // A season file that cannot be raced is the user's to fix, before any
  // worker starts.
  if (!sim::checkRaceSetup(options, error)) {
    std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
    return kBadInput;
  }
  const std::uint32_t seed = options.seedGiven ? options.seed : defaultSeed();
  const int jobs = options.jobs > 0 ? options.jobs : sim::coreCount();

  static char outBuffer[1 << 16];
  std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);

  Progress progress;
  progress.shown = ::isatty(STDERR_FILENO) == 1;
  progress.total = options.races;
  progress.start = std::chrono::steady_clock::now();
  drawProgress(progress, 0, true);

  sim::SimStats stats;
  bool writeFailed = false;
  const sim::RaceSink sink = [&](std::uint64_t index, const sim::RaceResult& result) {
    if (options.json) {
      const std::string line = sim::raceJson(result) + "\n";
      if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) writeFailed = true;
    } else {
      sim::addRace(stats, result);
    }
    drawProgress(progress, index + 1, index + 1 == options.races);
  };
  const bool ran = sim::runBatch(options, seed, jobs, sink, error);
  clearProgress(progress);
  if (ran && !options.json) std::fputs(sim::reportText(stats).c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || writeFailed) {
    std::fprintf(stderr, "tarvex-sim: cannot write the results\n");
    return 1;
  }
  if (!ran) {
    std::fprintf(stderr, "tarvex-sim: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
