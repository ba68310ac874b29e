#include "tools/sim/sim_batch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sched.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

namespace {

// A frame on a worker's pipe: one tag byte ('R' a result, 'E' an error
// text), four length bytes (little end first), the payload.
constexpr char kResultTag = 'R';
constexpr char kErrorTag = 'E';
constexpr std::uint32_t kMaxFrame = 16u << 20;

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// False at the end of the pipe or on an error before `size` bytes came.
bool readAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeFrame(int fd, char tag, const std::string& payload) {
  std::string frame(5, '\0');
  frame[0] = tag;
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int k = 0; k < 4; ++k) frame[static_cast<std::size_t>(1 + k)] = static_cast<char>((size >> (8 * k)) & 0xFF);
  frame += payload;
  return writeAll(fd, frame.data(), frame.size());
}

bool readFrame(int fd, char& tag, std::string& payload) {
  unsigned char header[5];
  if (!readAll(fd, reinterpret_cast<char*>(header), sizeof header)) return false;
  tag = static_cast<char>(header[0]);
  std::uint32_t size = 0;
  for (int k = 0; k < 4; ++k) size |= static_cast<std::uint32_t>(header[1 + k]) << (8 * k);
  if (size > kMaxFrame) return false;
  payload.resize(size);
  return size == 0 || readAll(fd, payload.data(), size);
}

[[noreturn]] void workerMain(const SimOptions& options, std::uint32_t baseSeed, int jobs, int first, int fd) {
  for (std::uint64_t i = static_cast<std::uint64_t>(first); i < options.races; i += static_cast<std::uint64_t>(jobs)) {
    RaceResult result;
    std::string error;
    if (!runOneRace(options, raceSeed(baseSeed, i), result, error)) {
      writeFrame(fd, kErrorTag, error);
      ::_exit(1);
    }
    if (!writeFrame(fd, kResultTag, encodeRace(result))) ::_exit(1);
  }
  ::_exit(0);
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
};

// Ends the workers that are still running and collects them all. True when
// every worker exited with status 0.
bool reapWorkers(std::vector<Worker>& workers, bool stopThem) {
  bool allOk = true;
  for (Worker& w : workers) {
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
    if (w.pid > 0 && stopThem) ::kill(w.pid, SIGTERM);
  }
  for (Worker& w : workers) {
    if (w.pid <= 0) continue;
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) allOk = false;
    w.pid = -1;
  }
  return allOk;
}

bool runInProcess(const SimOptions& options, std::uint32_t baseSeed, const RaceSink& sink, std::string& error) {
  for (std::uint64_t i = 0; i < options.races; ++i) {
    RaceResult result;
    if (!runOneRace(options, raceSeed(baseSeed, i), result, error)) return false;
    sink(i, result);
  }
  return true;
}

}  // namespace

int coreCount() {
  // The cores this process may run on (taskset, container limits), else all
  // that are online.
  cpu_set_t set;
  CPU_ZERO(&set);
  long n = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  if (n < 1) n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n < 1 ? 1 : static_cast<int>(std::min<long>(n, 1024));
}

bool runBatch(const SimOptions& options, std::uint32_t baseSeed, int jobs, const RaceSink& sink,
              std::string& error) {
  const std::uint64_t wanted = std::max(1, jobs);
  const int workerCount = static_cast<int>(std::min<std::uint64_t>(wanted, options.races));
  if (workerCount <= 1) return runInProcess(options, baseSeed, sink, error);

  // Whatever the parent has buffered must not be written again by a worker.
  std::fflush(nullptr);
  std::vector<Worker> workers(static_cast<std::size_t>(workerCount));
  for (int j = 0; j < workerCount; ++j) {
    int fds[2];
    if (::pipe(fds) != 0) {
      error = std::string("cannot start the workers: ") + std::strerror(errno);
      reapWorkers(workers, true);
      return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
      error = std::string("cannot start the workers: ") + std::strerror(errno);
      ::close(fds[0]);
      ::close(fds[1]);
      reapWorkers(workers, true);
      return false;
    }
    if (pid == 0) {
      ::close(fds[0]);
      for (int k = 0; k < j; ++k) ::close(workers[static_cast<std::size_t>(k)].fd);
      workerMain(options, baseSeed, workerCount, j, fds[1]);
    }
    ::close(fds[1]);
    workers[static_cast<std::size_t>(j)] = Worker{pid, fds[0]};
  }

  std::string payload;
  for (std::uint64_t i = 0; i < options.races; ++i) {
    Worker& w = workers[static_cast<std::size_t>(i % static_cast<std::uint64_t>(workerCount))];
    char tag = 0;
    RaceResult result;
    if (!readFrame(w.fd, tag, payload) || tag != kResultTag || !decodeRace(payload, result)) {
      error = tag == kErrorTag ? payload : "race " + std::to_string(i + 1) + ": a worker process failed";
      reapWorkers(workers, true);
      return false;
    }
    sink(i, result);
  }
  if (!reapWorkers(workers, false)) {
    error = "a worker process failed";
    return false;
  }
  return true;
}

}  // namespace sim
