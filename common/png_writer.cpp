/*
 * Turns a buffer of RGB bytes into a PNG file held in memory and, on request, writes it to disk.
 * encodePng checks the size first, since the row functions slice the buffer without checks of
 * their own. filteredRows then lets filterRow choose a filter for each row, and the result is
 * compressed into a single IDAT chunk. writePng opens its file only after encoding has succeeded,
 * so a rejected picture does not truncate an existing file.
 */
#include "common/png_writer.h"

#include "common/deflate.h"
#include "common/platform.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace velk {
namespace {

// Also the distance back to the same colour channel of the pixel on the left.
constexpr size_t kPixelBytes = 3;

// Picks whichever of left, above and upper left lies closest to a + b - c. For 10, 20 and 12 the
// target is 18, the distances are 8, 2 and 6, and 20 is returned. The tie order a, b, c is fixed
// by PNG, because a decoder must repeat the same choice.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// The predictor of each filter type for byte i of the row.
template <int Type>
uint8_t predict(const uint8_t* row, const uint8_t* above, size_t i) {
    // The first pixel has no left neighbour, and PNG counts the missing bytes as 0.
    const int left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    if constexpr (Type == 0) return 0;
    else if constexpr (Type == 1) return static_cast<uint8_t>(left);
    else if constexpr (Type == 2) return above[i];
    else if constexpr (Type == 3) return static_cast<uint8_t>((left + above[i]) / 2);
    else return paeth(left, above[i], i >= kPixelBytes ? above[i - kPixelBytes] : 0);
}

// The cost of a filter type, given up once it reaches `limit` (it cannot win then).
template <int Type>
uint64_t filterCost(std::span<const uint8_t> row, std::span<const uint8_t> above, uint64_t limit) {
    uint64_t cost = 0;
    for (size_t i = 0; i < row.size() && cost < limit; ++i) {
        // The difference wraps modulo 256, which a decoder undoes by adding. For 4 with a
        // prediction of 10 it is 250, read as -6, and costs 6.
        const uint8_t v = static_cast<uint8_t>(row[i] - predict<Type>(row.data(), above.data(), i));
        cost += v < 128 ? v : 256u - v;
    }
    return cost;
}

// Predictions need the unfiltered bytes to the left, so `out` must not overlap `row`.
template <int Type>
void applyFilter(std::span<const uint8_t> row, std::span<const uint8_t> above, std::span<uint8_t> out) {
    for (size_t i = 0; i < row.size(); ++i)
        out[i] = static_cast<uint8_t>(row[i] - predict<Type>(row.data(), above.data(), i));
}

// Most significant byte first, as PNG stores its integers: 640 becomes 00 00 02 80.
void putBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The length counts the data alone, while the checksum covers type and data. The type parameter
// admits a four-letter literal with its terminator, which is not copied.
void putChunk(std::string& out, const char (&type)[5], const std::string& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string typed(type, 4);
    typed += data;
    out += typed;
    putBigEndian(out, crc32(bytesOf(typed)));
}

bool sizeFits(uint32_t width, uint32_t height, size_t bytes) {
    // PNG allows at most 2^31 - 1 in either direction.
    constexpr uint32_t kLimit = std::numeric_limits<int32_t>::max();
    if (width == 0 || height == 0 || width > kLimit || height > kLimit) return false;
    // The 64-bit product cannot overflow, since both sides are below 2^31. The second test keeps
    // (stride + 1) * height, the size filteredRows reserves, within size_t.
    return uint64_t{width} * height * kPixelBytes == bytes && uint64_t{width} * kPixelBytes + 1 <= SIZE_MAX / height;
}

}  // namespace

int filterRow(std::span<const uint8_t> row, std::span<const uint8_t> above, std::span<uint8_t> filtered) {
    using Cost = uint64_t (*)(std::span<const uint8_t>, std::span<const uint8_t>, uint64_t);
    // Indexed by filter type, like kApply below, so the order in both tables must follow the PNG
    // type numbers.
    static constexpr Cost kCosts[] = {filterCost<0>, filterCost<1>, filterCost<2>, filterCost<3>, filterCost<4>};
    uint64_t bestCost = std::numeric_limits<uint64_t>::max();
    int bestType = 0;
    for (int type = 0; type < 5; ++type) {
        // A later type must be strictly cheaper: the lower type wins a tie.
        const uint64_t cost = kCosts[type](row, above, bestCost);
        if (cost < bestCost) {
            bestCost = cost;
            bestType = type;
        }
    }
    using Apply = void (*)(std::span<const uint8_t>, std::span<const uint8_t>, std::span<uint8_t>);
    static constexpr Apply kApply[] = {applyFilter<0>, applyFilter<1>, applyFilter<2>, applyFilter<3>, applyFilter<4>};
    kApply[bestType](row, above, filtered);
    return bestType;
}

std::string filteredRows(uint32_t width, uint32_t height, std::span<const uint8_t> rgb) {
    const size_t stride = size_t{width} * kPixelBytes;
    std::string out;
    // One type byte per row is added: 640 x 480 gives 1921 * 480 = 922,080 bytes.
    out.reserve((stride + 1) * height);
    std::vector<uint8_t> zeros(stride, 0), filtered(stride);
    for (uint32_t y = 0; y < height; ++y) {
        std::span<const uint8_t> row = rgb.subspan(y * stride, stride);
        std::span<const uint8_t> above = y == 0 ? std::span<const uint8_t>(zeros) : rgb.subspan((y - 1) * stride, stride);
        out.push_back(static_cast<char>(filterRow(row, above, filtered)));
        out.append(reinterpret_cast<const char*>(filtered.data()), filtered.size());
    }
    return out;
}

std::optional<std::string> encodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgb) {
    if (!sizeFits(width, height, rgb.size())) return std::nullopt;
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::string out(reinterpret_cast<const char*>(kSignature), sizeof kSignature);

    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    // The explicit length is needed because the literal contains zero bytes, which would otherwise
    // end the string early.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filter 0, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlibCompress(bytesOf(filteredRows(width, height, rgb))));
    putChunk(out, "IEND", std::string());
    return out;
}

bool writePng(const std::string& path, uint32_t width, uint32_t height, std::span<const uint8_t> rgb) {
    std::optional<std::string> png = encodePng(width, height, rgb);
    if (!png) return false;
    std::FILE* file = platform::openFile(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(png->data(), 1, png->size(), file) == png->size();
    // Buffered data may fail to reach the disk only here or at the close, so a full fwrite count
    // alone does not prove success.
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

}  // namespace velk
