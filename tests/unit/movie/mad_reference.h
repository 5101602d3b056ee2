/*
 * Turns one MAD chunk at a time into a planar picture, for the tests to compare with the engine's
 * decoder. ReferenceMadDecoder takes the header, quantiser table and code tables from the engine
 * and walks the macroblocks, pulling bits through ReferenceBitReader. A block is either copied
 * from the reference picture with a brightness offset, or built from coefficients by
 * referenceTransform. Two pictures and the index of the reference one survive between calls, so
 * one object must be given a stream's chunks in order.
 */
#pragma once
// The MAD decoder written plainly, step by step as the format is defined: a
// 32-bit bit cache refilled one word at a time, codes looked up from 16 peeked
// bits, the transform column by column and row by row, the planes addressed
// pixel by pixel. The decoder's fast paths are checked against it.
#include "engine/movie/mad_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk::test {

// The transform exactly as written: columns (with the flat-column shortcut)
// into a temporary block, then rows, every intermediate a 16-bit value.
inline void referenceTransform(std::array<std::int16_t, 64> s, std::uint8_t* out, int stride = 8) {
    // One pass over eight values. Products are computed as int and then cut to 16 bits, so large
    // inputs wrap at each named step; wider intermediates would change the pixels.
    const auto T = [](const std::int16_t* v, std::int16_t* o) {
        const auto n = [](int x) { return static_cast<std::int16_t>(x); };
        const std::int16_t a1 = n(v[1] + v[7]), a7 = n(v[1] - v[7]), a5 = n(v[5] + v[3]), a3 = n(v[5] - v[3]);
        const std::int16_t a2 = n(v[2] + v[6]), a6 = n((181 * (v[2] - v[6])) >> 8), a0 = n(v[0] + v[4]),
                           a4 = n(v[0] - v[4]);
        const std::int16_t c = n((473 * a7 - 196 * a3) >> 9), b3 = n((473 * a3 + 196 * a7) >> 9),
                           d = n((181 * (a1 - a5)) >> 8);
        const std::int16_t b0 = n(c + a1 + a5), b1 = n(c + d), b2 = n(b3 + d);
        const int outputs[8] = {a0 + a2 + a6 + b0, a4 + a6 + b1, a4 - a6 + b2, a0 - a2 - a6 + b3,
                                a0 - a2 - a6 - b3, a4 - a6 - b2, a4 + a6 - b1, a0 + a2 + a6 - b0};
        for (int i = 0; i < 8; ++i) o[i] = n(outputs[i]);
    };
    // The bias goes in before the passes, where it reaches each pixel equally. With only s[0] set,
    // a pixel is (s[0] + 4) >> 4: 11 gives 0, 12 gives 1.
    s[0] = static_cast<std::int16_t>(s[0] + 4);
    std::int16_t temporary[64], column[8], result[8];
    for (int c = 0; c < 8; ++c) {
        // With only column[0] non-zero, T would return that value eight times, so the shortcut
        // gives the same result.
        bool flat = true;
        for (int r = 0; r < 8; ++r) {
            column[r] = s[static_cast<std::size_t>(r * 8 + c)];
            if (r > 0 && column[r] != 0) flat = false;
        }
        if (!flat) T(column, result);
        for (int r = 0; r < 8; ++r) temporary[r * 8 + c] = flat ? column[0] : result[r];
    }
    for (int r = 0; r < 8; ++r) {
        T(temporary + r * 8, result);
        for (int c = 0; c < 8; ++c)
            out[r * stride + c] = static_cast<std::uint8_t>(std::clamp(result[c] >> 4, 0, 255));
    }
}

