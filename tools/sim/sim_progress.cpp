#include "tools/sim/sim_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {

std::string clockText(double seconds) {
  const auto total = static_cast<long long>(std::llround(std::max(0.0, seconds)));
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds, int barWidth) {
  done = std::min(done, total);
  const double share = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  const int filled = static_cast<int>(share * barWidth);
  std::string line = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                     std::string(static_cast<std::size_t>(barWidth - filled), '.') + "] ";
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%llu/%llu races  %.0f races/s  ", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total), rate);
  line += buffer;
  if (done > 0 && rate > 0) {
    line += clockText(static_cast<double>(total - done) / rate) + " left";
  } else {
    line += "-:-- left";
  }
  return line.substr(0, 79);
}

}  // namespace sim
