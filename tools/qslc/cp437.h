// The PC character set as Unicode, for screen sources written in UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace qslc {

// Unicode code point shown for PC character `ch` (control codes as their
// glyphs: 01h is a smiling face, 07h a bullet, 7Fh a house; 00h shows as a
// visible NUL symbol).
char32_t Cp437ToUnicode(std::uint8_t ch);

// The PC character for a code point; false when the character set has none.
bool UnicodeToCp437(char32_t cp, std::uint8_t& ch);

std::string Utf8(char32_t cp);

// Splits UTF-8 text into code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& text, std::u32string& out);

}  // namespace qslc
