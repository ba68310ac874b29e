// The program's single random generator (RND).
//
// Algorithm: PCG32 (64-bit linear congruential state, multiplier
// 6364136223846793005, increment 1442695040888963407, output XSH RR).
// Randomize(seed) sets the state to 0, steps once, adds the seed, steps again.
// Rnd() maps the top 24 bits of one output to [0, 1): (x >> 8) / 2^24, so
// every value is exact in single precision and never 1.
//
// The state is per thread (one stream per race when a batch tool runs races
// in threads); a thread that never seeds starts as Randomize(0).
//
// A race draws some twenty values per car and turn, so the draw itself is
// inline: one multiply-add and a rotate on a constant-initialised
// thread-local, with no call and no "seeded yet?" test.
#pragma once

#include <cstdint>

namespace random_internal {

inline constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
inline constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

constexpr std::uint64_t Advance(std::uint64_t state) { return state * kMultiplier + kIncrement; }

// XSH RR output of the state before a step.
constexpr std::uint32_t Output(std::uint64_t old) {
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// The state Randomize(seed) leaves.
constexpr std::uint64_t SeededState(std::uint32_t seed) { return Advance(Advance(0) + seed); }

// Starts where Randomize(0) would leave it.
inline thread_local std::uint64_t state = SeededState(0);

}  // namespace random_internal

inline void Randomize(std::uint32_t seed) { random_internal::state = random_internal::SeededState(seed); }

// Seeds from the platform's seed source (the clock, or TARVEX_SEED).
void RandomizeFromTimer();

// The raw 32-bit output (for tests and tools).
inline std::uint32_t RandomBits() {
  const std::uint64_t old = random_internal::state;
  random_internal::state = random_internal::Advance(old);
  return random_internal::Output(old);
}

inline float Rnd() { return static_cast<float>(RandomBits() >> 8) * (1.0f / 16777216.0f); }
