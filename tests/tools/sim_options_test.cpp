#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/sim_options.h"

namespace {

using sim::ParseResult;
using sim::SimOptions;

TEST(SimOptions, DefaultsAreTheFirstItemOfEverySelectorAndOneRace) {
  SimOptions o;
  std::string error;
  ASSERT_EQ(sim::parseSimArgs({"RACE1990"}, o, error), ParseResult::Ok) << error;
  EXPECT_EQ(o.seasonFile, "RACE1990");
  EXPECT_EQ(o.trackItem, 1);
  EXPECT_EQ(o.lengthItem, 1);
  EXPECT_EQ(o.fieldItem, 1);
  EXPECT_FALSE(o.simulated);
  EXPECT_EQ(o.races, 1u);
  EXPECT_FALSE(o.seedGiven);
  EXPECT_EQ(o.jobs, 0);
  EXPECT_FALSE(o.json);
}

TEST(SimOptions, EveryOptionInBothSpellingsAndAnyOrder) {
  SimOptions o;
  std::string error;
  ASSERT_EQ(sim::parseSimArgs({"--track", "pocono", "--laps=120", "--field", "FULL", "--qualifying", "Simulated",
                               "--races", "50", "seasons/RACE1965", "--seed", "4294967295", "--jobs=3", "--json"},
                              o, error),
            ParseResult::Ok)
      << error;
  EXPECT_EQ(o.seasonFile, "seasons/RACE1965");
  EXPECT_EQ(o.trackItem, 3);
  EXPECT_EQ(o.lengthItem, 3);
  EXPECT_EQ(o.fieldItem, 6);
  EXPECT_TRUE(o.simulated);
  EXPECT_EQ(o.races, 50u);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.jobs, 3);
  EXPECT_TRUE(o.json);

  // Every selector item can be reached.
  for (std::size_t k = 0; k < sim::trackNames().size(); ++k) {
    ASSERT_EQ(sim::parseSimArgs({"F", "--track", sim::trackNames()[k]}, o, error), ParseResult::Ok);
    EXPECT_EQ(o.trackItem, static_cast<int>(k) + 1);
  }
  for (std::size_t k = 0; k < sim::lengthLaps().size(); ++k) {
    ASSERT_EQ(sim::parseSimArgs({"F", "--laps", std::to_string(sim::lengthLaps()[k])}, o, error), ParseResult::Ok);
    EXPECT_EQ(o.lengthItem, static_cast<int>(k) + 1);
  }
  for (const auto& [text, item] : std::vector<std::pair<std::string, int>>{
           {"33", 1}, {"21", 2}, {"24", 3}, {"27", 4}, {"30", 5}, {"full", 6}}) {
    ASSERT_EQ(sim::parseSimArgs({"F", "--field", text}, o, error), ParseResult::Ok);
    EXPECT_EQ(o.fieldItem, item) << text;
  }
}

TEST(SimOptions, AfterADoubleDashEverythingIsTheFileName) {
  SimOptions o;
  std::string error;
  ASSERT_EQ(sim::parseSimArgs({"--races", "2", "--", "--json"}, o, error), ParseResult::Ok) << error;
  EXPECT_EQ(o.seasonFile, "--json");
  EXPECT_FALSE(o.json);
  EXPECT_EQ(sim::parseSimArgs({"--help", "F"}, o, error), ParseResult::Help);
}

TEST(SimOptions, BadCommandLinesAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {{}, "season file"},
      {{"A", "B"}, "one season file"},
      {{"F", "--speed", "3"}, "--speed"},
      {{"F", "-j", "3"}, "unknown option -j"},
      {{"F", "--races"}, "needs a value"},
      {{"F", "--races", "0"}, "--races"},
      {{"F", "--races", "-5"}, "--races"},
      {{"F", "--races", "10x"}, "--races"},
      {{"F", "--races", "100000001"}, "--races"},
      {{"F", "--races", " 5"}, "--races"},
      {{"F", "--seed", "4294967296"}, "--seed"},
      {{"F", "--seed", "-1"}, "--seed"},
      {{"F", "--seed", ""}, "--seed"},
      {{"F", "--jobs", "0"}, "--jobs"},
      {{"F", "--jobs", "1025"}, "--jobs"},
      {{"F", "--laps", "199"}, "--laps"},
      {{"F", "--laps", "500"}, "--laps"},
      {{"F", "--field", "0"}, "--field"},
      {{"F", "--field", "32"}, "--field"},
      {{"F", "--track", "Monza"}, "Monza"},
      {{"F", "--qualifying", "random"}, "--qualifying"},
      {{"F", "--json=yes"}, "--json"},
      {{""}, "empty"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    SimOptions o;
    o.races = 77;
    std::string error;
    EXPECT_EQ(sim::parseSimArgs(c.args, o, error), ParseResult::Error);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    EXPECT_EQ(o.races, 77u) << "options changed on an error";
  }
}

}  // namespace
