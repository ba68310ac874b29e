#include "toolkit/random.h"

#include "platform/platform.h"

namespace tk {

// The generator itself is inline in the header.

namespace {

// The fill loop: kFillStep generators side by side, each one step ahead of
// the one before and jumping kFillStep steps at a time, so lane l of round r
// makes output r * kFillStep + l. With GCC on x86-64 the loop is also built
// for the vector units of x86-64-v3 and -v4 and the best the processor has
// is taken at start-up; every build gives the same values.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
[[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#endif
std::uint64_t
fillDraws(std::uint64_t state, float* out, std::size_t n) {
  using namespace random_internal;
  constexpr std::size_t kLanes = RandomGenerator::kFillStep;
  constexpr Jump kJump = JumpOf(static_cast<int>(kLanes));
  std::uint64_t lane[kLanes];
  for (std::size_t l = 0; l < kLanes; ++l) {
    lane[l] = state;
    state = Advance(state);
  }
  for (std::size_t i = 0; i + kLanes <= n; i += kLanes) {
    for (std::size_t l = 0; l < kLanes; ++l) {
      const std::uint64_t old = lane[l];
      lane[l] = old * kJump.multiplier + kJump.increment;
      out[i + l] = static_cast<float>(Output(old) >> 8) * (1.0f / 16777216.0f);
    }
  }
  return lane[0];  // the state after the last output made
}

}  // namespace

void RandomGenerator::Fill(float* out, std::size_t n) { state_ = fillDraws(state_, out, n); }
void RandomizeFromTimer() { RandomizeFromTimer(random_internal::threadGenerator); }
void RandomizeFromTimer(RandomGenerator& generator) { generator.Seed(pf::SeedSource()); }

}  // namespace tk
