#include "engine/movie/mad_decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velk {
namespace {

// The MPEG-1 DCT coefficient codes (without their sign bit), by run and level.
struct CodeText {
    const char* bits;
    std::uint8_t run, level;
};
constexpr CodeText kCodes[] = {
    {"11", 0, 1}, {"011", 1, 1}, {"0100", 0, 2}, {"0101", 2, 1}, {"00101", 0, 3}, {"00111", 3, 1},
    {"00110", 4, 1}, {"000110", 1, 2}, {"000111", 5, 1}, {"000101", 6, 1}, {"000100", 7, 1},
    {"0000110", 0, 4}, {"0000100", 2, 2}, {"0000111", 8, 1}, {"0000101", 9, 1},
    {"00100110", 0, 5}, {"00100001", 0, 6}, {"00100101", 1, 3}, {"00100100", 3, 2}, {"00100111", 10, 1},
    {"00100011", 11, 1}, {"00100010", 12, 1}, {"00100000", 13, 1},
    {"0000001010", 0, 7}, {"0000001100", 1, 4}, {"0000001011", 2, 3}, {"0000001111", 4, 2},
    {"0000001001", 5, 2}, {"0000001110", 14, 1}, {"0000001101", 15, 1}, {"0000001000", 16, 1},
    {"000000011101", 0, 8}, {"000000011000", 0, 9}, {"000000010011", 0, 10}, {"000000010000", 0, 11},
    {"000000011011", 1, 5}, {"000000010100", 2, 4}, {"000000011100", 3, 3}, {"000000010010", 4, 3},
    {"000000011110", 6, 2}, {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1},
    {"000000011010", 18, 1}, {"000000011001", 19, 1}, {"000000010111", 20, 1}, {"000000010110", 21, 1},
    {"0000000011010", 0, 12}, {"0000000011001", 0, 13}, {"0000000011000", 0, 14}, {"0000000010111", 0, 15},
    {"0000000010110", 1, 6}, {"0000000010101", 1, 7}, {"0000000010100", 2, 5}, {"0000000010011", 3, 4},
    {"0000000010010", 5, 3}, {"0000000010001", 9, 2}, {"0000000010000", 10, 2}, {"0000000011111", 22, 1},
    {"0000000011110", 23, 1}, {"0000000011101", 24, 1}, {"0000000011100", 25, 1}, {"0000000011011", 26, 1},
    {"00000000011111", 0, 16}, {"00000000011110", 0, 17}, {"00000000011101", 0, 18},
    {"00000000011100", 0, 19}, {"00000000011011", 0, 20}, {"00000000011010", 0, 21},
    {"00000000011001", 0, 22}, {"00000000011000", 0, 23}, {"00000000010111", 0, 24},
    {"00000000010110", 0, 25}, {"00000000010101", 0, 26}, {"00000000010100", 0, 27},
    {"00000000010011", 0, 28}, {"00000000010010", 0, 29}, {"00000000010001", 0, 30},
    {"00000000010000", 0, 31},
    {"000000000011000", 0, 32}, {"000000000010111", 0, 33}, {"000000000010110", 0, 34},
    {"000000000010101", 0, 35}, {"000000000010100", 0, 36}, {"000000000010011", 0, 37},
    {"000000000010010", 0, 38}, {"000000000010001", 0, 39}, {"000000000010000", 0, 40},
    {"000000000011111", 1, 8}, {"000000000011110", 1, 9}, {"000000000011101", 1, 10},
    {"000000000011100", 1, 11}, {"000000000011011", 1, 12}, {"000000000011010", 1, 13},
    {"000000000011001", 1, 14},
    {"0000000000010011", 1, 15}, {"0000000000010010", 1, 16}, {"0000000000010001", 1, 17},
    {"0000000000010000", 1, 18}, {"0000000000010100", 6, 3}, {"0000000000011010", 11, 2},
    {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2}, {"0000000000010111", 14, 2},
    {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2}, {"0000000000011111", 27, 1},
    {"0000000000011110", 28, 1}, {"0000000000011101", 29, 1}, {"0000000000011100", 30, 1},
    {"0000000000011011", 31, 1},
};
static_assert(std::size(kCodes) == 111);

constexpr std::uint8_t kIntraMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34,  //
    16, 16, 22, 24, 27, 29, 34, 37,  //
    19, 22, 26, 27, 29, 34, 34, 38,  //
    22, 22, 26, 27, 29, 34, 37, 40,  //
    22, 26, 27, 29, 32, 35, 40, 48,  //
    26, 27, 29, 32, 35, 40, 48, 58,  //
    26, 27, 29, 34, 38, 46, 56, 69,  //
    27, 29, 35, 38, 46, 56, 69, 83,
};

