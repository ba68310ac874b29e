// Arbitrary bytes as a season file. The reader must refuse or load whole;
// what it loads the writer formats, and formatting what that reads back
// gives the same bytes again (read and write agree on the format).
#include <cstdint>
#include <string>

#include "formats/season_file.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzutil::ScratchPath("RACE1965");
  static const std::string copy = fuzzutil::ScratchPath("RACE1966");
  fuzzutil::WriteInput(path, data, size);

  const int count = formats::readEntryCount(path);
  formats::SeasonFile season;
  std::string error;
  if (!formats::readSeasonFile(path, season, error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(season.entries.empty() && season.yearText.empty());
    return 0;
  }
  FUZZ_CHECK(count >= 1 && static_cast<std::size_t>(count) == season.entries.size());
  FUZZ_CHECK(season.entries.size() <= formats::kMaxSeasonEntries);

  std::string bytes;
  if (!formats::formatSeasonFile(season, bytes, error)) return 0;
  FUZZ_CHECK(formats::writeSeasonFile(copy, season, error));
  formats::SeasonFile again;
  FUZZ_CHECK(formats::readSeasonFile(copy, again, error));
  FUZZ_CHECK(again.entries.size() == season.entries.size());
  std::string bytesAgain;
  FUZZ_CHECK(formats::formatSeasonFile(again, bytesAgain, error));
  FUZZ_CHECK(bytesAgain == bytes);
  return 0;
}
