// Arbitrary terminal bytes through the key decoder, as the input loop feeds
// it: every call must make progress or ask for more, and never report
// consuming more than it was given.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_util.h"
#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = fuzzutil::AsText(data, size);
  while (!bytes.empty()) {
    pf::DecodedKey partial = pf::DecodeKey(bytes, false);
    FUZZ_CHECK(partial.consumed <= bytes.size());
    pf::DecodedKey key = pf::DecodeKey(bytes, true);
    // With no more bytes to come, the decoder must take something.
    FUZZ_CHECK(key.consumed >= 1 && key.consumed <= bytes.size());
    // A complete key decodes the same whether or not more bytes may follow.
    if (partial.consumed != 0) FUZZ_CHECK(partial.consumed == key.consumed && partial.code == key.code);
    // Key codes are characters 1..255 or minus a scan code.
    FUZZ_CHECK(key.code >= -255 && key.code <= 255);
    bytes.remove_prefix(key.consumed);
  }
  return 0;
}