// Places `entry` at every index of `table` whose top bits are `bits` (given
// as `length` bits of an index of `width` bits).
template <std::size_t N>
void fill(std::array<MadCode, N>& table, std::uint32_t bits, int length, int width, MadCode entry) {
    const std::uint32_t first = bits << (width - length);
    const std::uint32_t count = 1u << (width - length);
    for (std::uint32_t i = 0; i < count; ++i) table[first + i] = entry;
}

void place(MadTables& t, const char* text, MadCode entry) {
    const int length = static_cast<int>(std::strlen(text));
    std::uint32_t bits = 0;
    for (int i = 0; i < length; ++i) bits = bits << 1 | static_cast<std::uint32_t>(text[i] - '0');
    entry.length = static_cast<std::uint8_t>(length);
    if (bits >> std::max(length - 6, 0) != 0 || length < 6)
        fill(t.shortCodes, bits, length, 8, entry);
    else
        fill(t.longCodes, bits, length - 6, 10, entry);  // the six leading zeros are implied
}

MadTables buildTables() {
    MadTables t;
    // The zig-zag scan walks the anti-diagonals, alternating direction.
    int position = 0;
    for (int sum = 0; sum < 15; ++sum) {
        for (int i = 0; i < 8; ++i) {
            const int row = sum % 2 == 0 ? sum - i : i;
            const int column = sum - row;
            if (row < 0 || row > 7 || column < 0 || column > 7) continue;
            t.zigzag[static_cast<std::size_t>(position++)] = static_cast<std::uint8_t>(row * 8 + column);
        }
    }
    std::copy(std::begin(kIntraMatrix), std::end(kIntraMatrix), t.intraMatrix.begin());
    double a[8];
    a[0] = 1.0;
    for (int j = 1; j < 8; ++j) a[j] = std::cos(j * std::numbers::pi / 16.0) * std::numbers::sqrt2;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            t.idctScale[static_cast<std::size_t>(r * 8 + c)] =
                static_cast<std::int32_t>(std::lround(4096.0 / (a[r] * a[c])));

    for (const CodeText& code : kCodes) place(t, code.bits, {MadCode::code, 0, code.run, code.level});
    place(t, "10", {MadCode::endOfBlock, 0, 0, 0});
    place(t, "000001", {MadCode::escape, 0, 0, 0});
    return t;
}

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("MAD: " + message); }

std::uint16_t u16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Kept as a 16-bit value, as every intermediate of the transform is.
inline std::int16_t narrow(int value) { return static_cast<std::int16_t>(value); }

// The 8-point transform.
inline void transform8(const std::int16_t s[8], std::int16_t o[8]) {
    const std::int16_t a1 = narrow(s[1] + s[7]), a7 = narrow(s[1] - s[7]);
    const std::int16_t a5 = narrow(s[5] + s[3]), a3 = narrow(s[5] - s[3]);
    const std::int16_t a2 = narrow(s[2] + s[6]), a6 = narrow((181 * (s[2] - s[6])) >> 8);
    const std::int16_t a0 = narrow(s[0] + s[4]), a4 = narrow(s[0] - s[4]);
    const std::int16_t c = narrow((473 * a7 - 196 * a3) >> 9);
    const std::int16_t b3 = narrow((473 * a3 + 196 * a7) >> 9);
    const std::int16_t d = narrow((181 * (a1 - a5)) >> 8);
    const std::int16_t b0 = narrow(c + a1 + a5), b1 = narrow(c + d), b2 = narrow(b3 + d);
    o[0] = narrow(a0 + a2 + a6 + b0);
    o[1] = narrow(a4 + a6 + b1);
    o[2] = narrow(a4 - a6 + b2);
    o[3] = narrow(a0 - a2 - a6 + b3);
    o[4] = narrow(a0 - a2 - a6 - b3);
    o[5] = narrow(a4 - a6 - b2);
    o[6] = narrow(a4 + a6 - b1);
    o[7] = narrow(a0 + a2 + a6 - b0);
}

inline std::uint8_t clampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

int motionCode(MadBitReader& bits) {
    if (bits.read(1) == 0) return 0;
    const bool negative = bits.read(1) != 0;
    const int v = static_cast<int>(bits.read(4));
    return negative ? v - 16 : v + 1;
}

