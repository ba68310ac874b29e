#include "platform/sgr.h"

#include <gtest/gtest.h>

namespace {

TEST(Sgr, AttributeToSequence) {
  struct Case {
    int attr;
    const char* sixteen;
    const char* eight;
  };
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m", "\x1b[0;37;40m"},        // white on black
      {0x1F, "\x1b[0;97;44m", "\x1b[0;1;37;44m"},      // bright white on blue
      {0x17, "\x1b[0;37;44m", "\x1b[0;37;44m"},        // white on blue
      {0x1E, "\x1b[0;93;44m", "\x1b[0;1;33;44m"},      // yellow on blue
      {0x70, "\x1b[0;30;47m", "\x1b[0;30;47m"},        // black on grey
      {0x4E, "\x1b[0;93;41m", "\x1b[0;1;33;41m"},      // yellow on red
      {0x6F, "\x1b[0;97;43m", "\x1b[0;1;37;43m"},      // bright white on brown
      {0x01, "\x1b[0;34;40m", "\x1b[0;34;40m"},        // blue: PC bit 0 is ANSI bit 2
      {0x04, "\x1b[0;31;40m", "\x1b[0;31;40m"},        // red
      {0x03, "\x1b[0;36;40m", "\x1b[0;36;40m"},        // cyan
      {0x06, "\x1b[0;33;40m", "\x1b[0;33;40m"},        // brown
      {0x08, "\x1b[0;90;40m", "\x1b[0;1;30;40m"},      // dark grey
      {0x8F, "\x1b[0;5;97;40m", "\x1b[0;1;5;37;40m"},  // blinking
      {0xCE, "\x1b[0;5;93;41m", "\x1b[0;1;5;33;41m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pf::AttrSgr(static_cast<std::uint8_t>(c.attr), pf::ColorTier::k16), c.sixteen) << c.attr;
    EXPECT_EQ(pf::AttrSgr(static_cast<std::uint8_t>(c.attr), pf::ColorTier::k8), c.eight) << c.attr;
  }
}

TEST(Sgr, ChangesSendOnlyWhatDiffers) {
  struct Case {
    int from, to;
    pf::ColorTier tier;
    const char* want;
  };
  const Case cases[] = {
      {0x1F, 0x1F, pf::ColorTier::k16, ""},
      {0x1F, 0x1E, pf::ColorTier::k16, "\x1b[93m"},
      {0x1F, 0x4F, pf::ColorTier::k16, "\x1b[41m"},
      {0x07, 0x1E, pf::ColorTier::k16, "\x1b[93;44m"},
      {0x07, 0x87, pf::ColorTier::k16, "\x1b[5m"},
      {0x87, 0x07, pf::ColorTier::k16, "\x1b[0;37;40m"},  // blink off needs a reset
      {0x0F, 0x07, pf::ColorTier::k8, "\x1b[0;37;40m"},   // bold off needs a reset
      {0x07, 0x0F, pf::ColorTier::k8, "\x1b[1m"},
      {-1, 0x07, pf::ColorTier::k16, "\x1b[0;37;40m"},
  };
  for (const Case& c : cases) {
    std::string out;
    pf::AppendSgrChange(out, c.from, static_cast<std::uint8_t>(c.to), c.tier);
    EXPECT_EQ(out, c.want) << c.from << " -> " << c.to;
  }
}

}  // namespace
