#include "race/race_state.h"

#include <gtest/gtest.h>

namespace vantro {
namespace {

TEST(RaceState, FieldHasSlotsZeroToNPlusOneAndEmptyGrid) {
  Race race;
  createField(race, 5);
  EXPECT_EQ(race.cars.carNumber.size(), 7u);
  EXPECT_EQ(race.cars.driverName.size(), 7u);
  EXPECT_EQ(race.cars.placeCount4to10.size(), 7u);
  EXPECT_EQ(race.leaderChart.size(), 21u);
  EXPECT_EQ(race.leaderChart[20].size(), 6u);  // entry index 0..N
  EXPECT_EQ(cell(race, -30, 0), kEmptyCell);
  EXPECT_EQ(cell(race, 60, 3), kEmptyCell);
  // A car numbered 0 is a car: it must never read as "no car" or "empty".
  cell(race, 12, 1) = 0;
  EXPECT_NE(cell(race, 12, 1), kEmptyCell);
  EXPECT_NE(race.playerCar, 0);
}

TEST(RaceState, OutOfRangeIndicesNeverTouchTheTables) {
  Race race;
  createField(race, 2);
  cell(race, 61, 1) = 7;
  cell(race, -31, 1) = 7;
  cautionAt(race, 61) = 1;
  cautionAt(race, -51) = 1;
  for (int s = -30; s <= 60; ++s)
    for (int l = 0; l <= 3; ++l) EXPECT_EQ(cell(race, s, l), kEmptyCell);
  for (int s = -50; s <= 60; ++s) EXPECT_EQ(cautionAt(race, s), 0);
  EXPECT_EQ(cell(race, 99, 1), kBlockedCell);  // off the map reads as closed
}

}  // namespace
}  // namespace vantro
