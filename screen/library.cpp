// Library file reading: sizing, loading, the directory lookup, and the two
// readers that take one screen straight from a file.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "screen/image_codec.h"
#include "screen/screen_internal.h"
#include "screen/scrndisp.h"

#ifndef TARVEX_DATADIR
#define TARVEX_DATADIR ""
#endif

namespace {

constexpr int kMaxScreenFileWords = 4808;

void AddDefaultExtension(std::string& name, const char* ext) {
  if (name.find('.') == std::string::npos) name += ext;
}

// The file as the PC would open it: an existing name that differs only in
// case is found too.
std::string OnDisk(const std::string& name) { return pf::ResolveName(name); }

bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(OnDisk(name), ec);
}

std::int64_t SizeOf(const std::string& name) {
  std::error_code ec;
  auto size = std::filesystem::file_size(OnDisk(name), ec);
  return ec ? -1 : static_cast<std::int64_t>(size);
}

// Up to `count` bytes from `offset`; fewer when the file is shorter.
std::vector<std::uint8_t> ReadBytes(const std::string& name, std::int64_t offset,
                                    std::size_t count) {
  std::vector<std::uint8_t> out;
  std::ifstream in(OnDisk(name), std::ios::binary);
  if (!in || offset < 0) return out;
  in.seekg(offset);
  if (!in) return out;
  out.resize(count);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
  out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return out;
}

// Little-endian words from bytes; an odd last byte fills a low byte.
ScreenWords ToWords(const std::vector<std::uint8_t>& bytes) {
  ScreenWords words((bytes.size() + 1) / 2, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    words[i / 2] |= static_cast<std::uint16_t>(bytes[i] << ((i % 2) * 8));
  return words;
}

std::string TrimUpper(const std::string& s) {
  std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  std::size_t b = s.find_last_not_of(' ');
  std::string out = s.substr(a, b - a + 1);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// Word count of a library file, or -1 when it is missing or does not fit
// one 64 KB block.
std::int64_t WordsOf(const std::string& name) {
  std::int64_t size = SizeOf(name);
  if (size < 0) return -1;
  return (size - 8) / 2;
}

}  // namespace

namespace scrinternal {
std::string TrimUpperName(const std::string& s) { return TrimUpper(s); }
}  // namespace scrinternal

std::string FindLibraryFile(const std::string& name) {
  if (Exists(name)) return name;
  std::string dir = pf::ExecutableDir();
  if (!dir.empty() && Exists(dir + name)) return dir + name;
  // An install moved to another prefix: its data folder beside bin/.
  if (!dir.empty() && Exists(dir + "../share/tarvex/" + name)) return dir + "../share/tarvex/" + name;
  std::string data = TARVEX_DATADIR;
  if (!data.empty()) {
    if (data.back() != '/') data += '/';
    if (Exists(data + name)) return data + name;
  }
  return name;
}

int LibrarySize(std::string& fileName) {
  AddDefaultExtension(fileName, ".QSL");
  if (!Exists(fileName)) return 0;
  std::int64_t words = WordsOf(fileName);
  // A library must fit one 64 KB block; a larger file cannot be sized in 16 bits.
  if (words <= 0 || words * 2 > static_cast<std::int64_t>(scrcodec::kMaxLibraryBytes)) return 0;
  return static_cast<int>(words);
}
int LibrarySize(const std::string& fileName) {
  std::string name = fileName;
  return LibrarySize(name);
}

void LoadLibrary(std::string& fileName, ScreenWords& lib, int& status) {
  status = -2;
  AddDefaultExtension(fileName, ".QSL");
  if (!Exists(fileName)) return;
  std::int64_t words = WordsOf(fileName);
  status = -1;
  if (words < 2) return;
  if (words * 2 > static_cast<std::int64_t>(scrcodec::kMaxLibraryBytes)) return;
  if (lib.empty() || static_cast<std::int64_t>(lib.size() - 1) < words) return;
  std::vector<std::uint8_t> marker = ReadBytes(fileName, 9, 2);
  if (marker.size() != 2 || (marker[0] | (marker[1] << 8)) != scrcodec::kMarker) return;
  // The rest of the file after the header, trailing byte included, at most
  // 65535 bytes and never more than the array holds.
  std::size_t count = std::min<std::size_t>(
      {scrcodec::kMaxLibraryBytes, lib.size() * 2, static_cast<std::size_t>(words * 2 + 1)});
  std::vector<std::uint8_t> bytes = ReadBytes(fileName, 7, count);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::uint16_t& w = lib[i / 2];
    if (i % 2 == 0)
      w = static_cast<std::uint16_t>((w & 0xFF00) | bytes[i]);
    else
      w = static_cast<std::uint16_t>((w & 0x00FF) | (bytes[i] << 8));
  }
  status = 0;
}
void LoadLibrary(const std::string& fileName, ScreenWords& lib, int& status) {
  std::string name = fileName;
  LoadLibrary(name, lib, status);
}

