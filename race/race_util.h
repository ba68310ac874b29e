// Small numeric helpers of the race program: the random draw and the
// BASIC-style conversions (INT is floor; storing a real into an integer
// rounds to nearest, halves to even).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "race/race_state.h"

namespace vantro {

// A fresh draw of the program's generator in [0, 1).
double rnd();

// Tests: the next draws come from this list (in order) before the generator
// is used again.
void scriptRandomDraws(const std::vector<double>& draws);

// INT(x): floor.
inline int intFloor(double x) { return static_cast<int>(std::floor(x)); }

// Real to integer as a store into an integer variable does: nearest, an
// exact half to the even neighbour.
inline int roundEven(double x) {
  const double f = std::floor(x);
  const double diff = x - f;
  if (diff > 0.5) return static_cast<int>(f) + 1;
  if (diff < 0.5) return static_cast<int>(f);
  const int fi = static_cast<int>(f);
  return (fi % 2 == 0) ? fi : fi + 1;
}

// The numeric value of a text as BASIC's VAL reads it: leading blanks, a
// sign, digits and one decimal point; anything else ends it (0 for none).
double basicVal(const std::string& text);

// Text blank-padded or cut to width.
inline std::string padTo(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// carStatus is kept blank-padded to its 15 characters.
inline void setCarStatus(Race& race, int slot, const std::string& status) {
  race.cars.carStatus[static_cast<std::size_t>(slot)] = padTo(status, 15);
}

}  // namespace vantro

#include <variant>
#include <vector>

namespace vantro {

// One item of a FormatUsing line: a number or a text.
using UsingItem = std::variant<double, std::string>;
// FormatUsing of the toolkit, with the race program's item type.
std::string fmtUsing(const std::string& pattern, const std::vector<UsingItem>& items);

}  // namespace vantro
