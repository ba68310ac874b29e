#include "toolkit/random.h"

#include "platform/platform.h"

namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

struct Pcg32 {
  std::uint64_t state = 0;
  bool seeded = false;
};
thread_local Pcg32 gen;

std::uint32_t Step(Pcg32& g) {
  std::uint64_t old = g.state;
  g.state = old * kMultiplier + kIncrement;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
}  // namespace

void Randomize(std::uint32_t seed) {
  gen.state = 0;
  Step(gen);
  gen.state += seed;
  Step(gen);
  gen.seeded = true;
}

void RandomizeFromTimer() { Randomize(pf::SeedSource()); }

std::uint32_t RandomBits() {
  if (!gen.seeded) Randomize(0);
  return Step(gen);
}

float Rnd() { return static_cast<float>(RandomBits() >> 8) * (1.0f / 16777216.0f); }
