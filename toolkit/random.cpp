#include "toolkit/random.h"

#include "platform/platform.h"

namespace tk {

// The generator itself is inline in the header.

namespace {

// The fill loop: kFillStep generators side by side, each one step ahead of
// the one before and jumping kFillStep steps at a time, so lane l of round r
// makes output r * kFillStep + l. Every build of it gives the same values.
inline std::uint64_t fillDrawsLoop(std::uint64_t state, float* out, std::size_t n) {
  using namespace random_internal;
  constexpr std::size_t kLanes = RandomGenerator::kFillStep;
  constexpr Jump kJump = JumpOf(static_cast<int>(kLanes));
  std::uint64_t lane[kLanes];
  for (std::size_t l = 0; l < kLanes; ++l) {
    lane[l] = state;
    state = Advance(state);
  }
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (std::size_t l = 0; l < kLanes; ++l) {
      const std::uint64_t old = lane[l];
      lane[l] = old * kJump.multiplier + kJump.increment;
      out[i + l] = static_cast<float>(Output(old) >> 8) * (1.0f / 16777216.0f);
    }
  }
  state = lane[0];  // the state after the last output made
  for (; i < n; ++i) {  // the rest of an n that is not a multiple of kLanes, one by one
    out[i] = static_cast<float>(Output(state) >> 8) * (1.0f / 16777216.0f);
    state = Advance(state);
  }
  return state;
}

using FillFunction = std::uint64_t (*)(std::uint64_t, float*, std::size_t);

std::uint64_t fillDraws(std::uint64_t state, float* out, std::size_t n) { return fillDrawsLoop(state, out, n); }

// With GCC on x86-64 the loop is also built for the vector units of
// x86-64-v3 (four lanes a register) and x86-64-v4 (sixteen), and the best
// the processor has is chosen once.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target("arch=x86-64-v3")]] std::uint64_t fillDrawsV3(std::uint64_t state, float* out, std::size_t n) {
  return fillDrawsLoop(state, out, n);
}
[[gnu::target("arch=x86-64-v4,prefer-vector-width=512")]] std::uint64_t fillDrawsV4(std::uint64_t state,
                                                                                       float* out, std::size_t n) {
  return fillDrawsLoop(state, out, n);
}
FillFunction bestFill() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("x86-64-v4")) return fillDrawsV4;
  if (__builtin_cpu_supports("x86-64-v3")) return fillDrawsV3;
  return fillDraws;
}
#else
FillFunction bestFill() { return fillDraws; }
#endif

}  // namespace

void RandomGenerator::Fill(float* out, std::size_t n) {
  static const FillFunction fill = bestFill();  // chosen on first use, whenever that is
  state_ = fill(state_, out, n);
}
void RandomizeFromTimer() { RandomizeFromTimer(random_internal::threadGenerator); }
void RandomizeFromTimer(RandomGenerator& generator) { generator.Seed(pf::SeedSource()); }

}  // namespace tk
