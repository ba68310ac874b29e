// A small PNG writer: 8-bit palette images, compressed with our own deflate
// (LZ77 with the fixed Huffman codes), CRC-32 and Adler-32 checksums.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shot {

struct Rgb {
  std::uint8_t r, g, b;
};

// An image of palette indices, row by row.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height indices into the palette
  std::vector<Rgb> palette;          // at most 256 entries
};

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);
std::uint32_t Adler32(std::string_view bytes);

// A zlib stream (RFC 1950) holding one deflate block with the fixed codes.
std::string ZlibCompress(std::string_view data);

// The whole PNG file.
std::string EncodePng(const IndexedImage& image);
bool WritePng(const std::string& path, const IndexedImage& image);

}  // namespace shot
