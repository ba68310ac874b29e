// A test-only crash trigger, preloaded into a real program (LD_PRELOAD) by
// reliability_signals_test.sh: when the program reads the byte 1Dh (Ctrl+])
// from its terminal, it crashes right there, inside its own read, with a
// genuine fault (TARVEX_TEST_CRASH=segv) or an abort (=abort). The programs
// themselves carry no such trigger.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
using ReadFn = ssize_t (*)(int, void*, size_t);

ReadFn realRead() {
  static ReadFn fn = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  return fn;
}

[[noreturn]] void crashNow() {
  const char* how = std::getenv("TARVEX_TEST_CRASH");
  if (how && std::strcmp(how, "abort") == 0) std::abort();
  volatile int* nowhere = nullptr;
  *nowhere = 1;  // the fault the program's handler must survive
  std::abort();
}
}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t count) {
  const ssize_t n = realRead()(fd, buf, count);
  if (n > 0 && isatty(fd) && std::memchr(buf, 0x1D, static_cast<size_t>(n)) != nullptr) crashNow();
  return n;
}
