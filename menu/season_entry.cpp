#include "menu/season_entry.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "menu/mmenu.h"
#include "platform/platform.h"
#include "toolkit/console.h"
#include "toolkit/datafile.h"
#include "toolkit/dir_files.h"
#include "toolkit/format_using.h"
#include "toolkit/prompt_input.h"
#include "toolkit/text_output.h"
#include "toolkit/video.h"

namespace {

// The form stops after this many entries.
constexpr int kMaxFormEntries = formats::kMaxSeasonEntries;

// Refuses the year for two seconds (a key ends the wait sooner).
void refuseYear(const char* text) {
  pf::Beep();
  PrintAt(9, 10, text);
  pf::KeyWaitFor(2.0);
}

// Step 2-4: the year as typed, or "" when the user left.
std::string askYear() {
  for (;;) {
    Cls();
    Locate(7, 10);
    std::string year = InputText("Race year  (4 digits + ENTER)", 0);
    if (leadingNumber(year) == 0) return {};
    // The year becomes part of file names: nothing that could point
    // elsewhere (a folder, a device) is taken.
    if (!formats::isSafeYearText(year)) {
      refuseYear("Year cannot be part of a file name!");
      continue;
    }
    if (FileExists(formats::seasonFileBaseName(year))) {
      refuseYear("Year already in use!");
      continue;
    }
    return year;
  }
}

std::string askText(int row, const char* prompt, int width) {
  Locate(row, 10);
  return InputText(prompt, width, true, true);
}

int askInteger(int row, const char* prompt) {
  Locate(row, 10);
  return InputInteger(prompt);
}

// Steps 6-7: the form of one entry.
formats::SeasonEntry askEntry(const std::string& year, int entryNumber) {
  Color(14, 1);
  Cls();
  DrawBoxPage(9, 5, 27, 75, 2, 30, 0);
  PrintAt(7, 10, FormatUsing("YEAR: &  ENTRY:##", {year, entryNumber}));
  formats::SeasonEntry e;
  e.carNumber = askInteger(11, "       Car number ");
  e.driver = askText(13, "           Driver ", formats::kDriverWidth);
  e.engine = askText(15, "           Engine ", formats::kEngineWidth);
  e.chassis = askText(17, "           Chasis ", formats::kChassisWidth);
  Locate(19, 10);
  e.qualSpeed = InputNumber(" Qualifying Speed ");
  e.startPos = askInteger(21, "Starting Position ");
  e.finishPos = askInteger(23, "  Finish Position ");
  return e;
}

void reportWriteFailure(const std::string& name, const std::string& why) {
  std::string line = name + " was not written: " + why + " - press any key to continue.";
  if (line.size() > 70) line = name + " was not written - press any key to continue.";
  PrintAt(29, 10, line);
  WaitKey();
}

}  // namespace

double leadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      number += c;
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  // An exponent only counts when digits follow it.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    bool expDigits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exponent += text[j++];
      expDigits = true;
    }
    if (expDigits) number += exponent;
  }
  return std::strtod(number.c_str(), nullptr);
}

formats::SeasonFile seasonFromForm(const std::string& yearText,
                                   const std::vector<formats::SeasonEntry>& entries) {
  formats::SeasonFile season;
  season.yearText = yearText;
  season.entries = entries;
  if (!season.entries.empty() && season.entries.back().qualSpeed == 0) {
    season.uncounted = season.entries.back();
    season.entries.pop_back();
  }
  return season;
}

void createSeason(Kestrimo&) {
  // The browser hides the cursor; typing wants to see it.
  pf::SetCursorVisible(true);
  const std::string year = askYear();
  if (year.empty()) return;
  std::vector<formats::SeasonEntry> entries;
  int entryNumber = 0;
  for (;;) {
    ++entryNumber;
    int key = 0;
    formats::SeasonEntry e;
    do {
      e = askEntry(year, entryNumber);
      PrintAt(25, 10, "OK? or QUIT? (Y/N/Q)");
      key = std::toupper(pf::KeyWait() & 0xFF);
      // N types the same entry again, the earlier values forgotten.
    } while (key == 'N');
    entries.push_back(e);
    if (key == 'Q' || entryNumber == kMaxFormEntries) break;
  }
  const formats::SeasonFile season = seasonFromForm(year, entries);
  const std::string name = formats::seasonFileBaseName(year);
  std::string bytes, error;
  if (!formats::formatSeasonFile(season, bytes, error)) {
    reportWriteFailure(name, error);
    return;
  }
  // Written under a temporary name and linked into place: an interrupted
  // write leaves no half season, and a file made meanwhile is not replaced.
  const DataFileStatus status = WriteFileExclusive(name, bytes);
  if (status != DataFileStatus::Ok) reportWriteFailure(name, DataFileStatusText(status));
}