// Which coefficients of a block are set, as bits: bit r (0..7) when row r
// has one besides the DC, bit 8 + c when column c has one below row 0, bit
// 16 + c when column c has one besides the DC anywhere.
using BlockShape = std::uint32_t;
constexpr BlockShape kRowsMask = 0xFF;
constexpr int kColumnsBelowShift = 8, kColumnsShift = 16;

constexpr BlockShape shapeBit(unsigned j) {
    return 1u << (j >> 3) | (j >= 8 ? 1u << (kColumnsBelowShift + (j & 7)) : 0u) | 1u << (kColumnsShift + (j & 7));
}

// One scan position of a frame: where its coefficient goes, the factor it
// is dequantised with and its shape bit.
struct ScanStep {
    std::int32_t factor;
    std::uint32_t shape;
    std::uint32_t raster;
};
using Scan = std::array<ScanStep, 64>;

Scan scanOf(const MadTables& tables, const std::array<std::int16_t, 64>& q) {
    Scan scan{};
    for (std::size_t p = 0; p < 64; ++p) {
        const unsigned j = tables.zigzag[p];
        scan[p] = {q[j], shapeBit(j), j};
    }
    return scan;
}

// The code tables as the block decoder reads them: each entry one bit wider
// than the code tables, so that a code's sign bit is part of its index, and
// first the number of bits it consumes with its sign bit or its escape
// fields, so that the reader drops them before it looks at the kind.
struct StepCode {
    std::uint8_t bits;  // 0 for an invalid code
    MadCode::Kind kind;
    std::uint8_t run;
    std::uint8_t level;
    std::int32_t negative;  // 0 or -1
};
struct StepTables {
    std::array<StepCode, 512> shortCodes;   // by 9 bits
    std::array<StepCode, 2048> longCodes;   // by the 11 bits after the six zeros
};

// The entry of `code` whose index of `width` bits holds `codeBits` bits of
// the code from its top.
StepCode stepOf(const MadCode& code, std::uint32_t index, int width, int codeBits) {
    StepCode step{0, code.kind, code.run, code.level, 0};
    if (code.kind == MadCode::code) {
        step.bits = static_cast<std::uint8_t>(code.length + 1);
        step.negative = -static_cast<std::int32_t>(index >> (width - 1 - codeBits) & 1);
    } else if (code.kind == MadCode::escape) {
        step.bits = static_cast<std::uint8_t>(code.length + 16);
    } else if (code.kind == MadCode::endOfBlock) {
        step.bits = code.length;
    }
    return step;
}

const StepTables& stepTables() {
    static const StepTables tables = [] {
        StepTables t{};
        const MadTables& codes = madTables();
        for (std::uint32_t i = 0; i < t.shortCodes.size(); ++i) {
            const MadCode& code = codes.shortCodes[i >> 1];
            t.shortCodes[i] = stepOf(code, i, 9, code.length);
        }
        for (std::uint32_t i = 0; i < t.longCodes.size(); ++i) {
            const MadCode& code = codes.longCodes[i >> 1];
            t.longCodes[i] = stepOf(code, i, 11, code.length - 6);
        }
        return t;
    }();
    return tables;
}

// Decodes one intra block into `coefficients` (all zero on entry; the
// transform leaves them so). The reader's state lives in locals for the
// block so that it stays in registers.
BlockShape decodeCoefficients(MadBitReader& reader, const StepTables& tables, const Scan& scan, std::int32_t dcFactor,
                              std::int16_t* coefficients) {
    MadBitReader bits = reader;
    // Every step below consumes at most 22 bits (an escape) and starts
    // with at least 24 valid.
    if (bits.valid() < 24) bits.refill();
    const int dc = static_cast<std::int8_t>(bits.peek(8));
    bits.drop(8);
    coefficients[0] = narrow((dc + 128) * dcFactor);
    BlockShape shape = 0;
    int position = 0;
    for (;;) {
        if (bits.valid() < 24) bits.refill();
        const std::uint32_t window = bits.cache();
        const StepCode code =
            (window >> 26) != 0 ? tables.shortCodes[window >> 23] : tables.longCodes[window >> 15 & 0x7FF];
        bits.drop(code.bits);
        int level;
        int run;
        std::int32_t negative;  // 0 or -1
        if (code.kind == MadCode::code) [[likely]] {
            level = code.level;
            run = code.run;
            negative = code.negative;
        } else if (code.kind == MadCode::endOfBlock) {
            if (bits.valid() <= 16) bits.refill();
            reader = bits;
            return shape;
        } else if (code.kind == MadCode::escape) {
            const std::uint32_t escaped = window << 6;  // after "000001"
            level = static_cast<int>(escaped >> 22);
            if (level >= 512) level -= 1024;
            run = static_cast<int>(escaped >> 16 & 0x3F);
            negative = level < 0 ? -1 : 0;
            level = level < 0 ? -level : level;
        } else {
            fail("ungültiger Code im Block");
        }
        position += run + 1;
        if (position > 63) fail("Block hat mehr als 64 Koeffizienten");
        const ScanStep& step = scan[static_cast<std::size_t>(position)];
        const int value = (((level * step.factor) >> 4) - 1) | 1;
        coefficients[step.raster] = narrow((value ^ negative) - negative);
        shape |= step.shape;
    }
}

