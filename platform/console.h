// Internal to the platform layer: the state both back ends share (video
// memory, touched spans, cursor) and the hooks of each back end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/music.h"
#include "platform/platform.h"
#include "platform/sound_synth.h"
#include "platform/terminal_writer.h"

namespace pf::detail {

struct Console {
  std::array<CellWord, kMaxRows * kColumns> video{};
  std::array<RowSpan, kMaxRows> spans{};
  int rows = 25;
  bool layoutChanged = true;  // line mode changed: repaint everything
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
  int cursorStart = 6;
  int cursorEnd = 7;
  MusicState music;
  SpeakerClock speaker;  // when the sounds asked for so far end (both back ends)
  std::uint32_t seedCalls = 0;
};

Console& console();
void resetConsole();  // 25 lines of 07h blanks, cursor home

enum class Backend { Headless, Terminal };
extern Backend gBackend;

inline bool headlessMode() { return gBackend == Backend::Headless; }

// An insert-mode (tall) cursor, by its scan lines.
inline bool cursorIsBlock(const Console& c) { return c.cursorEnd - c.cursorStart >= 3; }
// Scan-line start with bit 5 set hides the cursor on the PC.
inline bool cursorShown(const Console& c) { return c.cursorVisible && (c.cursorStart & 0x20) == 0; }

// SeedSource for both back ends: TARVEX_SEED as a deterministic sequence,
// else `clockSeed`.
std::uint32_t seedFrom(std::uint32_t clockSeed);

// ---- headless back end (headless.cpp)
void hlPresent();
int hlKeyPoll();
int hlKeyWait();
int hlKeyWaitFor(double seconds);
void hlKeyFlush();
bool hlKeyAvailable();
std::uint32_t hlTicks();
void hlWaitNextTick();
std::int64_t hlMonotonicMicros();
void hlSleepMicros(std::int64_t micros);
double hlSecondsSinceMidnight();
Date hlToday();
void hlBeep();
void hlTone(double hz, double ticks);
void hlPlayTune(std::string_view macro);
bool hlPrinterReady();
bool hlPrinterSend(std::string_view bytes, bool raw);
[[noreturn]] void hlChainTo(const std::string& program);

// ---- terminal back end (terminal.cpp)
void termPresent(bool force);
int termKeyPoll();
int termKeyWait();
int termKeyWaitFor(double seconds);
void termKeyFlush();
bool termKeyAvailable();
void termWaitNextTick();
void termSleepMicros(std::int64_t micros);
void termBeep();
void termLineModeChanged();
[[noreturn]] void termChainTo(const std::string& program);
[[noreturn]] void termExit(int status);

// ---- real clock and devices (realtime.cpp, printer.cpp, chain.cpp)
std::int64_t realMonotonicMicros();
double realSecondsSinceMidnight();
Date realToday();
std::uint32_t realTicks();
std::int64_t realMicrosAtTick(std::uint32_t tick);
bool realPrinterReady();
bool realPrinterSend(std::string_view bytes, bool raw);
// Full path of a program beside the running executable; empty (and `why`
// set) when the name is not a plain program name or the folder is unknown.
std::string programPath(const std::string& program, std::string& why);

}  // namespace pf::detail
