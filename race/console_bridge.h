// Old race-program names of toolkit services, kept as thin forwards while
// the last callers move to the toolkit's own names (Randomize,
// RandomizeFromTimer, FlushKeys, VerticalMenu, Color/Cls, SaveRect). New
// code calls the toolkit directly.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "race/race_screen.h"
#include "toolkit/console.h"
#include "toolkit/random.h"
#include "toolkit/text_output.h"
#include "toolkit/video.h"

namespace vantro {

inline void randomizeFromTimer() { RandomizeFromTimer(); }
inline void randomizeSeed(std::uint32_t seed) { Randomize(seed); }

inline void flushKeys() { FlushKeys(); }

inline void verticalMenu(const std::vector<std::string>& items, int height, int& countThenKey,
                         int& selection, int normalAttr, int barAttr, int row, int col) {
  VerticalMenu(items, height, countThenKey, selection, normalAttr, barAttr, row, col);
}

// lineInputAt lives in race/race_screen.h.

inline void clearScreen(int fg, int bg) {
  Color(fg, bg);
  Cls();
}

// Cells of rows top..bottom, columns left..right, row by row, into out.
inline void saveRect(int top, int left, int bottom, int right, std::uint16_t* out) {
  const auto cells = static_cast<std::size_t>(RectCells(top, left, bottom, right));
  SaveRect(top, left, bottom, right, std::span<std::uint16_t>(out, cells));
}

}  // namespace vantro
