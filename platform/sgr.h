// Attribute bytes to ANSI colour codes (SGR).
#pragma once

#include <cstdint>
#include <string>

namespace pf {

// What the terminal can show: 8 colours (bright foregrounds through bold) or
// 16 colours (bright foregrounds as 90-97).
enum class ColorTier { k8, k16 };

// ANSI colour number (0-7) of a PC colour (0-7): the PC orders its bits blue,
// green, red; ANSI orders them red, green, blue.
constexpr int AnsiColor(int pcColor) {
  return ((pcColor & 1) << 2) | (pcColor & 2) | ((pcColor >> 2) & 1);
}

// The complete SGR sequence that sets an attribute from any prior state
// (starts with a reset), e.g. "\x1b[0;97;44m" for 1Fh on 16 colours.
std::string AttrSgr(std::uint8_t attr, ColorTier tier);

// The shortest sequence that changes the terminal from attribute `from` to
// `to` (empty when nothing changes). `from` < 0 means unknown.
void AppendSgrChange(std::string& out, int from, std::uint8_t to, ColorTier tier);

// Tier for the terminal named by TERM / COLORTERM; TARVEX_COLORS=8 or 16 wins.
ColorTier DetectColorTier();

}  // namespace pf