BlockShape shapeOf(const std::array<std::int16_t, 64>& coefficients) {
    BlockShape shape = 0;
    for (unsigned j = 1; j < 64; ++j)
        if (coefficients[j] != 0) shape |= shapeBit(j);
    return shape;
}

void writeRow(const std::int16_t* row, std::uint8_t* out) {
    for (int c = 0; c < 8; ++c) out[c] = clampByte(row[c] >> 4);
}

// The 8-point transform of eight vectors at once: in[k * 8 + lane] is value k
// of lane `lane`, and so is out. Values `used` and beyond are zero in every
// lane and are not read; the arithmetic is the same with them as zeros.
template <int used>
inline void transformLanes(const std::int16_t* in, std::int16_t* out) {
    const auto at = [in](int k, int i) { return k < used ? static_cast<int>(in[k * 8 + i]) : 0; };
    for (int i = 0; i < 8; ++i) {
        const int s0 = at(0, i), s1 = at(1, i), s2 = at(2, i), s3 = at(3, i), s4 = at(4, i), s5 = at(5, i),
                  s6 = at(6, i), s7 = at(7, i);
        const std::int16_t a1 = narrow(s1 + s7), a7 = narrow(s1 - s7);
        const std::int16_t a5 = narrow(s5 + s3), a3 = narrow(s5 - s3);
        const std::int16_t a2 = narrow(s2 + s6), a6 = narrow((181 * (s2 - s6)) >> 8);
        const std::int16_t a0 = narrow(s0 + s4), a4 = narrow(s0 - s4);
        const std::int16_t c = narrow((473 * a7 - 196 * a3) >> 9);
        const std::int16_t b3 = narrow((473 * a3 + 196 * a7) >> 9);
        const std::int16_t d = narrow((181 * (a1 - a5)) >> 8);
        const std::int16_t b0 = narrow(c + a1 + a5), b1 = narrow(c + d), b2 = narrow(b3 + d);
        out[i] = narrow(a0 + a2 + a6 + b0);
        out[8 + i] = narrow(a4 + a6 + b1);
        out[16 + i] = narrow(a4 - a6 + b2);
        out[24 + i] = narrow(a0 - a2 - a6 + b3);
        out[32 + i] = narrow(a0 - a2 - a6 - b3);
        out[40 + i] = narrow(a4 - a6 - b2);
        out[48 + i] = narrow(a4 + a6 - b1);
        out[56 + i] = narrow(a0 + a2 + a6 - b0);
    }
}

inline void transpose(const std::int16_t* in, std::int16_t* out) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) out[c * 8 + r] = in[r * 8 + c];
}

// Both transforms of a block whose rows `rows` and columns `columns` (as
// masks) may hold coefficients besides the DC, through the eight-lane
// transform: the columns first, then (transposed) the rows. A flat column
// run through the transform comes out flat, so every column can take the
// same path. Rows 4..7 without coefficients are zeros for the column
// transforms; columns 4..7 without them stay zero through those and are
// zeros for the row transforms.
void transformBlockPortable(const std::int16_t* coefficients, unsigned rows, unsigned columns, std::uint8_t* out,
                            int stride) {
    std::int16_t temporary[64], transposed[64], pixels[64];
    if (rows < 16)
        transformLanes<4>(coefficients, temporary);
    else
        transformLanes<8>(coefficients, temporary);
    transpose(temporary, transposed);
    if (columns < 16)
        transformLanes<4>(transposed, pixels);
    else
        transformLanes<8>(transposed, pixels);
    transpose(pixels, temporary);
    for (int r = 0; r < 8; ++r, out += stride) writeRow(temporary + r * 8, out);
}

#if defined(__SSE2__)
// The same with SSE2: eight 16-bit lanes per register, whose additions wrap
// as the transform's 16-bit intermediates do, and whose products with the
// constants are formed whole in 32 bits (pmaddwd) before the shift.
using Lanes = __m128i;

