// The console services the race program uses, under its own names: the
// random generator, picture formatting, tick delays, the keyboard buffer,
// file tests, the one-line selector, prompted line input, screen clearing and
// rectangle saves. They sit on the platform layer and keep the race code
// independent of where each service is implemented.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantro {

// The generator: seeded from the platform's seed source (TARVEX_SEED or the
// clock), or with a fixed seed; draws single-precision values in [0, 1).
void randomizeFromTimer();
void randomizeSeed(std::uint32_t seed);
double nextRandom();

void delayTicks(int ticks);  // 0 or less returns at once
void flushKeys();
bool fileExists(const std::string& name);  // without regard to case

// One-line (or taller) selector: items at (row, col) downwards, the
// selection in the bar attribute; Up, Down, Home, End, PgUp, PgDn move it,
// any other key ends it: countThenKey receives that key's code.
void verticalMenu(const std::vector<std::string>& items, int height, int& countThenKey,
                  int& selection, int normalAttr, int barAttr, int row, int col);

// The prompt at (row, col) in fg on bg, then a line typed up to Enter; the
// answer without leading and trailing blanks.
std::string lineInputAt(int row, int col, const std::string& prompt, int fg, int bg);

// Whole screen to blanks in fg on bg.
void clearScreen(int fg, int bg);

// Cells of rows top..bottom, columns left..right, row by row, into out.
void saveRect(int top, int left, int bottom, int right, std::uint16_t* out);

}  // namespace vantro
