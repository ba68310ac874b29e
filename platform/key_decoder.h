// Terminal input bytes to PC key codes. Pure: no state beyond the bytes
// given, so it is tested with tables of what terminals send.
#pragma once

#include <cstddef>
#include <string_view>

namespace pf {

struct DecodedKey {
  int code = 0;              // key code; 0 = bytes consumed but no key (unknown sequence)
  std::size_t consumed = 0;  // 0 = the bytes are the start of a sequence: wait for more
};

// Decodes the first key in `bytes` (which must not be empty). With
// `final` false, a prefix that could still grow into a longer sequence
// (a lone Esc, "Esc [", a partial UTF-8 character) yields consumed 0; with
// `final` true (no more bytes came within the Esc timeout) the prefix is
// taken as it stands: a lone Esc is Esc, Esc + letter is Alt+letter.
DecodedKey DecodeKey(std::string_view bytes, bool final);

// Key code of Alt + a letter or digit (Alt+C = -46), 0 when there is none.
int AltKeyCode(char c);

// How long a lone Esc waits for the rest of a sequence.
constexpr int kEscTimeoutMs = 25;

}  // namespace pf
