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
#pragma once

#include <cstdint>

float Rnd();
void Randomize(std::uint32_t seed);
// Seeds from the platform's seed source (the clock, or TARVEX_SEED).
void RandomizeFromTimer();
// The raw 32-bit output (for tests and tools).
std::uint32_t RandomBits();
