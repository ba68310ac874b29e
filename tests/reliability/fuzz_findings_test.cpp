// Inputs that fuzzing found to break a reader, kept as tests so the fault
// stays fixed. Under the sanitizer build each of these was a report.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/key_decoder.h"

namespace {

// Decodes a whole byte string as the input loop does; false when the decoder
// stops making progress.
bool decodesToTheEnd(std::string_view bytes, int& keys) {
  keys = 0;
  while (!bytes.empty()) {
    pf::DecodedKey k = pf::DecodeKey(bytes, true);
    if (k.consumed == 0 || k.consumed > bytes.size()) return false;
    bytes.remove_prefix(k.consumed);
    ++keys;
  }
  return true;
}

TEST(FuzzFindings, KeyDecoderTakesEndlessModifierDigits) {
  // SS3 with a run of modifier digits overflowed an int.
  const std::string ss3 = "\x1bO" + std::string(40, '8') + "D";
  pf::DecodedKey k = pf::DecodeKey(ss3, false);
  EXPECT_EQ(k.consumed, ss3.size());
  // The same run in a CSI sequence, and both cut off before their final byte.
  const std::string csi = "\x1b[1;" + std::string(40, '9') + "A";
  EXPECT_EQ(pf::DecodeKey(csi, false).consumed, csi.size());
  int keys = 0;
  EXPECT_TRUE(decodesToTheEnd("\x1b~\x1b~\x1bO888888888888888DjP\x1bODjP", keys));
  EXPECT_TRUE(decodesToTheEnd(ss3.substr(0, ss3.size() - 1), keys));
  EXPECT_TRUE(decodesToTheEnd(csi.substr(0, csi.size() - 1), keys));
}

}  // namespace
