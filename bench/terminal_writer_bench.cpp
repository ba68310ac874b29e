// Bytes the terminal writer sends for a typical race turn (about 40 cars
// moved, ten lines of text changed) against a full repaint of 80x43, and
// the time it takes to build each frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/terminal_writer.h"

namespace {

constexpr int kRows = 43;

struct Screen {
  std::array<pf::CellWord, pf::kMaxRows * pf::kColumns> video{};
  std::array<pf::RowSpan, pf::kMaxRows> spans{};
  std::array<pf::CellWord, pf::kMaxRows * pf::kColumns> track{};  // the picture under the cars

  void poke(int r, int c, pf::CellWord w) {
    video[(r - 1) * pf::kColumns + (c - 1)] = w;
    pf::TouchSpan(spans[r - 1], c, c);
  }
  void text(int r, int c, const std::string& s, std::uint8_t attr) {
    for (std::size_t i = 0; i < s.size(); ++i)
      poke(r, c + static_cast<int>(i), pf::MakeCell(static_cast<std::uint8_t>(s[i]), attr));
  }
};

// A race-screen-like picture: an oval of three lanes in the infield colour,
// a status panel on the right and a message line at the top.
void drawTrack(Screen& s) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= pf::kColumns; ++c) {
      std::uint8_t attr = c > 56 ? 0x17 : 0x20;  // panel on blue, infield on green
      s.poke(r, c, pf::MakeCell(' ', attr));
    }
  for (int lane = 0; lane < 3; ++lane) {
    for (int k = 0; k < 240; ++k) {
      double a = k * 2 * M_PI / 240;
      int r = 20 + static_cast<int>(std::lround((14 - 2 * lane) * std::sin(a)));
      int c = 28 + static_cast<int>(std::lround((24 - 3 * lane) * std::cos(a)));
      s.poke(r, c, pf::MakeCell(0xB1, 0x78));
    }
  }
  s.text(2, 5, "Green flag! The field takes the start.", 0x6E);
  s.track = s.video;
}

struct Car {
  int step;  // position along the oval, 0-239
  int lane;
  std::uint8_t attr;
};

void carCell(const Car& car, int& r, int& c) {
  double a = car.step * 2 * M_PI / 240;
  r = 20 + static_cast<int>(std::lround((14 - 2 * car.lane) * std::sin(a)));
  c = 28 + static_cast<int>(std::lround((24 - 3 * car.lane) * std::cos(a)));
}

// One race turn: every car is erased and drawn a few cells further on, and
// ten lines of the running-order panel change.
void raceTurn(Screen& s, std::vector<Car>& cars, int turn) {
  for (Car& car : cars) {
    int r, c;
    carCell(car, r, c);
    s.poke(r, c, s.track[(r - 1) * pf::kColumns + (c - 1)]);
    car.step = (car.step + 3 + (turn + car.lane) % 2) % 240;
    carCell(car, r, c);
    s.poke(r, c, pf::MakeCell(0xDB, car.attr));
  }
  for (int line = 0; line < 10; ++line) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%2d  #%-3d  %3d laps %5.1f", line + 1, (turn * 7 + line * 13) % 99,
                  turn / 4 + 1, 180.0 + ((turn + line) % 17));
    s.text(5 + line, 57, buf, 0x1F);
  }
}

std::vector<Car> makeField() {
  std::vector<Car> cars;
  for (int i = 0; i < 40; ++i)
    cars.push_back({i * 6 % 240, i % 3, static_cast<std::uint8_t>(0x70 | (1 + i % 15))});
  return cars;
}

pf::FrameInput input(const Screen& s) {
  pf::FrameInput in;
  in.video = s.video.data();
  in.rows = kRows;
  in.spans = s.spans.data();
  in.cursorVisible = false;
  return in;
}

void BM_RaceTurnUpdate(benchmark::State& state) {
  Screen s;
  drawTrack(s);
  std::vector<Car> cars = makeField();
  pf::TerminalWriter w;
  std::string out;
  pf::BuildFrame(w, input(s), out);
  s.spans.fill({});
  std::int64_t bytes = 0, frames = 0;
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    raceTurn(s, cars, ++turn);
    out.clear();
    state.ResumeTiming();
    pf::BuildFrame(w, input(s), out);
    benchmark::DoNotOptimize(out.data());
    state.PauseTiming();
    s.spans.fill({});
    bytes += static_cast<std::int64_t>(out.size());
    ++frames;
    state.ResumeTiming();
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_RaceTurnUpdate);

void BM_FullRepaint(benchmark::State& state) {
  Screen s;
  drawTrack(s);
  std::vector<Car> cars = makeField();
  raceTurn(s, cars, 1);
  pf::TerminalWriter w;
  std::string out;
  std::int64_t bytes = 0, frames = 0;
  for (auto _ : state) {
    pf::InvalidateWriter(w);
    out.clear();
    pf::BuildFrame(w, input(s), out);
    benchmark::DoNotOptimize(out.data());
    bytes += static_cast<std::int64_t>(out.size());
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_FullRepaint);

}  // namespace