// The weights w0, w1 for pairs (x, y).
inline Lanes weights(short w0, short w1) { return _mm_set_epi16(w1, w0, w1, w0, w1, w0, w1, w0); }

// (w0 * x + w1 * y) >> shift, kept to its low 16 bits, in every lane.
template <int shift>
inline Lanes weighted(Lanes x, Lanes y, Lanes w) {
    const Lanes low = _mm_madd_epi16(_mm_unpacklo_epi16(x, y), w);
    const Lanes high = _mm_madd_epi16(_mm_unpackhi_epi16(x, y), w);
    // Bits shift .. shift + 15 of each sum, sign-extended, so the packing
    // below never saturates.
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16 - shift), 16),
                           _mm_srai_epi32(_mm_slli_epi32(high, 16 - shift), 16));
}

template <int used>
inline void transformVectors(const Lanes* s, Lanes* o) {
    const auto in = [s](int k) { return k < used ? s[k] : _mm_setzero_si128(); };
    const Lanes s0 = in(0), s1 = in(1), s2 = in(2), s3 = in(3), s4 = in(4), s5 = in(5), s6 = in(6), s7 = in(7);
    const Lanes a1 = _mm_add_epi16(s1, s7), a7 = _mm_sub_epi16(s1, s7);
    const Lanes a5 = _mm_add_epi16(s5, s3), a3 = _mm_sub_epi16(s5, s3);
    const Lanes a2 = _mm_add_epi16(s2, s6), a6 = weighted<8>(s2, s6, weights(181, -181));
    const Lanes a0 = _mm_add_epi16(s0, s4), a4 = _mm_sub_epi16(s0, s4);
    const Lanes c = weighted<9>(a7, a3, weights(473, -196));
    const Lanes b3 = weighted<9>(a7, a3, weights(196, 473));
    const Lanes d = weighted<8>(a1, a5, weights(181, -181));
    const Lanes b0 = _mm_add_epi16(c, _mm_add_epi16(a1, a5)), b1 = _mm_add_epi16(c, d), b2 = _mm_add_epi16(b3, d);
    const Lanes even0 = _mm_add_epi16(_mm_add_epi16(a0, a2), a6), even3 = _mm_sub_epi16(_mm_sub_epi16(a0, a2), a6);
    const Lanes even1 = _mm_add_epi16(a4, a6), even2 = _mm_sub_epi16(a4, a6);
    o[0] = _mm_add_epi16(even0, b0);
    o[1] = _mm_add_epi16(even1, b1);
    o[2] = _mm_add_epi16(even2, b2);
    o[3] = _mm_add_epi16(even3, b3);
    o[4] = _mm_sub_epi16(even3, b3);
    o[5] = _mm_sub_epi16(even2, b2);
    o[6] = _mm_sub_epi16(even1, b1);
    o[7] = _mm_sub_epi16(even0, b0);
}

inline void transposeVectors(Lanes* r) {
    const Lanes a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const Lanes a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const Lanes a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const Lanes a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const Lanes b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const Lanes b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const Lanes b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const Lanes b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4);
    r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5);
    r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6);
    r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7);
    r[7] = _mm_unpackhi_epi64(b3, b7);
}

void transformBlock(const std::int16_t* coefficients, unsigned rows, unsigned columns, std::uint8_t* out,
                    int stride) {
    Lanes v[8], o[8];
    for (int k = 0; k < 8; ++k)
        v[k] = _mm_loadu_si128(reinterpret_cast<const Lanes*>(coefficients + 8 * k));
    if (rows < 16)
        transformVectors<4>(v, o);
    else
        transformVectors<8>(v, o);
    transposeVectors(o);
    if (columns < 16)
        transformVectors<4>(o, v);
    else
        transformVectors<8>(o, v);
    transposeVectors(v);
    // >> 4 and the clamp to 0..255 (the unsigned saturation of the packing).
    for (int r = 0; r < 8; r += 2, out += 2 * stride) {
        const Lanes pair = _mm_packus_epi16(_mm_srai_epi16(v[r], 4), _mm_srai_epi16(v[r + 1], 4));
        _mm_storel_epi64(reinterpret_cast<Lanes*>(out), pair);
        _mm_storel_epi64(reinterpret_cast<Lanes*>(out + stride), _mm_srli_si128(pair, 8));
    }
}
#else
void transformBlock(const std::int16_t* coefficients, unsigned rows, unsigned columns, std::uint8_t* out,
                    int stride) {
    transformBlockPortable(coefficients, rows, columns, out, stride);
}
#endif

