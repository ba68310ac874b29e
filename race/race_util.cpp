#include "race/race_util.h"

#include <cctype>
#include <cstdlib>
#include <deque>

#include <cmath>
#include <cstdio>

#include "race/console_bridge.h"

namespace vantro {

namespace {
std::deque<double>& scripted() {
  static std::deque<double> draws;
  return draws;
}
}  // namespace

double rnd() {
  auto& draws = scripted();
  if (!draws.empty()) {
    const double v = draws.front();
    draws.pop_front();
    return v;
  }
  return nextRandom();
}

void scriptRandomDraws(const std::vector<double>& draws) {
  scripted().assign(draws.begin(), draws.end());
}

double basicVal(const std::string& text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ') ++k;
  std::string number;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) number += text[k++];
  bool point = false;
  for (; k < text.size(); ++k) {
    const char ch = text[k];
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      number += ch;
    } else if (ch == '.' && !point) {
      point = true;
      number += ch;
    } else {
      break;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

namespace {

// A number in a field of `width` with `decimals` places; too wide a number
// is written whole with "%" in front.
std::string usingNumber(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  std::string text = buffer;
  if (static_cast<int>(text.size()) > width) text = "%" + text;
  return text;
}

}  // namespace

std::string fmtUsing(const std::string& pattern, const std::vector<UsingItem>& items) {
  std::string out;
  std::size_t next = 0;
  bool anyField = false;
  for (;;) {
    std::size_t pos = 0;
    while (pos < pattern.size()) {
      const char ch = pattern[pos];
      const bool numberField =
          ch == '#' || (ch == '.' && pos + 1 < pattern.size() && pattern[pos + 1] == '#');
      if (ch == '_' && pos + 1 < pattern.size()) {
        out += pattern[pos + 1];
        pos += 2;
      } else if (ch == '&' || numberField) {
        anyField = true;
        if (next >= items.size()) return out;  // literals after the last item are in
        const UsingItem& item = items[next++];
        if (ch == '&') {
          if (const auto* text = std::get_if<std::string>(&item)) out += *text;
          ++pos;
        } else {
          const std::size_t begin = pos;
          int decimals = -1;
          while (pos < pattern.size() &&
                 (pattern[pos] == '#' || (pattern[pos] == '.' && decimals < 0))) {
            if (pattern[pos] == '.') {
              decimals = 0;
            } else if (decimals >= 0) {
              ++decimals;
            }
            ++pos;
          }
          const double* number = std::get_if<double>(&item);
          out += usingNumber(number ? *number : 0.0, static_cast<int>(pos - begin),
                             decimals < 0 ? 0 : decimals);
        }
      } else {
        out += ch;
        ++pos;
      }
    }
    if (!anyField || next >= items.size()) return out;
  }
}

}  // namespace vantro
