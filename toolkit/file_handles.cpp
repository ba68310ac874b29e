#include "toolkit/file_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/platform.h"
#include "toolkit/error_state.h"
#include "toolkit/files_internal.h"

namespace {

// Our handles: index = handle, value = the system descriptor (-1 = free).
// 0-4 stand for the standard devices and are never handed out.
constexpr int kFirstHandle = 5;
constexpr int kMaxHandles = 255;
thread_local std::vector<int> handleTable;

int Descriptor(int handle) {
  if (handle < kFirstHandle || handle >= static_cast<int>(handleTable.size())) return -1;
  return handleTable[static_cast<std::size_t>(handle)];
}

int NewHandle(int fd) {
  if (handleTable.size() < kFirstHandle) handleTable.assign(kFirstHandle, -1);
  for (std::size_t h = kFirstHandle; h < handleTable.size(); ++h)
    if (handleTable[h] < 0) {
      handleTable[h] = fd;
      return static_cast<int>(h);
    }
  if (handleTable.size() >= kMaxHandles) return -1;
  handleTable.push_back(fd);
  return static_cast<int>(handleTable.size() - 1);
}

void SetFromErrno(int e) { SetErrorCode(ErrorCodeFromErrno(e)); }

// Refusals of an open: a missing folder part is "path not found".
void SetOpenError(const std::string& path, int e) {
  if (e == ENOENT) {
    auto slash = path.find_last_of('/');
    struct stat st {};
    if (slash != std::string::npos && slash != 0 &&
        ::stat(path.substr(0, slash).c_str(), &st) != 0) {
      SetErrorCode(errcode::kPathNotFound);
      return;
    }
  }
  SetFromErrno(e);
}

// Reads up to `count` bytes, retrying interrupted and partial reads; -1 with
// errno on a read error.
long ReadFully(int fd, void* dest, std::size_t count) {
  auto* p = static_cast<char*>(dest);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

// The shared body of the block reads: count checked against the room.
bool ReadBytes(int handle, std::span<std::byte> dest, std::int32_t count) {
  ClearErrorCode();
  if (count <= 0 || static_cast<std::size_t>(count) > dest.size()) {
    SetErrorCode(errcode::kBufferTooSmall);
    return false;
  }
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return false;
  }
  long n = ReadFully(fd, dest.data(), static_cast<std::size_t>(count));
  if (n < 0) {
    SetFromErrno(errno);
    return false;
  }
  if (n < count) SetErrorCode(errcode::kInputPastEnd);
  return true;
}

void BytesToWords(const std::vector<unsigned char>& bytes, std::size_t n,
                  std::span<std::uint16_t> words) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint16_t& w = words[i / 2];
    if (i % 2 == 0)
      w = static_cast<std::uint16_t>((w & 0xFF00) | bytes[i]);
    else
      w = static_cast<std::uint16_t>((w & 0x00FF) | (bytes[i] << 8));
  }
}

}  // namespace

void FileOpen(const std::string& name, int& handle) {
  ClearErrorCode();
  handle = -1;
  if (!tkfiles::CheckName(name)) return;
  const std::string path = tkfiles::Resolve(name);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    // The open asks for write access: a read-only file or a directory is
    // refused, whoever runs us (root ignores the permission bits).
    if (S_ISDIR(st.st_mode) || pf::IsReadOnly(path)) {
      SetErrorCode(errcode::kAccessDenied);
      return;
    }
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetOpenError(path, errno);
    return;
  }
  int h = NewHandle(fd);
  if (h < 0) {
    ::close(fd);
    SetErrorCode(errcode::kTooManyHandles);
    return;
  }
  handle = h;
}

void FileClose(int handle) {
  ClearErrorCode();
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return;
  }
  handleTable[static_cast<std::size_t>(handle)] = -1;
  if (::close(fd) != 0 && errno != EINTR) SetFromErrno(errno);
}

void FileSeek(int handle, std::int32_t position) {
  ClearErrorCode();
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return;
  }
  if (position < 0 || ::lseek(fd, position, SEEK_SET) < 0) SetErrorCode(errcode::kDeviceIoError);
}

void FileReadStr(int handle, std::string& text) {
  ReadBytes(handle, std::as_writable_bytes(std::span<char>(text.data(), text.size())),
            static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)));
}

