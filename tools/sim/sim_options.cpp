#include "tools/sim/sim_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace sim {

namespace {

// Ten million races take hours even on many cores; more is a typing slip.
constexpr std::uint64_t kMaxRaces = 100'000'000;
constexpr int kMaxJobs = 1024;

std::string lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// A whole decimal number without sign, blanks or anything after it.
bool readUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

template <typename T>
std::string joined(const std::vector<T>& items) {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += ", ";
    if constexpr (std::is_same_v<T, std::string>) {
      out += item;
    } else {
      out += std::to_string(item);
    }
  }
  return out;
}

}  // namespace

const std::vector<int>& lengthLaps() {
  static const std::vector<int> laps = {200, 160, 120, 100, 80, 60, 40};
  return laps;
}

const std::vector<std::string>& trackNames() {
  static const std::vector<std::string> names = {"Indianapolis", "Michigan", "Pocono",    "California",
                                                 "Milwaukee",    "Phoenix",  "Langhorne", "Trenton"};
  return names;
}

const std::vector<int>& fieldLimits() {
  static const std::vector<int> limits = {33, 21, 24, 27, 30, 0};
  return limits;
}

std::string usageText() {
  return "usage: tarvex-sim SEASONFILE [--track NAME] [--laps N] [--field N|full]\n"
         "                  [--qualifying historical|simulated] [--races R] [--seed S]\n"
         "                  [--jobs J] [--json]\n"
         "\n"
         "Runs the race of a season file R times without a screen, every car under\n"
         "computer control, and reports how each driver fared.\n"
         "\n"
         "  --track NAME        " + joined(trackNames()) + "\n"
         "                      (default Indianapolis)\n"
         "  --laps N            " + joined(lengthLaps()) + " (default 200)\n"
         "  --field N|full      33, 21, 24, 27, 30 or full (default 33)\n"
         "  --qualifying MODE   historical or simulated (default historical)\n"
         "  --races R           how many races (default 1)\n"
         "  --seed S            0 to 4294967295 (default from the clock, printed)\n"
         "                      Race 1 runs with seed S itself and every later race\n"
         "                      with a seed mixed from S and its number, so\n"
         "                      --seed X --races 1 runs again the race whose seed is X.\n"
         "  --jobs J            processes running races at once (default: one per core);\n"
         "                      the results do not depend on it\n"
         "  --json              one JSON object per race per line instead of the report\n";
}

ParseResult parseSimArgs(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
  SimOptions parsed;
  bool haveFile = false;
  bool positionalOnly = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (!positionalOnly && (arg == "-h" || arg == "--help")) {
      options = parsed;
      options.help = true;
      return ParseResult::Help;
    }
    if (arg == "--" && !positionalOnly) {
      positionalOnly = true;  // what follows is a file name, even "--json"
      continue;
    }
    if (positionalOnly || arg.size() < 2 || arg[0] != '-') {
      if (haveFile) {
        error = "only one season file, please: \"" + parsed.seasonFile + "\" and \"" + arg + "\"";
        return ParseResult::Error;
      }
      if (arg.empty()) {
        error = "the season file name is empty";
        return ParseResult::Error;
      }
      parsed.seasonFile = arg;
      haveFile = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool haveValue = false;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      haveValue = true;
    }
    if (name == "--json") {
      if (haveValue) {
        error = "--json takes no value";
        return ParseResult::Error;
      }
      parsed.json = true;
      continue;
    }
    static const std::vector<std::string> valued = {"--track", "--laps",  "--field", "--qualifying",
                                                    "--races", "--seed", "--jobs"};
    if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
      error = "unknown option " + name;
      return ParseResult::Error;
    }
    if (!haveValue) {
      if (k + 1 >= args.size()) {
        error = name + " needs a value";
        return ParseResult::Error;
      }
      value = args[++k];
    }
    std::uint64_t number = 0;
    if (name == "--track") {
      const auto& names = trackNames();
      const auto it = std::find_if(names.begin(), names.end(),
                                   [&](const std::string& n) { return lower(n) == lower(value); });
      if (it == names.end()) {
        error = "unknown track \"" + value + "\" (tracks: " + joined(names) + ")";
        return ParseResult::Error;
      }
      parsed.trackItem = static_cast<int>(it - names.begin()) + 1;
    } else if (name == "--laps") {
      const auto& laps = lengthLaps();
      const auto it = readUnsigned(value, number) ? std::find(laps.begin(), laps.end(), number) : laps.end();
      if (it == laps.end()) {
        error = "--laps must be one of " + joined(laps) + ", not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.lengthItem = static_cast<int>(it - laps.begin()) + 1;
    } else if (name == "--field") {
      const auto& limits = fieldLimits();
      auto it = limits.end();
      if (lower(value) == "full") {
        it = std::find(limits.begin(), limits.end(), 0);
      } else if (readUnsigned(value, number) && number > 0) {
        it = std::find(limits.begin(), limits.end(), number);
      }
      if (it == limits.end()) {
        error = "--field must be 33, 21, 24, 27, 30 or full, not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.fieldItem = static_cast<int>(it - limits.begin()) + 1;
    } else if (name == "--qualifying") {
      const std::string mode = lower(value);
      if (mode != "historical" && mode != "simulated") {
        error = "--qualifying must be historical or simulated, not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.simulated = mode == "simulated";
    } else if (name == "--races") {
      if (!readUnsigned(value, number) || number < 1 || number > kMaxRaces) {
        error = "--races must be a whole number from 1 to " + std::to_string(kMaxRaces) + ", not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.races = number;
    } else if (name == "--seed") {
      if (!readUnsigned(value, number) || number > std::numeric_limits<std::uint32_t>::max()) {
        error = "--seed must be a whole number from 0 to 4294967295, not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.seed = static_cast<std::uint32_t>(number);
      parsed.seedGiven = true;
    } else if (name == "--jobs") {
      if (!readUnsigned(value, number) || number < 1 || number > kMaxJobs) {
        error = "--jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) + ", not \"" + value + "\"";
        return ParseResult::Error;
      }
      parsed.jobs = static_cast<int>(number);
    }
  }
  if (!haveFile) {
    error = "no season file given";
    return ParseResult::Error;
  }
  options = parsed;
  return ParseResult::Ok;
}

}  // namespace sim