// 16-bit little-endian words, top bit first, zeros past the end; a 32-bit
// cache that takes the next word whenever 16 or fewer bits are left.
class ReferenceBitReader {
public:
    ReferenceBitReader(const std::uint8_t* data, std::size_t size) : data_(data), words_(size / 2) { fill(); }
    // Needs count from 1 to 17: zero would shift by 32, and fill() guarantees just 17 valid bits.
    std::uint32_t read(int count) {
        const std::uint32_t value = cache_ >> (32 - count);
        cache_ <<= count;
        valid_ -= count;
        fill();
        return value;
    }
    std::uint32_t peek16() const { return cache_ >> 16; }

private:
    void fill() {
        while (valid_ <= 16) {
            std::uint32_t word = 0;
            if (next_ < words_) word = static_cast<std::uint32_t>(data_[2 * next_] | data_[2 * next_ + 1] << 8);
            ++next_;
            // The word goes directly below the unread bits: with 7 left it is shifted by 9. The OR
            // relies on the bits under the valid ones being zero, which the left shift in read()
            // ensures.
            cache_ |= word << (16 - valid_);
            valid_ += 16;
        }
    }
    const std::uint8_t* data_;
    std::size_t words_;
    std::size_t next_ = 0;
    std::uint32_t cache_ = 0;
    int valid_ = 0;
};

class ReferenceMadDecoder {
public:
    // The result refers to one of the two internal pictures, so later calls overwrite it; copy it
    // to keep it.
    const MadFrame& decode(const std::uint8_t* bytes, std::size_t size) {
        const MadFrameHeader header = parseFrameHeader(bytes, size);
        // A new size clears both pictures, so a predicted picture arriving first reads luma 0 and
        // chroma 128.
        if (header.width != width_ || header.height != height_) {
            width_ = header.width;
            height_ = header.height;
            for (MadFrame& frame : frames_) {
                frame.width = width_;
                frame.height = height_;
                frame.y.assign(static_cast<std::size_t>(width_ * height_), 0);
                frame.cb.assign(static_cast<std::size_t>(width_ * height_ / 4), 128);
                frame.cr.assign(static_cast<std::size_t>(width_ * height_ / 4), 128);
            }
        }
        const std::array<std::int16_t, 64> q = madDequantisation(header.quantiser);
        MadFrame& picture = frames_[static_cast<std::size_t>(reference_ ^ 1)];
        const MadFrame& reference = frames_[static_cast<std::size_t>(reference_)];
        ReferenceBitReader bits(bytes + kMadHeaderSize, (size - kMadHeaderSize) / 2 * 2);
        for (int row = 0; row < height_ / 16; ++row)
            for (int column = 0; column < width_ / 16; ++column) {
                unsigned map = 0;
                int mvx = 0, mvy = 0;
                if (header.type != 'k') {
                    bool vector = true;
                    // Prefix 1 predicts all six blocks, 01 is followed by a six-bit map, and 00
                    // means six intra blocks without a vector.
                    if (bits.read(1) == 1)
                        map = 63;
                    else if (bits.read(1) == 0)
                        vector = false;
                    else
                        map = bits.read(6);
                    if (vector) {
                        mvx = motion(bits);
                        mvy = motion(bits);
                    }
                }
                for (int k = 0; k < 6; ++k) {
                    const bool luma = k < 4;
                    std::vector<std::uint8_t>& plane = luma ? picture.y : k == 4 ? picture.cb : picture.cr;
                    const std::vector<std::uint8_t>& source = luma ? reference.y : k == 4 ? reference.cb : reference.cr;
                    const int W = luma ? width_ : width_ / 2, H = luma ? height_ : height_ / 2;
                    const int x = luma ? (2 * column + (k & 1)) * 8 : 8 * column;
                    const int y = luma ? (2 * row + (k >> 1)) * 8 : 8 * row;
                    if (map >> k & 1) {
                        // Read before the range test, because the bits must be consumed even when
                        // the block is skipped.
                        const int offset = 2 * motion(bits);
                        // Division truncates towards zero: -3 becomes -1, where a right shift
                        // would give -2.
                        const int vx = luma ? mvx : mvx / 2, vy = luma ? mvy : mvy / 2;
                        const long long o = static_cast<long long>(y + vy) * W + x + vx;
                        // Only the linear start is tested, so a block may run over a side edge
                        // into the neighbouring row. For a 48x32 plane the last valid start is
                        // 1192, row 24 and column 40. A skipped block keeps what this buffer held
                        // before.
                        if (o < 0 || o >= static_cast<long long>(H - 7) * W - 7) continue;
                        for (int r = 0; r < 8; ++r)
                            for (int c = 0; c < 8; ++c)
                                plane[static_cast<std::size_t>((y + r) * W + x + c)] = static_cast<std::uint8_t>(
                                    std::clamp(source[static_cast<std::size_t>(o + r * W + c)] + offset, 0, 255));
                    } else {
                        std::uint8_t pixels[64];
                        referenceTransform(coefficients(bits, q), pixels);
                        for (int r = 0; r < 8; ++r)
                            for (int c = 0; c < 8; ++c)
                                plane[static_cast<std::size_t>((y + r) * W + x + c)] = pixels[r * 8 + c];
                    }
                }
            }
        // An 'e' picture does not become the reference, and the next picture overwrites it. A
        // throw skips this line too, leaving the old reference in force.
        if (header.type != 'e') reference_ ^= 1;
        return picture;
    }

private:
    // Gives -16 to 16: after the leading 1, a positive code 0 means 1, a negative code 0 means -16
    // and a negative 15 means -1.
    static int motion(ReferenceBitReader& bits) {
        if (bits.read(1) == 0) return 0;
        const bool negative = bits.read(1) == 1;
        const int v = static_cast<int>(bits.read(4));
        return negative ? v - 16 : v + 1;
    }

