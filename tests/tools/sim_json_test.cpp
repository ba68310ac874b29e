#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "tests/tools/json_reader.h"
#include "tools/sim/sim_json.h"
#include "tools/sim/sim_race.h"

namespace {

TEST(SimJson, ARaceIsOneObjectWithExactlyTheAgreedKeys) {
  pf::headless::Start();
  for (bool simulated : {false, true}) {
    sim::SimOptions o;
    o.seasonFile = std::string(TARVEX_SOURCE_DIR) + "/seasons/RACE1977";
    o.simulated = simulated;
    sim::RaceResult r;
    std::string error;
    ASSERT_TRUE(sim::runOneRace(o, 31337, r, error)) << error;
    const std::string line = sim::raceJson(r);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    jsontest::Value v;
    ASSERT_TRUE(jsontest::parseJson(line, v)) << line;
    const std::vector<std::string> keys = {"seed",       "year",        "track",      "laps",    "field",
                                           "qualifying", "temperature", "rainChance", "turns",   "yellowFlags",
                                           "yellowLaps", "redFlag",     "crashes",    "cars"};
    EXPECT_EQ(v.keys, keys);
    EXPECT_EQ(v["seed"].number, 31337);
    EXPECT_EQ(v["year"].text, "1977");
    EXPECT_EQ(v["track"].text, "Indianapolis");
    EXPECT_EQ(v["qualifying"].text, simulated ? "simulated" : "historical");
    EXPECT_EQ(v["redFlag"].kind, jsontest::Value::Bool);
    EXPECT_EQ(v["redFlag"].boolean, r.redFlag);
    for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{
             {"laps", r.laps},
             {"field", r.field},
             {"temperature", r.temperature},
             {"rainChance", r.rainChance},
             {"turns", r.turns},
             {"yellowFlags", r.yellowFlags},
             {"yellowLaps", r.yellowLaps},
             {"crashes", r.crashes}}) {
      EXPECT_EQ(v[key].kind, jsontest::Value::Number) << key;
      EXPECT_EQ(v[key].number, value) << key;
    }
    const jsontest::Value& cars = v["cars"];
    ASSERT_EQ(cars.items.size(), r.cars.size());
    const std::vector<std::string> carKeys = {"pos",    "car",      "driver",  "start",   "entry",
                                              "laps",   "status",   "pitStops", "lapsLed", "distance"};
    for (std::size_t k = 0; k < r.cars.size(); ++k) {
      const jsontest::Value& car = cars.items[k];
      const sim::CarResult& c = r.cars[k];
      EXPECT_EQ(car.keys, carKeys);
      EXPECT_EQ(car["pos"].number, static_cast<double>(k + 1));
      EXPECT_EQ(car["car"].number, c.car);
      EXPECT_EQ(car["driver"].text, c.driver);
      EXPECT_EQ(car["start"].number, c.start);
      EXPECT_EQ(car["entry"].number, c.entry);
      EXPECT_EQ(car["laps"].number, c.laps);
      EXPECT_EQ(car["status"].text, c.status);
      EXPECT_EQ(car["pitStops"].number, c.pitStops);
      EXPECT_EQ(car["lapsLed"].number, c.lapsLed);
      EXPECT_EQ(car["distance"].number, c.distance);
    }
  }
}

TEST(SimJson, TextsAreEscapedAndShownAsTheirPcCharacters) {
  struct Case {
    std::string pc;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"Jim Clark", "\"Jim Clark\""},
      {"say \"go\"", "\"say \\\"go\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"Jo\x82l", "\"Jo\xC3\xA9l\""},       // 0x82 = e acute
      {std::string("\x01", 1), "\"\xE2\x98\xBA\""},  // the PC's smiley, not a control byte
      {std::string("\0", 1), "\"\\u0000\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sim::jsonString(c.pc), c.json);
    jsontest::Value v;
    EXPECT_TRUE(jsontest::parseJson(sim::jsonString(c.pc), v)) << c.json;
  }
}

}  // namespace
