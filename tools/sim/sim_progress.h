// The progress line on standard error: races done, races per second and the
// time left.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// One line (no line end), at most 79 columns: a bar of `barWidth` cells,
// "done/total races", the rate and the time left (unknown before the first
// race or at a rate of 0).
std::string progressLine(std::uint64_t done, std::uint64_t total, double seconds, int barWidth = 24);

// "m:ss", or "h:mm:ss" from an hour on.
std::string clockText(double seconds);

}  // namespace sim
