// Integer rules of the programs' arithmetic.
//   storing a real value into an integer: nearest, an exact half to even
//   (2.5 -> 2, 3.5 -> 4, -2.5 -> -2)
//   INT: floor (INT(-2.5) = -3)
//   "\": integer division truncating toward zero (-7 \ 2 = -3)
//   MOD: the remainder with the dividend's sign (-7 MOD 2 = -1)
// The real-valued \ and MOD first store their operands to integers, as the
// programs' arithmetic does. A division by zero gives 0 (callers avoid it).
#pragma once

#include <concepts>
#include <cstdint>

double RoundHalfEven(double value);
// Store helpers; values beyond the type's range saturate, NaN gives 0.
std::int16_t ToInt16(double value);
std::int32_t ToInt32(double value);
std::int64_t ToInt64(double value);

double Int(double value);  // floor

template <std::integral A, std::integral B>
constexpr std::int64_t IntDiv(A a, B b) {
  return b == 0 ? 0 : static_cast<std::int64_t>(a) / static_cast<std::int64_t>(b);
}
template <std::integral A, std::integral B>
constexpr std::int64_t Mod(A a, B b) {
  return b == 0 ? 0 : static_cast<std::int64_t>(a) % static_cast<std::int64_t>(b);
}
std::int64_t IntDiv(double a, double b);
std::int64_t Mod(double a, double b);