ScreenWords LoadTrackLibrary(int& status) {
  std::string name = FindLibraryFile("TRACK.qsl");
  int size = LibrarySize(name);
  ScreenWords lib(static_cast<std::size_t>(size) + 1, 0);
  LoadLibrary(name, lib, status);
  if (status != 0) lib.assign(1, 0);
  return lib;
}

int FindScreen(const std::string& name, const ScreenWords& lib) {
  if (lib.empty()) return 0;
  const int n = lib[0];
  for (int i = 1; i <= n; ++i) {
    const std::size_t base = 7u * static_cast<std::size_t>(i);
    if (base + 6 >= lib.size()) break;  // the directory claims more than the array holds
    bool match = true;
    for (int j = 0; j < 8; ++j) {
      const std::uint16_t w = lib[base + 3 + j / 2];
      const int b = (j % 2 == 0) ? (w & 0xFF) : (w >> 8);
      const int c = j < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[j]) : 0;
      if (b == 0 && c == ' ') break;
      if (c != b) {
        match = false;
        break;
      }
    }
    if (match) return i;
  }
  return 0;
}

std::string ScreenName(int index, const ScreenWords& lib) {
  if (lib.empty() || index < 1 || index > lib[0]) return "";
  const std::size_t base = 7u * static_cast<std::size_t>(index);
  if (base + 6 >= lib.size()) return "";
  std::string out;
  for (int j = 0; j < 8; ++j) {
    const std::uint16_t w = lib[base + 3 + j / 2];
    const char b = static_cast<char>((j % 2 == 0) ? (w & 0xFF) : (w >> 8));
    if (b == 0) break;
    out += b;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void ShowLibraryScreen(std::string& name, const ScreenWords& lib, int mode, int& flags,
                       int& status, DisplayCopy copy) {
  status = 0;
  name = TrimUpper(name);
  const int i = FindScreen(name, lib);
  if (i == 0) {
    status = 1;
    return;
  }
  const std::size_t base = 7u * static_cast<std::size_t>(i);
  const std::size_t start = lib[base];
  const std::size_t end = std::min<std::size_t>(start + lib[base + 1], lib.size());
  if (start + 2 > end) {
    status = 1;  // the entry points outside the library: nothing usable to show
    return;
  }
  scrinternal::ShowWithLines(lib, start, end, lib[base + 2], mode, flags, status, copy);
}
void ShowLibraryScreen(const std::string& name, const ScreenWords& lib, int mode, int& flags,
                       int& status, DisplayCopy copy) {
  std::string n = name;
  ShowLibraryScreen(n, lib, mode, flags, status, copy);
}

void ShowScreenFromFile(std::string& fileName, const std::string& name, int mode, int& flags,
                        int& status, DisplayCopy copy) {
  status = -1;
  const int incomingFlags = flags;
  AddDefaultExtension(fileName, ".QSL");
  if (!Exists(fileName)) return;
  ScreenWords head = ToWords(ReadBytes(fileName, 7, 4));
  if (head.size() < 2 || head[1] != scrcodec::kMarker) return;
  std::string wanted = TrimUpper(name).substr(0, 8);
  wanted.resize(8, '\0');
  const int n = head[0];
  int found = 0;
  for (int i = 1; i <= n && found == 0; ++i) {
    std::vector<std::uint8_t> stored = ReadBytes(fileName, 14 * i + 13, 8);
    if (stored.size() < 8) break;  // past the end of the file
    if (std::equal(stored.begin(), stored.end(), wanted.begin(),
                   [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
      found = i;
  }
  if (found == 0) {
    status = 1;
    return;
  }
  ScreenWords entry = ToWords(ReadBytes(fileName, 14 * found + 7, 6));
  if (entry.size() < 3) {
    status = 1;
    return;
  }
  flags = entry[2];
  ScreenWords image =
      ToWords(ReadBytes(fileName, static_cast<std::int64_t>(entry[0]) * 2 + 7, entry[1] * 2u));
  status = 0;
  if (image.size() < 2) {
    status = 1;
    return;
  }
  int shownFlags = incomingFlags;
  scrinternal::ShowWithLines(image, 0, image.size(), entry[2], mode, shownFlags, status, copy);
}

void ShowScreenFile(std::string& fileName, int mode, int& flags, int& status, DisplayCopy copy) {
  status = 0;
  AddDefaultExtension(fileName, ".SCR");
  if (!Exists(fileName)) {
    status = 1;
    return;
  }
  std::int64_t words = WordsOf(fileName);
  ScreenWords file;
  if (words <= kMaxScreenFileWords && words > 0)
    file = ToWords(ReadBytes(fileName, 7, static_cast<std::size_t>(words) * 2));
  if (words > kMaxScreenFileWords || file.size() < 4 || (file[0] & 0xFF) != scrcodec::kMarker) {
    status = 3;
    return;
  }
  scrinternal::ShowWithLines(file, 2, file.size(), file[1], mode, flags, status, copy);
  if (status == 0) flags = file[1];
}
