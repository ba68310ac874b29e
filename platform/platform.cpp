// The pf:: entry points: video memory and cursor are shared by both back
// ends; everything that waits or reaches a device goes to the active one.
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/sound_alsa.h"

namespace pf {
namespace detail {

Backend gBackend = Backend::Headless;

Console& console() {
  static Console c = [] {
    Console x;
    x.video.fill(MakeCell(' ', 0x07));
    return x;
  }();
  return c;
}

void resetConsole() {
  Console& c = console();
  c = Console{};
  c.video.fill(MakeCell(' ', 0x07));
}

namespace {

// splitmix64: a good spread of successive seeds from one setting.
std::uint64_t mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint32_t seedFrom(std::uint32_t clockSeed) {
  Console& c = console();
  const char* env = std::getenv("TARVEX_SEED");
  if (env == nullptr || *env == '\0') {
    ++c.seedCalls;
    return clockSeed;
  }
  char* end = nullptr;
  unsigned long long v = std::strtoull(env, &end, 0);
  if (end == env) {
    // Not a number: still reproducible, from the text.
    v = 1469598103934665603ULL;
    for (const char* p = env; *p; ++p) v = (v ^ static_cast<unsigned char>(*p)) * 1099511628211ULL;
  }
  std::uint32_t seed = static_cast<std::uint32_t>(v);
  std::uint32_t k = c.seedCalls++;
  if (k == 0) return seed;
  // Later calls give distinct values derived from the seed, so a program
  // that reseeds does not replay the same stream.
  std::uint32_t s = static_cast<std::uint32_t>(mix((static_cast<std::uint64_t>(seed) << 32) | k));
  return s == seed ? s ^ 0x5A5A5A5Au : s;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------- video
int ScreenRows() { return console().rows; }

void SetScreenRows(int rows) {
  if (rows != 25 && rows != 43 && rows != 50) return;
  Console& c = console();
  c.rows = rows;
  c.video.fill(MakeCell(' ', 0x07));
  c.spans.fill(RowSpan{});
  c.layoutChanged = true;
  c.cursorRow = 1;
  c.cursorCol = 1;
  if (!headlessMode()) termLineModeChanged();
}

CellWord PeekCell(int row, int col) {
  const Console& c = console();
  if (row < 1 || row > c.rows || col < 1 || col > kColumns) return 0;
  return c.video[(row - 1) * kColumns + (col - 1)];
}

void PokeCell(int row, int col, CellWord w) {
  Console& c = console();
  if (row < 1 || row > c.rows || col < 1 || col > kColumns) return;
  c.video[(row - 1) * kColumns + (col - 1)] = w;
  TouchSpan(c.spans[row - 1], col, col);
}

CellWord* VideoMemory() { return console().video.data(); }

void TouchCells(int row, int col1, int col2) {
  Console& c = console();
  if (row < 1 || row > kMaxRows) return;
  TouchSpan(c.spans[row - 1], col1, col2);
}

void TouchAll() {
  Console& c = console();
  for (RowSpan& s : c.spans) s = RowSpan{1, kColumns};
}

void SetCursorPos(int row, int col) {
  Console& c = console();
  c.cursorRow = row;
  c.cursorCol = col;
}
int CursorRow() { return console().cursorRow; }
int CursorCol() { return console().cursorCol; }
void SetCursorVisible(bool visible) { console().cursorVisible = visible; }
bool CursorVisible() { return console().cursorVisible; }
void SetCursorShape(int startLine, int endLine) {
  Console& c = console();
  c.cursorStart = startLine;
  c.cursorEnd = endLine;
}
void GetCursorShape(int& startLine, int& endLine) {
  startLine = console().cursorStart;
  endLine = console().cursorEnd;
}

void Present() {
  if (headlessMode()) hlPresent();
  else termPresent(true);
}

// ------------------------------------------------------------- keyboard
int KeyPoll() { return headlessMode() ? hlKeyPoll() : termKeyPoll(); }
int KeyWait() { return headlessMode() ? hlKeyWait() : termKeyWait(); }
int KeyWaitFor(double seconds) { return headlessMode() ? hlKeyWaitFor(seconds) : termKeyWaitFor(seconds); }
void KeyFlush() {
  if (headlessMode()) hlKeyFlush();
  else termKeyFlush();
}
bool KeyAvailable() { return headlessMode() ? hlKeyAvailable() : termKeyAvailable(); }

// ---------------------------------------------------------------- timer
std::uint32_t Ticks() { return headlessMode() ? hlTicks() : realTicks(); }
void WaitNextTick() {
  if (headlessMode()) hlWaitNextTick();
  else termWaitNextTick();
}
std::int64_t MonotonicMicros() { return headlessMode() ? hlMonotonicMicros() : realMonotonicMicros(); }
void SleepMicros(std::int64_t micros) {
  if (headlessMode()) hlSleepMicros(micros);
  else termSleepMicros(micros);
}
double SecondsSinceMidnight() { return headlessMode() ? hlSecondsSinceMidnight() : realSecondsSinceMidnight(); }
Date Today() { return headlessMode() ? hlToday() : realToday(); }

std::uint32_t SeedSource() {
  if (headlessMode()) return seedFrom(static_cast<std::uint32_t>(hlSecondsSinceMidnight() * 1000.0));
  // The clock to the microsecond, so two runs a moment apart differ.
  auto micros = static_cast<std::uint64_t>(realSecondsSinceMidnight() * 1e6) ^
                static_cast<std::uint64_t>(realMonotonicMicros());
  return seedFrom(static_cast<std::uint32_t>(micros ^ (micros >> 32)));
}

// -------------------------------------------------------------- speaker
void Beep() {
  if (headlessMode()) hlBeep();
  else termBeep();
}

void Tone(double frequencyHz, double ticks) {
  if (headlessMode()) {
    hlTone(frequencyHz, ticks);
    return;
  }
  // ---- sound: the tone goes to the audio device (when there is one) and
  // the wait is the same either way.
  std::int64_t micros = TicksToMicros(ticks);
  if (micros <= 0) return;
  std::int64_t start = ScheduleSound(console().speaker, realMonotonicMicros(), micros);
  std::vector<SpeakerEvent> events;
  ToneEvents(frequencyHz, start, micros, events);
  soundPlay(events);
  termSleepMicros(start + micros - realMonotonicMicros());
  // ---- end of sound
}

void PlayTune(std::string_view musicMacro) {
  if (headlessMode()) {
    hlPlayTune(musicMacro);
    return;
  }
  // ---- sound: as Tone; a background tune (MB) lets the program go on at once.
  MusicState& st = console().music;
  std::vector<MusicNote> notes = ParseMusic(musicMacro, st);
  std::int64_t micros = std::llround(MusicSeconds(notes) * 1e6);
  if (micros <= 0) return;
  std::int64_t start = ScheduleSound(console().speaker, realMonotonicMicros(), micros);
  std::vector<SpeakerEvent> events;
  std::int64_t end = TuneEvents(notes, start, events);
  soundPlay(events);
  if (!st.background) termSleepMicros(end - realMonotonicMicros());
  // ---- end of sound
}

// -------------------------------------------------------------- printer
bool PrinterReady() { return headlessMode() ? hlPrinterReady() : realPrinterReady(); }
bool PrinterSend(std::string_view bytes, bool raw) {
  return headlessMode() ? hlPrinterSend(bytes, raw) : realPrinterSend(bytes, raw);
}

// ------------------------------------------------------------ chaining
void ChainTo(const std::string& programName) {
  if (headlessMode()) hlChainTo(programName);
  termChainTo(programName);
}

void ExitProgram(int status) {
  if (headlessMode()) throw ProgramExit{status};
  termExit(status);
}

}  // namespace pf
