// The real terminal: raw mode on /dev/tty, the alternate screen, frames from
// the writer, keys from the decoder, and one restore on every way out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/sound_alsa.h"

namespace pf::detail {
namespace {

constexpr std::int64_t kFrameMicros = 16'667;  // at most about 60 frames a second
constexpr std::size_t kTypeAhead = 1024;

// ---- state the signal handlers touch: plain globals, set up in advance.
volatile sig_atomic_t gActive = 0;  // raw mode and alternate screen are on
int gTtyFd = -1;
termios gSaved{};
char gRestore[96];
std::size_t gRestoreLen = 0;
int gRealStderr = -1;  // the real standard error while ours is held back
int gHeldStderr = -1;  // where standard error goes meanwhile
int gPipeRead = -1, gPipeWrite = -1;  // self-pipe for SIGWINCH / SIGCONT

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void writeRaw(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pf{fd, POLLOUT, 0};
        poll(&pf, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing more to do
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe and idempotent: only write, tcflush and tcsetattr.
void restoreTerminal() {
  if (!gActive) return;
  gActive = 0;
  writeRaw(gTtyFd, gRestore, gRestoreLen);
  tcsetattr(gTtyFd, TCSADRAIN, &gSaved);
  tcflush(gTtyFd, TCIFLUSH);  // keys typed meanwhile do not spill into the shell
}

// Puts standard error back and prints what was held. Async-signal-safe.
void releaseStderr() {
  if (gRealStderr < 0) return;
  int held = gHeldStderr;
  dup2(gRealStderr, STDERR_FILENO);
  close(gRealStderr);
  gRealStderr = -1;
  gHeldStderr = -1;
  if (held < 0) return;
  lseek(held, 0, SEEK_SET);
  char buf[1024];
  for (;;) {
    ssize_t n = read(held, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    writeRaw(STDERR_FILENO, buf, static_cast<std::size_t>(n));
  }
  close(held);
}

void onFatalSignal(int sig) {
  restoreTerminal();
  releaseStderr();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with the default action once we return
}

void onStopSignal(int) {
  int savedErrno = errno;
  bool wasActive = gActive;
  restoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &s, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (wasActive && gPipeWrite >= 0) {
    char c = 'C';
    (void)!write(gPipeWrite, &c, 1);
  }
  errno = savedErrno;
}

void onNoticeSignal(int sig) {
  int savedErrno = errno;
  char c = sig == SIGWINCH ? 'W' : 'C';
  if (gPipeWrite >= 0) (void)!write(gPipeWrite, &c, 1);
  errno = savedErrno;
}

// Blocks the signals whose handlers touch the terminal, for normal-path
// restores that must not be interrupted half way.
struct SignalBlock {
  sigset_t old{};
  SignalBlock() {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : kFatalSignals) sigaddset(&s, sig);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_BLOCK, &s, &old);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &old, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;
};

void restoreAll() {
  SignalBlock block;
  restoreTerminal();
  releaseStderr();
}

// ---- the ordinary state of the back end
struct Term {
  bool started = false;
  bool insideRun = false;
  TerminalWriter writer;
  std::string frame;
  std::string input;            // bytes not decoded yet
  std::int64_t inputAt = 0;     // when the last bytes came
  std::deque<int> keys;
  std::int64_t lastPresent = -kFrameMicros;
  bool presentPending = false;
  int rows = 0, cols = 0;       // terminal size
  bool tooSmall = false;
  bool noticeShown = false;
  int requestedRows = 0;        // last resize request sent
};

Term& term() {
  static Term t;
  return t;
}

// Signals that restore the terminal wait until a write is done, so the
// restore never lands in the middle of an escape sequence.
void send(const std::string& s) {
  if (!gActive) return;
  SignalBlock block;
  writeRaw(gTtyFd, s.data(), s.size());
}

void readSize() {
  Term& t = term();
  winsize ws{};
  if (ioctl(gTtyFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    t.rows = ws.ws_row;
    t.cols = ws.ws_col;
  } else {
    t.rows = 24;  // size unknown: assume the classic terminal
    t.cols = 80;
  }
  t.tooSmall = t.cols < kColumns || t.rows < console().rows;
}

// Asks the terminal to grow to 80 x the screen's lines (xterm-class
// terminals and tmux may honour it; others ignore it).
void requestSize() {
  Term& t = term();
  int want = console().rows;
  if (!t.tooSmall || t.requestedRows == want) return;
  t.requestedRows = want;
  send("\x1b[8;" + std::to_string(want) + ";" + std::to_string(kColumns) + "t");
}

void showNotice() {
  Term& t = term();
  std::string s = "\x1b[0m\x1b[2J\x1b[H";
  s += "This program needs a window of at least " + std::to_string(kColumns) + " x " +
       std::to_string(console().rows) + ".\r\n";
  s += "This one is " + std::to_string(t.cols) + " x " + std::to_string(t.rows) + ": please enlarge it.\r\n";
  s += "(Ctrl+C quits.)";
  send(s);
  t.noticeShown = true;
  InvalidateWriter(t.writer);
}

void setUpTerminal() {
  termios raw = gSaved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(gTtyFd, TCSADRAIN, &raw);
  gActive = 1;
  // Alternate screen, no autowrap, cursor hidden until the first frame.
  send("\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J");
  Term& t = term();
  InvalidateWriter(t.writer);
  t.requestedRows = 0;
  t.noticeShown = false;
  readSize();
  requestSize();
}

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

const char* programName() {
  static std::string name = [] {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string("tarvex");
    std::string p(buf, static_cast<std::size_t>(n));
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
  }();
  return name.c_str();
}

bool startTerminal(std::string& why) {
  Term& t = term();
  if (t.started) return true;
  gTtyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (gTtyFd < 0) {
    why = std::string("cannot open the terminal (/dev/tty): ") + std::strerror(errno);
    return false;
  }
  if (tcgetattr(gTtyFd, &gSaved) != 0) {
    why = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    close(gTtyFd);
    gTtyFd = -1;
    return false;
  }
  int p[2];
  if (pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  gPipeRead = p[0];
  gPipeWrite = p[1];

  // Restore: colours, cursor shown in its usual shape, autowrap, main screen.
  static const char kRestore[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h\x1b[?1049l";
  gRestoreLen = sizeof kRestore - 1;
  std::memcpy(gRestore, kRestore, gRestoreLen);

  // Hold standard error back while the screen is ours, when it is the terminal.
  if (isatty(STDERR_FILENO)) {
    int held = memfd_create("tarvex-stderr", MFD_CLOEXEC);
    if (held >= 0) {
      gRealStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
      if (gRealStderr >= 0 && dup2(held, STDERR_FILENO) >= 0) {
        gHeldStderr = held;
      } else {
        close(held);
        if (gRealStderr >= 0) close(gRealStderr);
        gRealStderr = -1;
      }
    }
  }

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onFatalSignal;
  for (int sig : kFatalSignals) {
    // A signal ignored when we started (nohup, a background job) stays ignored.
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN && (sig == SIGINT || sig == SIGHUP || sig == SIGQUIT)) continue;
    sigaction(sig, &sa, nullptr);
  }
  sa.sa_handler = onStopSignal;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = onNoticeSignal;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  sigaction(SIGCONT, &sa, nullptr);
  std::atexit(restoreAll);  // also for a std::exit from anywhere

  gBackend = Backend::Terminal;
  t.started = true;
  t.writer.tier = DetectColorTier();
  t.writer.asciiOnly = !LocaleIsUtf8();
  if (t.writer.asciiOnly) {
    // Held back with the rest of standard error: the user reads it on leaving.
    std::fprintf(stderr,
                 "%s: the locale is not UTF-8, so lines and blocks were drawn in ASCII.\n"
                 "  For the real characters use a UTF-8 locale, e.g.  LANG=C.UTF-8 %s\n",
                 programName(), programName());
  }
  setUpTerminal();
  return true;
}

[[noreturn]] void chainNow(const std::string& program) {
  std::string why;
  std::string path = programPath(program, why);
  soundShutdown();  // sound: the audio device is closed before the next program starts
  restoreAll();
  if (!path.empty()) {
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    execv(path.c_str(), argv);
    why = std::strerror(errno);
  }
  std::fprintf(stderr, "%s: cannot start %s: %s\n", programName(), path.empty() ? program.c_str() : path.c_str(),
               why.c_str());
  std::exit(1);
}

}  // namespace

void termPresent(bool force) {
  Term& t = term();
  if (!gActive) return;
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
  if (t.keys.empty()) return 0;
  int k = t.keys.front();
  t.keys.pop_front();
  return k;
}

int termKeyWait() {
  Term& t = term();
  termPresent(false);
  waitUntil(-1, true);
  int k = t.keys.front();
  t.keys.pop_front();
  return k;
}

int termKeyWaitFor(double seconds) {
  Term& t = term();
  termPresent(false);
  std::int64_t micros = seconds > 0 ? static_cast<std::int64_t>(seconds * 1e6) : 0;
  waitUntil(realMonotonicMicros() + micros, true);
  if (t.keys.empty()) return 0;
  int k = t.keys.front();
  t.keys.pop_front();
  return k;
}

void termKeyFlush() {
  Term& t = term();
  if (gActive) pump(0);
  t.keys.clear();
  // What is left in t.input is a key still arriving (a lone Esc inside its
  // timeout, the first bytes of an arrow's sequence): it was pressed after
  // this flush was asked for, so it stays. Dropping half a sequence would
  // also turn its tail into stray keys.
}

bool termKeyAvailable() {
  if (gActive) pump(0);
  return !term().keys.empty();
}

void termWaitNextTick() {
  termPresent(false);
  std::uint32_t start = realTicks();
  while (realTicks() == start) {
    std::int64_t boundary = realMicrosAtTick(start + 1);
    if (!gActive) {
      std::int64_t d = boundary - realMonotonicMicros();
      if (d > 0) usleep(static_cast<useconds_t>(d));
      continue;
    }
    waitUntil(boundary, false);
  }
}

void termSleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  termPresent(false);
  std::int64_t deadline = realMonotonicMicros() + micros;
  if (!gActive) {
    usleep(static_cast<useconds_t>(micros));
    return;
  }
  waitUntil(deadline, false);
}

void termBeep() {
  if (gActive) send("\a");
}

void termLineModeChanged() {
  Term& t = term();
  if (!gActive) return;
  InvalidateWriter(t.writer);
  t.requestedRows = 0;
  readSize();
  requestSize();
}

void termChainTo(const std::string& program) {
  if (term().insideRun) throw ChainRequest{program};
  chainNow(program);
}

void termExit(int status) {
  if (term().insideRun) throw ProgramExit{status};
  restoreAll();
  std::exit(status);
}

std::string programPath(const std::string& program, std::string& why) {
  // Only a plain name: never a path, so nothing outside our folder can run.
  if (program.empty() || program == "." || program == ".." || program.find('/') != std::string::npos ||
      program.find('\0') != std::string::npos) {
    why = "not a program name";
    return {};
  }
  std::string dir = ExecutableDir();
  if (dir.empty()) {
    why = "the folder of the running program is unknown";
    return {};
  }
  return dir + program;
}

}  // namespace pf::detail

namespace pf {

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string p(buf, static_cast<std::size_t>(n));
  std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return {};
  return p.substr(0, slash + 1);
}

int RunOnTerminal(int (*body)()) {
  using namespace detail;
  std::string why;
  if (!startTerminal(why)) {
    std::fprintf(stderr, "%s: %s\n", programName(), why.c_str());
    return 1;
  }
  Term& t = term();
  t.insideRun = true;
  int status = 0;
  std::string chain;
  bool chaining = false;
  try {
    status = body();
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const ChainRequest& r) {
    chain = r.program;
    chaining = true;
  } catch (const std::exception& e) {
    restoreAll();
    std::fprintf(stderr, "%s: internal error: %s\n", programName(), e.what());
    status = 70;
  }
  t.insideRun = false;
  if (chaining) chainNow(chain);
  restoreAll();
  return status;
}

}  // namespace pf
