/*
 * Encodes 32-bit pixel rows as an uncompressed BMP in memory and, as an independent step, stores a
 * byte buffer as a file. The encoder writes its header fields little-endian at fixed offsets, then
 * copies the rows in reverse order.
 */
#include "engine/render/bmp_writer.h"

#include "common/platform.h"

#include <cstdio>

namespace velk {
namespace {

void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> encodeBmp24(const uint8_t* pixels, int width, int height, int pitch) {
    if (width <= 0 || height <= 0) return {};
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 + 3 = 18, rounded down to 16.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const size_t imageBytes = rowBytes * static_cast<size_t>(height);
    // The zero fill supplies the row padding and the header fields not set below, such as
    // compression 0 for plain pixels.
    std::vector<uint8_t> out(54 + imageBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));
    put16(out, 26, 1);
    put16(out, 28, 24);
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        // The first source row is stored last: with height 3, y = 0 lands in stored row 2.
        uint8_t* target = out.data() + 54 + rowBytes * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            target[3 * x] = source[4 * x];
            target[3 * x + 1] = source[4 * x + 1];
            target[3 * x + 2] = source[4 * x + 2];
        }
    }
    return out;
}

bool writeBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = platform::openFile(path, "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call comes before ok, so flush and close run even after a short write.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace velk
