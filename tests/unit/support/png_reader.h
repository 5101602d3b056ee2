#pragma once
// Reads a PNG of 8-bit RGB pixels with zlib, independently of the project's
// encoder: chunk layout, every CRC, the zlib stream ending exactly at its
// end, and the PNG filters undone. For the tests and the benchmarks.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velk::test {

struct PngPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<int> filters;  // the filter type of each row
    std::string error;         // empty when the file read cleanly
};

// zlib's own inflate of a whole stream (it checks the Adler-32); nothing
// unless the stream ends exactly at the data's end with `expected` bytes.
inline bool inflateExactly(const std::string& stream, size_t expected, std::vector<uint8_t>& out) {
    out.assign(expected + 1, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const bool ended = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    return ended && out.size() == expected;
}

inline PngPicture readPng(const std::string& png) {
    PngPicture picture;
    auto fail = [&](std::string why) {
        picture.error = std::move(why);
        return picture;
    };
    auto be32 = [&](size_t at) {
        return (uint32_t{uint8_t(png[at])} << 24) | (uint32_t{uint8_t(png[at + 1])} << 16) |
               (uint32_t{uint8_t(png[at + 2])} << 8) | uint8_t(png[at + 3]);
    };
    if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return fail("no PNG signature");
    std::string idat, order;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = be32(at);
        if (length > png.size() - at - 12) return fail("chunk longer than the file");
        const std::string type = png.substr(at + 4, 4);
        const uLong crc = ::crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        if (be32(at + 8 + length) != crc) return fail("bad CRC of " + type);
        order += type;
        if (type == "IHDR") {
            picture.width = be32(at + 8);
            picture.height = be32(at + 12);
            if (png.compare(at + 16, 5, std::string("\x08\x02\x00\x00\x00", 5)) != 0) return fail("not 8-bit RGB");
        } else if (type == "IDAT") {
            idat += png.substr(at + 8, length);
        } else if (type == "IEND" && length != 0) {
            return fail("IEND with data");
        }
        at += 12 + length;
    }
    if (at != png.size()) return fail("bytes after the last chunk");
    if (order != "IHDRIDATIEND") return fail("chunks " + order);
    if (idat.size() < 2 || uint8_t(idat[0]) != 0x78 || uint8_t(idat[1]) != 0x01) return fail("zlib header");
    const size_t stride = size_t{picture.width} * 3;
    std::vector<uint8_t> rows;
    if (!inflateExactly(idat, (stride + 1) * picture.height, rows)) return fail("zlib stream");
    picture.rgb.assign(stride * picture.height, 0);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const int type = rows[y * (stride + 1)];
        picture.filters.push_back(type);
        const uint8_t* in = &rows[y * (stride + 1) + 1];
        uint8_t* out = &picture.rgb[y * stride];
        const uint8_t* up = y ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            int p = 0;
            if (type == 1) p = a;
            else if (type == 2) p = b;
            else if (type == 3) p = (a + b) / 2;
            else if (type == 4) {
                const int e = a + b - c, pa = std::abs(e - a), pb = std::abs(e - b), pc = std::abs(e - c);
                p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            out[i] = uint8_t(in[i] + p);
        }
    }
    return picture;
}

}  // namespace velk::test
