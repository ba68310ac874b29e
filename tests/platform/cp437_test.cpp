#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, EveryCodeIsOnePrintableCharacterAndNeverAControlByte) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    char32_t cp = pf::Cp437ToCodePoint(static_cast<std::uint8_t>(c));
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << "code " << c;
    std::string_view u = pf::Cp437ToUtf8(static_cast<std::uint8_t>(c));
    ASSERT_FALSE(u.empty());
    for (unsigned char b : u) EXPECT_FALSE(b < 0x20 || b == 0x7F) << "code " << c;
    // Exactly one character: decoding gives back a single code point.
    std::string back = pf::Utf8ToCp437(u);
    EXPECT_EQ(back.size(), 1u) << "code " << c;
    if (c != 0) seen.insert(cp);
  }
  EXPECT_EQ(seen.size(), 255u);  // all distinct (0 shares the blank with 32)
}

TEST(Cp437, KnownGlyphs) {
  const std::pair<int, const char*> table[] = {
      {1, "☺"}, {3, "♥"}, {4, "♦"}, {7, "•"}, {0x7F, "⌂"}, {176, "░"}, {219, "█"},
      {233, "Θ"}, {240, "≡"}, {175, "»"}, {174, "«"}, {130, "é"}, {'A', "A"}, {0, " "}};
  for (auto [code, utf8] : table) EXPECT_EQ(pf::Cp437ToUtf8(static_cast<std::uint8_t>(code)), utf8) << code;
}

TEST(Cp437, BoxDrawingRoundTrips) {
  for (int c = 0xB0; c <= 0xDF; ++c) {
    std::string s(1, static_cast<char>(c));
    EXPECT_EQ(pf::Utf8ToCp437(pf::Cp437StringToUtf8(s)), s) << c;
    EXPECT_EQ(pf::Cp437FromCodePoint(pf::Cp437ToCodePoint(static_cast<std::uint8_t>(c))), c);
  }
  EXPECT_EQ(pf::Cp437FromCodePoint(U'€'), -1);
  EXPECT_EQ(pf::Utf8ToCp437("a€b"), "a?b");
}

}  // namespace
