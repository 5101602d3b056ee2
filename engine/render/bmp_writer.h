#pragma once
// 24-bit BMP screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

// Encodes rows of 32-bit pixels (B, G, R, X in memory, as X8R8G8B8 surfaces
// hold them; `pitch` bytes from one row to the next, top row first) as a
// bottom-up 24-bit BMP.
std::vector<uint8_t> encodeBmp24(const uint8_t* pixels, int width, int height, int pitch);

// Writes the bytes; true only when every byte reached the file and it was
// closed without error.
bool writeBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace velk
