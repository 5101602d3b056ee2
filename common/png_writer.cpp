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

constexpr size_t kPixelBytes = 3;

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

uint8_t predict(int type, std::span<const uint8_t> row, std::span<const uint8_t> above, size_t i) {
    const int left = i >= kPixelBytes ? row[i - kPixelBytes] : 0;
    const int up = above[i];
    const int upLeft = i >= kPixelBytes ? above[i - kPixelBytes] : 0;
    switch (type) {
    case 1: return static_cast<uint8_t>(left);
    case 2: return static_cast<uint8_t>(up);
    case 3: return static_cast<uint8_t>((left + up) / 2);
    case 4: return paeth(left, up, upLeft);
    default: return 0;
    }
}

void putBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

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
    return uint64_t{width} * height * kPixelBytes == bytes && uint64_t{width} * kPixelBytes + 1 <= SIZE_MAX / height;
}

}  // namespace

int filterRow(std::span<const uint8_t> row, std::span<const uint8_t> above, std::span<uint8_t> filtered) {
    std::vector<uint8_t> trial(row.size());
    uint64_t bestCost = std::numeric_limits<uint64_t>::max();
    int bestType = 0;
    for (int type = 0; type < 5; ++type) {
        uint64_t cost = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            const uint8_t v = static_cast<uint8_t>(row[i] - predict(type, row, above, i));
            trial[i] = v;
            cost += v < 128 ? v : 256u - v;
        }
        if (cost < bestCost) {
            bestCost = cost;
            bestType = type;
            std::copy(trial.begin(), trial.end(), filtered.begin());
        }
    }
    return bestType;
}

std::string filteredRows(uint32_t width, uint32_t height, std::span<const uint8_t> rgb) {
    const size_t stride = size_t{width} * kPixelBytes;
    std::string out;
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
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return written && flushed && closed;
}

}  // namespace velk
