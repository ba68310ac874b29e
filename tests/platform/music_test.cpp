#include "platform/music.h"

#include <gtest/gtest.h>

namespace {

TEST(Music, DurationsFollowTempoLengthsAndDots) {
  struct Case {
    const char* macro;
    double seconds;
  };
  const Case cases[] = {
      {"C", 0.5},                 // quarter at 120
      {"T60 C", 1.0},
      {"L8 CDEF", 1.0},
      {"C2", 1.0},
      {"C4.", 0.75},
      {"P4 P8", 0.75},
      {"T240 L16 CCCC", 0.25},
      {"N37 N0", 1.0},            // a note and a rest by number
      {"O3 A > A < C# E-", 2.0},  // octave changes and accidentals take no time
      {"MS C ML C MN C", 1.5},    // articulation changes the sound, not the slot
      {"T20 C", 0.5},             // tempo out of range: ignored
      {"Q Z ; C", 0.5},           // unknown commands skipped
  };
  for (const Case& c : cases) {
    pf::MusicState st;
    EXPECT_NEAR(pf::MusicSeconds(pf::ParseMusic(c.macro, st)), c.seconds, 1e-9) << c.macro;
  }
}

TEST(Music, SettingsCarryOverAndPitchIsRight) {
  pf::MusicState st;
  std::vector<pf::MusicNote> a = pf::ParseMusic("T60 L2 O3 A MB", st);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_NEAR(a[0].frequencyHz, 440.0, 1e-9);
  EXPECT_NEAR(a[0].seconds, 2.0, 1e-9);
  EXPECT_NEAR(a[0].soundSeconds, 2.0 * 7 / 8, 1e-9);
  EXPECT_TRUE(st.background);
  std::vector<pf::MusicNote> b = pf::ParseMusic("C", st);  // tempo, length, octave kept
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].seconds, 2.0, 1e-9);
  EXPECT_NEAR(b[0].frequencyHz, 261.6256, 1e-3);  // middle C
}

}  // namespace
