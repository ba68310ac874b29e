#include "formats/season_file.h"
#include "platform/platform.h"

namespace formats {

// DOS names match without regard to case: "race1965" on disk is RACE1965.
std::string seasonFileName(const std::string& yearText) {
  return pf::ResolveName(seasonFileBaseName(yearText));
}

}  // namespace formats
