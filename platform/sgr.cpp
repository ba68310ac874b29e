#include "platform/sgr.h"

#include <cstdlib>
#include <cstring>

namespace pf {
namespace {

// Parts of one attribute as SGR parameters.
struct SgrParts {
  int fg;       // 30-37 or 90-97
  int bg;       // 40-47
  bool bold;    // bright foreground on the 8-colour tier
  bool blink;
};

SgrParts partsOf(std::uint8_t attr, ColorTier tier) {
  int fgPc = attr & 0x0F;
  SgrParts p{};
  bool bright = fgPc >= 8;
  int fg = AnsiColor(fgPc & 7);
  if (tier == ColorTier::k16) {
    p.fg = (bright ? 90 : 30) + fg;
    p.bold = false;
  } else {
    p.fg = 30 + fg;
    p.bold = bright;
  }
  p.bg = 40 + AnsiColor((attr >> 4) & 7);
  p.blink = (attr & 0x80) != 0;
  return p;
}

void appendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do { buf[len++] = static_cast<char>('0' + n % 10); n /= 10; } while (n > 0);
  while (len > 0) out += buf[--len];
}

}  // namespace

std::string AttrSgr(std::uint8_t attr, ColorTier tier) {
  std::string s;
  AppendSgrChange(s, -1, attr, tier);
  return s;
}

void AppendSgrChange(std::string& out, int from, std::uint8_t to, ColorTier tier) {
  if (from == to) return;
  SgrParts n = partsOf(to, tier);
  bool reset = from < 0;
  SgrParts o{};
  if (!reset) {
    o = partsOf(static_cast<std::uint8_t>(from), tier);
    // Bold and blink can only be turned off reliably by a reset.
    if ((o.bold && !n.bold) || (o.blink && !n.blink)) reset = true;
  }
  out += "\x1b[";
  bool first = true;
  auto param = [&](int v) {
    if (!first) out += ';';
    appendNumber(out, v);
    first = false;
  };
  if (reset) {
    param(0);
    if (n.bold) param(1);
    if (n.blink) param(5);
    param(n.fg);
    param(n.bg);
  } else {
    if (n.bold && !o.bold) param(1);
    if (n.blink && !o.blink) param(5);
    if (n.fg != o.fg) param(n.fg);
    if (n.bg != o.bg) param(n.bg);
  }
  out += 'm';
}

ColorTier DetectColorTier() {
  if (const char* forced = std::getenv("TARVEX_COLORS")) {
    if (std::strcmp(forced, "8") == 0) return ColorTier::k8;
    if (std::strcmp(forced, "16") == 0) return ColorTier::k16;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr) return ColorTier::k8;
  // The Linux console and plain vt100-likes know only the eight basic colours.
  if (std::strcmp(term, "linux") == 0 || std::strncmp(term, "vt", 2) == 0 ||
      std::strcmp(term, "ansi") == 0 || std::strcmp(term, "dumb") == 0)
    return ColorTier::k8;
  return ColorTier::k16;
}

}  // namespace pf
