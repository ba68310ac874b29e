#include "toolkit/rounding.h"

#include <cmath>
#include <limits>

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double lower = std::floor(value);
  double diff = value - lower;
  if (diff < 0.5) return lower;
  if (diff > 0.5) return lower + 1.0;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

namespace {
template <class T>
T StoreTo(double value) {
  if (std::isnan(value)) return 0;
  double r = RoundHalfEven(value);
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  // max() + 1 is a power of two, exact in a double.
  constexpr double hiExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (r < lo) return std::numeric_limits<T>::min();
  if (r >= hiExclusive) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}
}  // namespace

std::int16_t ToInt16(double value) { return StoreTo<std::int16_t>(value); }
std::int32_t ToInt32(double value) { return StoreTo<std::int32_t>(value); }
std::int64_t ToInt64(double value) { return StoreTo<std::int64_t>(value); }

double Int(double value) { return std::floor(value); }

std::int64_t IntDiv(double a, double b) { return IntDiv(ToInt64(a), ToInt64(b)); }
std::int64_t Mod(double a, double b) { return Mod(ToInt64(a), ToInt64(b)); }
