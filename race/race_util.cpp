#include "race/race_util.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "toolkit/random.h"

namespace vantro {

namespace {
std::deque<double>& scripted() {
  thread_local std::deque<double> draws;
  return draws;
}
}  // namespace

// rnd's slow path; scriptedLeft (a plain thread-local count, the one test on
// the way to the generator) says when the deque has draws.
double draw_detail::nextScriptedDraw() {
  auto& draws = scripted();
  const double v = draws.front();
  draws.pop_front();
  --scriptedLeft;
  return v;
}

void scriptRandomDraws(const std::vector<double>& draws) {
  scripted().assign(draws.begin(), draws.end());
  draw_detail::scriptedLeft = draws.size();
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

}  // namespace vantro
