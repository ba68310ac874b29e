#include "race/console_bridge.h"

#include <algorithm>

#include "platform/platform.h"

namespace vantro {

namespace {

// xorshift32; the draw keeps the top 24 bits so every value is exact in
// single precision.
std::uint32_t& generatorState() {
  static std::uint32_t state = 0x9E3779B9u;
  return state;
}

std::uint8_t attrOf(int fg, int bg) {
  int attr = (fg & 15) | ((bg & 7) << 4);
  if (fg & 16) attr |= 0x80;
  return static_cast<std::uint8_t>(attr);
}

void putText(int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    pf::PokeCell(row, col + static_cast<int>(k), pf::MakeCell(static_cast<std::uint8_t>(text[k]), attr));
  }
}

}  // namespace

void randomizeSeed(std::uint32_t seed) { generatorState() = seed == 0 ? 0x9E3779B9u : seed; }

void randomizeFromTimer() { randomizeSeed(pf::SeedSource()); }

double nextRandom() {
  std::uint32_t& x = generatorState();
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return static_cast<float>(x >> 8) / 16777216.0f;
}

void delayTicks(int ticks) {
  for (int k = 0; k < ticks; ++k) pf::WaitNextTick();
}

void flushKeys() { pf::KeyFlush(); }

bool fileExists(const std::string& name) {
  if (name.empty()) return false;
  return !pf::ListFiles(name).empty();
}

void verticalMenu(const std::vector<std::string>& items, int height, int& countThenKey,
                  int& selection, int normalAttr, int barAttr, int row, int col) {
  const int n = std::max(1, countThenKey);
  int sel = std::clamp(selection == 0 ? 1 : selection, 1, n);
  int last = std::min(sel + height - 1, n);
  int first = std::max(last - (height - 1), 1);
  for (;;) {
    for (int k = first; k <= last; ++k) {
      const std::size_t i = static_cast<std::size_t>(k - 1);
      if (i < items.size()) {
        putText(row + k - first, col, items[i],
                static_cast<std::uint8_t>(k == sel ? barAttr : normalAttr));
      }
    }
    const int key = pf::KeyWait();
    if (key == pf::key::Down) {
      if (sel < n && ++sel > last) ++first, ++last;
    } else if (key == pf::key::Up) {
      if (sel > 1 && --sel < first) --first, --last;
    } else if (key == pf::key::Home) {
      last -= first - 1;
      first = 1;
      sel = 1;
    } else if (key == pf::key::End) {
      first += n - last;
      last = n;
      sel = n;
    } else if (key == pf::key::PgUp) {
      int w = last - first + 1;
      if (w >= first) w = first - 1;
      sel -= w, first -= w, last -= w;
    } else if (key == pf::key::PgDn) {
      int w = last - first + 1;
      if (last + w > n) w = n - last;
      sel += w, first += w, last += w;
    } else {
      countThenKey = key;
      selection = sel;
      return;
    }
  }
}

std::string lineInputAt(int row, int col, const std::string& prompt, int fg, int bg) {
  const std::uint8_t attr = attrOf(fg, bg);
  putText(row, col, prompt, attr);
  const int start = col + static_cast<int>(prompt.size());
  std::string typed;
  pf::SetCursorVisible(true);
  for (;;) {
    pf::SetCursorPos(row, start + static_cast<int>(typed.size()));
    const int key = pf::KeyWait();
    if (key == pf::key::Enter) break;
    if (key == pf::key::Backspace || key == 127) {
      if (!typed.empty()) {
        typed.pop_back();
        putText(row, start + static_cast<int>(typed.size()), " ", attr);
      }
    } else if (key >= 32 && key <= 255 && start + static_cast<int>(typed.size()) < pf::kColumns) {
      typed += static_cast<char>(key);
      putText(row, start + static_cast<int>(typed.size()) - 1, std::string(1, static_cast<char>(key)), attr);
    }
  }
  pf::SetCursorVisible(false);
  const auto b = typed.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return typed.substr(b, typed.find_last_not_of(' ') - b + 1);
}

void clearScreen(int fg, int bg) {
  const pf::CellWord blank = pf::MakeCell(' ', attrOf(fg, bg));
  for (int r = 1; r <= pf::ScreenRows(); ++r) {
    for (int c = 1; c <= pf::kColumns; ++c) pf::PokeCell(r, c, blank);
  }
}

void saveRect(int top, int left, int bottom, int right, std::uint16_t* out) {
  std::size_t k = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) out[k++] = pf::PeekCell(r, c);
  }
}

}  // namespace vantro
