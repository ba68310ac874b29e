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
// Draws still scripted: the one test on the way to the generator (rnd runs
// some twenty times per car and turn; the deque's thread-local wrapper is
// dearer than this plain thread-local count).
thread_local std::size_t scriptedLeft = 0;
}  // namespace

double rnd() {
  if (scriptedLeft == 0) return Rnd();
  auto& draws = scripted();
  const double v = draws.front();
  draws.pop_front();
  --scriptedLeft;
  return v;
}

int rndInt(int n) {
  const float product = rndSingle() * static_cast<float>(n);
  return static_cast<int>(std::floor(product));
}

void scriptRandomDraws(const std::vector<double>& draws) {
  scripted().assign(draws.begin(), draws.end());
  scriptedLeft = draws.size();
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