// The transform with the shortcuts that give the same pixels: a column
// without coefficients below row 0 is that value all the way down, so a block
// with nothing below row 0 has eight equal rows, and a block of its DC alone
// is flat.
// Inlined into the block loop: most blocks take a short path.
template <bool portable = false>
[[gnu::always_inline]] inline void inverseTransform(std::int16_t* coefficients, BlockShape shape, std::uint8_t* out,
                                                   int stride) {
    coefficients[0] = narrow(coefficients[0] + 4);
    const unsigned rows = shape & kRowsMask;
    const unsigned columnsBelow = shape >> kColumnsBelowShift & 0xFF;
    const unsigned columns = shape >> kColumnsShift & 0xFF;
    if (rows == 0) {
        const std::uint8_t value = clampByte(coefficients[0] >> 4);
        for (int r = 0; r < 8; ++r, out += stride) std::memset(out, value, 8);
        return;
    }
    std::int16_t result[8];
    if (columnsBelow == 0) {
        transform8(coefficients, result);
        writeRow(result, out);
        for (int r = 1; r < 8; ++r) std::memcpy(out + r * stride, out, 8);
        return;
    }
    if (columns == 1) {
        // Only column 0 is set: the other columns stay zero, so each row of
        // the temporary block is its first value alone and comes out flat.
        std::int16_t column[8];
        for (int r = 0; r < 8; ++r) column[r] = coefficients[r * 8];
        transform8(column, result);
        for (int r = 0; r < 8; ++r, out += stride) std::memset(out, clampByte(result[r] >> 4), 8);
        return;
    }
    if constexpr (portable)
        transformBlockPortable(coefficients, rows, columns, out, stride);
    else
        transformBlock(coefficients, rows, columns, out, stride);
}

// Copies the 8 x 8 block at (x, y) from `reference` displaced by (vx, vy),
// adding `offset`; a source that would start outside the plane leaves the
// block as it is.
void copyWithOffset(const std::uint8_t* reference, std::uint8_t* picture, int W, int H, int x, int y, int vx,
                    int vy, int offset) {
    const long long o = static_cast<long long>(y + vy) * W + x + vx;
    if (o < 0 || o >= static_cast<long long>(H - 7) * W - 7) return;
    // The last byte read, o + 7 W + 7, lies below H W.
    const std::uint8_t* from = reference + o;
    std::uint8_t* to = picture + static_cast<std::ptrdiff_t>(y) * W + x;
#if defined(__SSE2__)
    // The offset (-32..32) added or taken away with unsigned saturation:
    // exactly the clamp to 0..255.
    const Lanes amount = _mm_set1_epi8(static_cast<char>(offset < 0 ? -offset : offset));
    for (int r = 0; r < 8; ++r, from += W, to += W) {
        const Lanes row = _mm_loadl_epi64(reinterpret_cast<const Lanes*>(from));
        _mm_storel_epi64(reinterpret_cast<Lanes*>(to),
                         offset < 0 ? _mm_subs_epu8(row, amount) : _mm_adds_epu8(row, amount));
    }
#else
    for (int r = 0; r < 8; ++r, from += W, to += W)
        for (int c = 0; c < 8; ++c) to[c] = clampByte(from[c] + offset);
#endif
}

}  // namespace

const MadTables& madTables() {
    static const MadTables tables = buildTables();
    return tables;
}

MadFrameHeader parseFrameHeader(const std::uint8_t* bytes, std::size_t size) {
    if (size < kMadHeaderSize || std::memcmp(bytes, "MAD", 3) != 0) fail("kein Bild-Chunk");
    MadFrameHeader header;
    header.type = static_cast<char>(bytes[3]);
    if (header.type != 'e' && header.type != 'k' && header.type != 'm') fail("unbekannte Bildart");
    header.frameDuration = u16At(bytes + 14);
    header.width = u16At(bytes + 16);
    header.height = u16At(bytes + 18);
    header.quantiser = bytes[21];
    const auto fits = [](int v) { return v >= 16 && v <= 1024 && v % 16 == 0; };
    if (!fits(header.width) || !fits(header.height))
        fail("Bildmaße " + std::to_string(header.width) + " x " + std::to_string(header.height));
    return header;
}