void FileReadNear(int handle, std::span<std::byte> storage, std::int32_t count) {
  ReadBytes(handle, storage, count);
}

void FileReadFar(int handle, std::span<std::byte> block, std::int32_t count) {
  ReadBytes(handle, block, count);
}

void FileReadFar(int handle, std::span<std::uint16_t> block, std::int32_t count) {
  ClearErrorCode();
  if (count <= 0 || static_cast<std::size_t>(count) > block.size() * 2) {
    SetErrorCode(errcode::kBufferTooSmall);
    return;
  }
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
  long n = ReadFully(fd, bytes.data(), bytes.size());
  if (n < 0) {
    SetFromErrno(errno);
    return;
  }
  BytesToWords(bytes, static_cast<std::size_t>(n), block);
  if (n < count) SetErrorCode(errcode::kInputPastEnd);
}

std::int32_t FileSize(const std::string& name) {
  ClearErrorCode();
  if (!tkfiles::CheckName(name) || !tkfiles::CheckFolder(name)) return -1;
  for (const pf::DirEntry& e : pf::ListFiles(name)) {
    if (e.directory) continue;
    return static_cast<std::int32_t>(std::min<std::int64_t>(e.size, INT32_MAX));
  }
  SetErrorCode(errcode::kFileNotFound);
  return -1;
}

void LoadFile(const std::string& name, std::span<std::uint16_t> block) {
  ClearErrorCode();
  if (!tkfiles::CheckName(name)) return;
  const std::string path = tkfiles::Resolve(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SetOpenError(path, errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetErrorCode(errcode::kAccessDenied);
    return;
  }
  if (::lseek(fd, 7, SEEK_SET) < 0) {
    SetErrorCode(errcode::kDeviceIoError);
    ::close(fd);
    return;
  }
  std::size_t want = std::min<std::size_t>(65535, block.size() * 2);
  std::vector<unsigned char> bytes(want);
  long n = want > 0 ? ReadFully(fd, bytes.data(), want) : 0;
  if (n < 0) {
    SetFromErrno(errno);
    ::close(fd);
    return;
  }
  BytesToWords(bytes, static_cast<std::size_t>(n), block);
  if (::close(fd) != 0 && errno != EINTR) SetFromErrno(errno);
}

bool FileEof(int handle) {
  ClearErrorCode();
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return true;
  }
  char b;
  long n = ReadFully(fd, &b, 1);
  if (n < 0) {
    SetFromErrno(errno);
    return true;
  }
  if (n == 0) return true;
  ::lseek(fd, -1, SEEK_CUR);
  return false;
}

std::int32_t FileLength(int handle) {
  ClearErrorCode();
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return -1;
  }
  off_t here = ::lseek(fd, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
  if (here < 0 || end < 0 || ::lseek(fd, here, SEEK_SET) < 0) {
    SetErrorCode(errcode::kDeviceIoError);
    return -1;
  }
  return static_cast<std::int32_t>(std::min<off_t>(end, INT32_MAX));
}

std::string FileReadLine(int handle, std::string& buffer) {
  ClearErrorCode();
  const std::size_t n = buffer.size();
  if (n == 0) {
    SetErrorCode(errcode::kBufferTooSmall);
    return {};
  }
  int fd = Descriptor(handle);
  if (fd < 0) {
    SetErrorCode(errcode::kBadFileNumber);
    return {};
  }
  long got = ReadFully(fd, buffer.data(), n);
  if (got < 0) {
    SetFromErrno(errno);
    return {};
  }
  if (got == 0) {
    SetErrorCode(errcode::kInputPastEnd);
    return {};
  }
  std::string_view read(buffer.data(), static_cast<std::size_t>(got));
  std::size_t cr = read.find('\r');
  std::string line;
  if (cr != std::string_view::npos) {
    line.assign(read.substr(0, cr));
    // The next read starts two bytes after the CR: the LF is skipped unseen.
    ::lseek(fd, static_cast<off_t>(cr) + 2 - got, SEEK_CUR);
  } else {
    line.assign(read);
    if (static_cast<std::size_t>(got) == n) SetErrorCode(errcode::kBufferTooSmall);
  }
  if (!line.empty() && line.back() == '\x1A') line.pop_back();
  return line;
}