    static std::array<std::int16_t, 64> coefficients(ReferenceBitReader& bits, const std::array<std::int16_t, 64>& q) {
        const MadTables& tables = madTables();
        std::array<std::int16_t, 64> out{};
        // The signed byte is moved to 0 to 255 before scaling: 0x80 gives 0 and 0x7F gives 255.
        out[0] = static_cast<std::int16_t>((static_cast<std::int8_t>(bits.read(8)) + 128) * q[0]);
        int p = 0;
        for (;;) {
            const std::uint32_t window = bits.peek16();
            // Six leading zero bits select the long table, indexed by the next ten bits; otherwise
            // the top eight index the short one. Peeking consumes nothing until the code's length
            // is known.
            const MadCode code =
                (window >> 10) != 0 ? tables.shortCodes[window >> 8] : tables.longCodes[window & 0x3FF];
            // The tests compare error texts, so both messages here must match the engine decoder's
            // exactly.
            if (code.kind == MadCode::invalid) throw std::runtime_error("MAD: ungültiger Code im Block");
            bits.read(code.length);
            if (code.kind == MadCode::endOfBlock) return out;
            int level, run;
            bool negative;
            if (code.kind == MadCode::escape) {
                level = static_cast<int>(bits.read(10));
                if (level >= 512) level -= 1024;
                run = static_cast<int>(bits.read(6));
                negative = level < 0;
            } else {
                level = code.level;
                run = code.run;
                negative = bits.read(1) == 1;
            }
            p += run + 1;
            // Must precede the zigzag lookup, since an escape's run alone can reach 63.
            if (p > 63) throw std::runtime_error("MAD: Block hat mehr als 64 Koeffizienten");
            const unsigned j = tables.zigzag[static_cast<std::size_t>(p)];
            // Works on the magnitude and makes it odd: 6 becomes 5, 7 stays 7. A product that
            // shifts down to 0 becomes -1, so an escape with level 0 stores -1.
            const int value = (((std::abs(level) * q[j]) >> 4) - 1) | 1;
            out[j] = static_cast<std::int16_t>(negative ? -value : value);
        }
    }

    std::array<MadFrame, 2> frames_;
    // Index of the picture that prediction reads; the other one is written next.
    int reference_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velk::test