std::array<std::int16_t, 64> madDequantisation(std::uint8_t quantiser) {
    const MadTables& tables = madTables();
    std::array<std::int16_t, 64> q{};
    q[0] = narrow((tables.idctScale[0] * 8) >> 11);
    for (std::size_t k = 1; k < 64; ++k) {
        // At most 83 x 53809 x 255, well inside 32 bits. High quantisers give
        // factors beyond 16 bits; the files were made with the low 16 bits of
        // them, so those are kept (a defined modular narrowing).
        const std::int32_t wide = (tables.intraMatrix[k] * tables.idctScale[k] * quantiser + 32) >> 10;
        q[k] = narrow(wide);
    }
    return q;
}

MadCode readMadCode(MadBitReader& bits) {
    const MadTables& tables = madTables();
    const std::uint32_t window = bits.peek(16);
    const MadCode code = (window >> 10) != 0 ? tables.shortCodes[window >> 8] : tables.longCodes[window & 0x3FF];
    if (code.kind != MadCode::invalid) bits.skip(code.length);
    return code;
}

void madInverseTransform(std::array<std::int16_t, 64>& coefficients, std::uint8_t* out, int stride) {
    inverseTransform(coefficients.data(), shapeOf(coefficients), out, stride);
}

void madInverseTransformPortable(std::array<std::int16_t, 64>& coefficients, std::uint8_t* out, int stride) {
    inverseTransform<true>(coefficients.data(), shapeOf(coefficients), out, stride);
}

void MadDecoder::resize(int width, int height) {
    for (MadFrame& frame : frames_) {
        frame.width = width;
        frame.height = height;
        const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        frame.y.assign(luma, 0);
        frame.cb.assign(luma / 4, 128);
        frame.cr.assign(luma / 4, 128);
    }
    width_ = width;
    height_ = height;
}

const MadFrame& MadDecoder::decode(const std::uint8_t* bytes, std::size_t size) {
    const MadFrameHeader header = parseFrameHeader(bytes, size);
    if (header.width != width_ || header.height != height_) resize(header.width, header.height);
    const std::array<std::int16_t, 64> q = madDequantisation(header.quantiser);
    const MadTables& tables = madTables();
    const Scan scan = scanOf(tables, q);
    const StepTables& steps = stepTables();

    MadFrame& picture = frames_[static_cast<std::size_t>(reference_ ^ 1)];
    const MadFrame& reference = frames_[static_cast<std::size_t>(reference_)];
    MadBitReader bits(bytes + kMadHeaderSize, (size - kMadHeaderSize) & ~static_cast<std::size_t>(1));
    const bool predicted = header.type != 'k';
    const int W = width_, H = height_, halfW = W / 2, halfH = H / 2;
    std::array<std::int16_t, 64> coefficients{};

    for (int row = 0; row < H / 16; ++row) {
        for (int column = 0; column < W / 16; ++column) {
            unsigned map = 0;
            int mvx = 0, mvy = 0;
            if (predicted) {
                bool withVector = true;
                if (bits.read(1) == 1) {
                    map = 63;
                } else if (bits.read(1) == 0) {
                    withVector = false;
                } else {
                    map = bits.read(6);
                }
                if (withVector) {
                    mvx = motionCode(bits);
                    mvy = motionCode(bits);
                }
            }
            for (int k = 0; k < 6; ++k) {
                std::uint8_t* plane;
                const std::uint8_t* source;
                int stride, planeHeight, x, y, vx, vy;
                if (k < 4) {
                    plane = picture.y.data();
                    source = reference.y.data();
                    stride = W;
                    planeHeight = H;
                    x = (2 * column + (k & 1)) * 8;
                    y = (2 * row + (k >> 1)) * 8;
                    vx = mvx;
                    vy = mvy;
                } else {
                    plane = k == 4 ? picture.cb.data() : picture.cr.data();
                    source = k == 4 ? reference.cb.data() : reference.cr.data();
                    stride = halfW;
                    planeHeight = halfH;
                    x = 8 * column;
                    y = 8 * row;
                    vx = mvx / 2;
                    vy = mvy / 2;
                }
                if (map >> k & 1) {
                    const int offset = 2 * motionCode(bits);
                    copyWithOffset(source, plane, stride, planeHeight, x, y, vx, vy, offset);
                } else {
                    const BlockShape shape = decodeCoefficients(bits, steps, scan, q[0], coefficients.data());
                    inverseTransform(coefficients.data(), shape, plane + static_cast<std::ptrdiff_t>(y) * stride + x,
                                     stride);
                    // Back to zeros for the next block: only the rows that were set.
                    for (unsigned rows = (shape & kRowsMask) | 1; rows != 0; rows &= rows - 1)
                        std::memset(coefficients.data() + 8 * std::countr_zero(rows), 0, 16);
                }
            }
        }
    }
    if (header.type != 'e') reference_ ^= 1;
    return picture;
}

