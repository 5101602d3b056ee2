#pragma once
// PNG pictures of 8-bit RGB pixels: the screenshots of the launcher's and the
// setup's dialogs.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velk {

// The filter type (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth) whose output has
// the smallest sum of magnitudes of the bytes read as signed; the lower type
// wins a tie. `above` is the previous row (zeros for the first) and `filtered`
// receives the chosen type's bytes; all three spans have the same size.
int filterRow(std::span<const uint8_t> row, std::span<const uint8_t> above, std::span<uint8_t> filtered);

// The filtered rows as they go into the zlib stream: per row the type byte,
// then the row's filtered bytes.
std::string filteredRows(uint32_t width, uint32_t height, std::span<const uint8_t> rgb);

// The whole PNG file; nothing when the size is 0 or the buffer does not hold
// exactly width * height * 3 bytes.
std::optional<std::string> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgb);

// Creates (or truncates) the file and writes the picture; true only when every
// byte was written and the file was closed without error.
bool writePng(const std::string& path, uint32_t width, uint32_t height, std::span<const uint8_t> rgb);

}  // namespace velk
