// The terminal's input and frame pacing: keys read and decoded while the
// program waits, frames presented at most about 60 times a second, and the
// notices of a resize or a return from Ctrl+Z taken between them.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/key_decoder.h"
#include "platform/terminal_state.h"

namespace pf::detail {
namespace {

// The notices the signal handlers left in the self-pipe: a return from a
// stop (set the terminal up again) or a resize.
void handleNotices() {
  char buf[64];
  for (;;) {
    ssize_t n = read(gPipeRead, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      Term& t = term();
      if (buf[i] == 'C') {
        // Back from Ctrl+Z, or from a stop we did not see (whoever had the
        // terminal meanwhile may have changed its modes): set up again.
        if (t.started) setUpTerminal();
      } else {
        int oldRows = t.rows, oldCols = t.cols;
        readSize();
        if (t.rows != oldRows || t.cols != oldCols) InvalidateWriter(t.writer);
      }
      t.presentPending = true;
    }
  }
}

// While the terminal is released (stopped by Ctrl+Z, then continued), only
// the notices are looked at: reading the terminal could stop a program
// continued in the background. Waits at most `timeoutMs` for one (0: just
// look). True when the terminal is taken back.
bool takeBackTerminal(int timeoutMs) {
  if (gActive || gPipeRead < 0) return gActive != 0;
  pollfd p{gPipeRead, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) handleNotices();
  return gActive != 0;
}

// Sleeps until `deadline` while the terminal is released, waking for the
// notice of a return from Ctrl+Z. True when the terminal was taken back
// before the deadline.
bool sleepReleased(std::int64_t deadline) {
  for (;;) {
    const std::int64_t left = deadline - realMonotonicMicros();
    if (left <= 0) return false;
    const int ms = static_cast<int>(std::min<std::int64_t>((left + 999) / 1000, 1000));
    if (takeBackTerminal(ms)) return true;
  }
}

void queueKey(int code) {
  Term& t = term();
  if (code != 0 && t.keys.size() < kTypeAhead) t.keys.push_back(code);
}

void decodeInput() {
  Term& t = term();
  while (!t.input.empty()) {
    bool final = realMonotonicMicros() - t.inputAt >= kEscTimeoutMs * 1000;
    DecodedKey d = DecodeKey(t.input, final);
    if (d.consumed == 0) break;
    t.input.erase(0, d.consumed);
    queueKey(d.code);
  }
}

[[noreturn]] void terminalLost() {
  gActive = 0;  // nothing to restore on a terminal that is gone
  termExit(1);
}

// Waits at most `timeout` microseconds (-1: no limit) for input or a notice.
void pump(std::int64_t timeout) {
  pollfd fds[2] = {{gTtyFd, POLLIN, 0}, {gPipeRead, POLLIN, 0}};
  timespec ts{};
  if (timeout > 0) {
    ts.tv_sec = static_cast<time_t>(timeout / 1'000'000);
    ts.tv_nsec = static_cast<long>((timeout % 1'000'000) * 1000);
  }
  int r = ppoll(fds, 2, timeout < 0 ? nullptr : &ts, nullptr);
  if (r > 0) {
    if (fds[1].revents & POLLIN) handleNotices();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      ssize_t n = read(gTtyFd, buf, sizeof buf);
      if (n > 0) {
        Term& t = term();
        t.input.append(buf, static_cast<std::size_t>(n));
        t.inputAt = realMonotonicMicros();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminalLost();
      }
    }
  }
  decodeInput();
}

void presentNow();

// Presents when a capped frame is due. Returns the microseconds until one is.
std::int64_t presentIfDue() {
  Term& t = term();
  if (!t.presentPending) return -1;
  std::int64_t wait = t.lastPresent + kFrameMicros - realMonotonicMicros();
  if (wait <= 0) {
    presentNow();
    return -1;
  }
  return wait;
}

std::int64_t minTimeout(std::int64_t a, std::int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

// Waits until `deadline` (monotonic; -1: none), or until a key is queued
// when `forKey`. Frames due meanwhile are presented; input is read all along.
void waitUntil(std::int64_t deadline, bool forKey) {
  Term& t = term();
  for (;;) {
    std::int64_t frameWait = presentIfDue();
    if (forKey && !t.keys.empty()) return;
    std::int64_t now = realMonotonicMicros();
    if (deadline >= 0 && now >= deadline) return;
    std::int64_t timeout = deadline < 0 ? -1 : deadline - now;
    timeout = minTimeout(timeout, frameWait);
    if (!t.input.empty()) {
      std::int64_t esc = t.inputAt + kEscTimeoutMs * 1000 - now;
      timeout = minTimeout(timeout, esc < 0 ? 0 : esc);
    }
    pump(timeout);
  }
}

// While the window is too small: keep the notice up, swallow keys, wait.
void waitForRoom() {
  Term& t = term();
  int noticeRows = -1, noticeCols = -1;
  while (t.tooSmall && gActive) {
    if (!t.noticeShown || t.rows != noticeRows || t.cols != noticeCols) {
      showNotice();
      noticeRows = t.rows;
      noticeCols = t.cols;
    }
    requestSize();
    t.keys.clear();
    pump(-1);
  }
  t.noticeShown = false;
}

void presentNow() {
  Term& t = term();
  if (!gActive) return;
  if (t.tooSmall) waitForRoom();
  Console& c = console();
  if (c.layoutChanged) {
    InvalidateWriter(t.writer);
    c.layoutChanged = false;
  }
  t.frame.clear();
  FrameInput in;
  in.video = c.video.data();
  in.rows = c.rows;
  in.spans = c.spans.data();
  in.cursorRow = c.cursorRow;
  in.cursorCol = c.cursorCol;
  in.cursorVisible = cursorShown(c);
  in.cursorBlock = cursorIsBlock(c);
  BuildFrame(t.writer, in, t.frame);
  c.spans.fill(RowSpan{});
  send(t.frame);
  t.lastPresent = realMonotonicMicros();
  t.presentPending = false;
}

// The next key typed, or 0 when none is waiting.
int popKey(Term& t) {
  if (t.keys.empty()) return 0;
  const int k = t.keys.front();
  t.keys.pop_front();
  return k;
}

}  // namespace

void termPresent(bool force) {
  Term& t = term();
  if (!gActive && !takeBackTerminal(0)) return;
  if (!force && realMonotonicMicros() - t.lastPresent < kFrameMicros) {
    t.presentPending = true;
    return;
  }
  presentNow();
}

int termKeyPoll() {
  Term& t = term();
  termPresent(false);
  pump(0);
  presentIfDue();
  return popKey(t);
}

int termKeyPeek() {
  Term& t = term();
  termPresent(false);
  pump(0);
  presentIfDue();
  return t.keys.empty() ? 0 : t.keys.front();
}

int termKeyWait() {
  Term& t = term();
  termPresent(false);
  waitUntil(-1, true);
  return popKey(t);
}

int termKeyWaitFor(double seconds) {
  Term& t = term();
  termPresent(false);
  std::int64_t micros = seconds > 0 ? static_cast<std::int64_t>(seconds * 1e6) : 0;
  waitUntil(realMonotonicMicros() + micros, true);
  return popKey(t);
}

void termKeyFlush() {
  Term& t = term();
  if (gActive || takeBackTerminal(0)) pump(0);
  t.keys.clear();
  // What is left in t.input is a key still arriving (a lone Esc inside its
  // timeout, the first bytes of an arrow's sequence): it was pressed after
  // this flush was asked for, so it stays. Dropping half a sequence would
  // also turn its tail into stray keys.
}

void termKeyFlushRepeats(int keyCode) {
  Term& t = term();
  if (gActive || takeBackTerminal(0)) pump(0);
  if (keyCode == 0) return;
  while (!t.keys.empty() && t.keys.front() == keyCode) t.keys.pop_front();
}

bool termKeyAvailable() {
  if (gActive || takeBackTerminal(0)) pump(0);
  return !term().keys.empty();
}

void termWaitNextTick() {
  termPresent(false);
  std::uint32_t start = realTicks();
  while (realTicks() == start) {
    std::int64_t boundary = realMicrosAtTick(start + 1);
    if (!gActive && !sleepReleased(boundary)) continue;
    waitUntil(boundary, false);
  }
}

void termSleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  termPresent(false);
  std::int64_t deadline = realMonotonicMicros() + micros;
  if (!gActive && !sleepReleased(deadline)) return;
  waitUntil(deadline, false);
}

}  // namespace pf::detail