namespace {

// One row of pixels from its luma row and the chroma rows beside it.
void convertRowPortable(const std::uint8_t* luma, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out,
                        int width) {
    for (int x = 0; x < width; ++x) {
        const int Y = 298 * luma[x], U = u[x / 2], V = v[x / 2];
        const std::uint32_t r = clampByte((Y + 409 * V - 56992) >> 8);
        const std::uint32_t g = clampByte((Y - 100 * U - 208 * V + 34784) >> 8);
        const std::uint32_t b = clampByte((Y + 516 * U - 70688) >> 8);
        const std::uint32_t value = 0xFF000000u | r << 16 | g << 8 | b;
        std::memcpy(out + 4 * x, &value, 4);
    }
}

#if defined(__SSE2__)
// Eight pixels at a time (the width is a multiple of 16): the sums formed
// whole in 32 bits by pmaddwd, shifted, narrowed (every sum >> 8 lies within
// -277..534) and clamped by the saturating pack to bytes.
void convertRow(const std::uint8_t* luma, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out,
                int width) {
    const Lanes zero = _mm_setzero_si128();
    const Lanes red = weights(298, 409), green = weights(298, -100), greenV = weights(-208, 0),
                blue = weights(298, 516);
    const Lanes redBase = _mm_set1_epi32(-56992), greenBase = _mm_set1_epi32(34784),
                blueBase = _mm_set1_epi32(-70688), opaque = _mm_set1_epi8(-1);
    const auto chroma = [zero](const std::uint8_t* p) {
        std::int32_t four;
        std::memcpy(&four, p, 4);
        const Lanes bytes = _mm_cvtsi32_si128(four);
        return _mm_unpacklo_epi8(_mm_unpacklo_epi8(bytes, bytes), zero);  // each value twice
    };
    // w0 * a + w1 * b + base of eight pairs in 32 bits, and >> 8 of that
    // as 16-bit lanes.
    struct Sums {
        Lanes low, high;
    };
    const auto sum = [](Lanes a, Lanes b, Lanes w, Lanes base) {
        return Sums{_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), base),
                    _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w), base)};
    };
    const auto narrowed = [](Sums s) { return _mm_packs_epi32(_mm_srai_epi32(s.low, 8), _mm_srai_epi32(s.high, 8)); };
    for (int x = 0; x < width; x += 8) {
        const Lanes Y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const Lanes*>(luma + x)), zero);
        const Lanes U = chroma(u + x / 2), V = chroma(v + x / 2);
        const Lanes r = narrowed(sum(Y, V, red, redBase));
        const Sums greenY = sum(Y, U, green, greenBase), greenFromV = sum(V, zero, greenV, zero);
        const Lanes g =
            narrowed({_mm_add_epi32(greenY.low, greenFromV.low), _mm_add_epi32(greenY.high, greenFromV.high)});
        const Lanes b = narrowed(sum(Y, U, blue, blueBase));
        const Lanes blueGreen = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
        const Lanes redAlpha = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), opaque);
        _mm_storeu_si128(reinterpret_cast<Lanes*>(out + 4 * x), _mm_unpacklo_epi16(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<Lanes*>(out + 4 * x + 16), _mm_unpackhi_epi16(blueGreen, redAlpha));
    }
}
#else
void convertRow(const std::uint8_t* luma, const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* out,
                int width) {
    convertRowPortable(luma, u, v, out, width);
}
#endif

template <bool portable>
void convertRows(const MadFrame& frame, std::uint8_t* out, std::size_t pitch) {
    const int halfW = frame.width / 2;
    for (int y = 0; y < frame.height; ++y, out += pitch) {
        const std::uint8_t* luma = frame.y.data() + static_cast<std::ptrdiff_t>(y) * frame.width;
        const std::uint8_t* u = frame.cb.data() + static_cast<std::ptrdiff_t>(y / 2) * halfW;
        const std::uint8_t* v = frame.cr.data() + static_cast<std::ptrdiff_t>(y / 2) * halfW;
        if constexpr (portable)
            convertRowPortable(luma, u, v, out, frame.width);
        else
            convertRow(luma, u, v, out, frame.width);
    }
}

}  // namespace

void convertFrame(const MadFrame& frame, std::uint8_t* out, std::size_t pitch) {
    convertRows<false>(frame, out, pitch);
}

void convertFramePortable(const MadFrame& frame, std::uint8_t* out, std::size_t pitch) {
    convertRows<true>(frame, out, pitch);
}

}  // namespace velk
