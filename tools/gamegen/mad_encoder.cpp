/*
 * Encodes pictures as MAD video chunks. RGB input is turned into a luma plane and two chroma
 * planes of half width and height, and each frame is coded in 16 by 16 macroblocks of four luma
 * and two chroma blocks. A key frame transforms and quantises every block; a predicted frame
 * searches one motion vector per macroblock and copies the blocks that come close enough, coding
 * the rest like key frame blocks. All bits pass through MadBitWriter, whose output madChunk puts
 * behind a 24-byte header. Picture sizes are checked before any block pointer is formed.
 */
#include "tools/gamegen/mad_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace velk::gamegen {
namespace {

// The MPEG-1 DCT coefficient codes as (value, length) for levels 1, 2, ... of
// each run; the sign bit follows each code.
struct Code {
    // Right-aligned, so leading zeros count: 0x4 with length 4 is written as 0100.
    std::uint16_t value;
    std::uint8_t length;
};
using Run = std::vector<Code>;
// Indexed as [run][level - 1]. The rows differ in length, from 40 levels for run 0 down to one
// from run 17 on, so the row size must be checked before a lookup.
const std::array<Run, 32>& codeTable() {
    static const std::array<Run, 32> table = {
        Run{{0x3, 2},   {0x4, 4},   {0x5, 5},   {0x6, 7},   {0x26, 8},  {0x21, 8},  {0xA, 10},  {0x1D, 12},
            {0x18, 12}, {0x13, 12}, {0x10, 12}, {0x1A, 13}, {0x19, 13}, {0x18, 13}, {0x17, 13}, {0x1F, 14},
            {0x1E, 14}, {0x1D, 14}, {0x1C, 14}, {0x1B, 14}, {0x1A, 14}, {0x19, 14}, {0x18, 14}, {0x17, 14},
            {0x16, 14}, {0x15, 14}, {0x14, 14}, {0x13, 14}, {0x12, 14}, {0x11, 14}, {0x10, 14}, {0x18, 15},
            {0x17, 15}, {0x16, 15}, {0x15, 15}, {0x14, 15}, {0x13, 15}, {0x12, 15}, {0x11, 15}, {0x10, 15}},
        Run{{0x3, 3},   {0x6, 6},   {0x25, 8},  {0xC, 10},  {0x1B, 12}, {0x16, 13}, {0x15, 13}, {0x1F, 15},
            {0x1E, 15}, {0x1D, 15}, {0x1C, 15}, {0x1B, 15}, {0x1A, 15}, {0x19, 15}, {0x13, 16}, {0x12, 16},
            {0x11, 16}, {0x10, 16}},
        Run{{0x5, 4}, {0x4, 7}, {0xB, 10}, {0x14, 12}, {0x14, 13}},
        Run{{0x7, 5}, {0x24, 8}, {0x1C, 12}, {0x13, 13}},
        Run{{0x6, 5}, {0xF, 10}, {0x12, 12}},
        Run{{0x7, 6}, {0x9, 10}, {0x12, 13}},
        Run{{0x5, 6}, {0x1E, 12}, {0x14, 16}},
        Run{{0x4, 6}, {0x15, 12}},
        Run{{0x7, 7}, {0x11, 12}},
        Run{{0x5, 7}, {0x11, 13}},
        Run{{0x27, 8}, {0x10, 13}},
        Run{{0x23, 8}, {0x1A, 16}},
        Run{{0x22, 8}, {0x19, 16}},
        Run{{0x20, 8}, {0x18, 16}},
        Run{{0xE, 10}, {0x17, 16}},
        Run{{0xD, 10}, {0x16, 16}},
        Run{{0x8, 10}, {0x15, 16}},
        Run{{0x1F, 12}}, Run{{0x1A, 12}}, Run{{0x19, 12}}, Run{{0x17, 12}}, Run{{0x16, 12}},
        Run{{0x1F, 13}}, Run{{0x1E, 13}}, Run{{0x1D, 13}}, Run{{0x1C, 13}}, Run{{0x1B, 13}},
        Run{{0x1F, 16}}, Run{{0x1E, 16}}, Run{{0x1D, 16}}, Run{{0x1C, 16}}, Run{{0x1B, 16}},
    };
    return table;
}

// In raster order, not scan order. The first entry goes unused here, because the DC value is
// scaled on its own.
constexpr std::uint8_t kMatrix[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34, 34, 38,
    22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// Raster index of each scan position: up and down the anti-diagonals.
std::array<int, 64> scanOrder() {
    std::array<int, 64> order{};
    int n = 0;
    for (int d = 0; d < 15; ++d) {
        // The limits keep row and column within 0 to 7 on the diagonals past the eighth.
        const int first = std::max(0, d - 7), last = std::min(d, 7);
        for (int i = first; i <= last; ++i) {
            // Even diagonals run upwards and odd ones downwards, so the order begins 0, 1, 8, 16,
            // 9, 2.
            const int row = d % 2 == 0 ? d - i : i;
            order[static_cast<std::size_t>(n++)] = row * 8 + (d - row);
        }
    }
    return order;
}

// cos((2x + 1) u pi / 16) scaled by C(u) / 2.
std::array<double, 64> basis() {
    // Row u holds frequency u over the eight sample positions. With this scaling the transform is
    // orthonormal, so the same table serves rows and columns.
    std::array<double, 64> b{};
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x)
            b[static_cast<std::size_t>(u * 8 + x)] =
                (u == 0 ? std::numbers::sqrt2 / 4 : 0.5) * std::cos((2 * x + 1) * u * std::numbers::pi / 16);
    return b;
}

// Clamps to 0..255 and rounds halves up. The range tests come first, so the conversion to int sees
// only small positive values.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v + 0.5)); }

// A view without ownership; the picture it points into must outlive it.
struct PlaneRef {
    const std::uint8_t* data;
    int width, height;
};

// The source of a copy with offset as the decoder takes it, or -1 when it
// would start outside the plane.
long long copySource(const PlaneRef& plane, int x, int y, int vx, int vy) {
    // The offset is linear and only the start is tested. A vector across the left or right edge
    // therefore takes pixels from the neighbouring row instead of being refused.
    const long long o = static_cast<long long>(y + vy) * plane.width + x + vx;
    // The last start allowed is (height - 8) * width + width - 8, whose 8 by 8 block ends exactly
    // on the plane's last byte.
    if (o < 0 || o >= static_cast<long long>(plane.height - 7) * plane.width - 7) return -1;
    return o;
}

// Position and vector are in pixels of the block's own plane, so chroma blocks carry halved
// values.
struct BlockPlace {
    PlaneRef current, reference;
    int x, y, vx, vy;
};

BlockPlace blockPlace(const YuvPicture& picture, const YuvPicture& reference, int row, int column, int k, int mvx,
                      int mvy) {
    // Blocks 0 to 3 are luma: bit 0 of k picks the right column and bit 1 the lower row. 4 is Cb
    // and 5 is Cr.
    if (k < 4)
        return {{picture.y.data(), picture.width, picture.height},
                {reference.y.data(), reference.width, reference.height},
                (2 * column + (k & 1)) * 8, (2 * row + (k >> 1)) * 8, mvx, mvy};
    const int w = picture.width / 2, h = picture.height / 2;
    // Integer division rounds the chroma vector towards zero, so -3 becomes -1. vectorCost has to
    // halve in the same way, or it would check a different source.
    return {{k == 4 ? picture.cb.data() : picture.cr.data(), w, h},
            {k == 4 ? reference.cb.data() : reference.cr.data(), w, h},
            8 * column, 8 * row, mvx / 2, mvy / 2};
}

// Mean absolute error of the block at `place` predicted with brightness code
// `m`, or a large value when the block cannot be predicted.
struct Prediction {
    int code = 0;
    // The defaults describe a block without a usable source; an error this large keeps it above
    // any ordinary limit.
    double error = 1e9;
    int peak = 255;
};

// Finds the brightness step that best matches the average and measures what error remains with it.
Prediction predictBlock(const BlockPlace& p) {
    const long long o = copySource(p.reference, p.x, p.y, p.vx, p.vy);
    if (o < 0) return {};
    const std::uint8_t* ref = p.reference.data + o;
    const std::uint8_t* cur = p.current.data + static_cast<std::ptrdiff_t>(p.y) * p.current.width + p.x;
    const int W = p.current.width;
    int difference = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) difference += cur[r * W + c] - ref[r * W + c];
    // The sum covers 64 pixels and a step of the code is worth 2, so dividing by 128 gives the
    // code. A sum of 640 is a mean of 10 and gives code 5. The clamp is the range that motion()
    // can write.
    const int code = std::clamp(static_cast<int>(std::lround(difference / 128.0)), -16, 16);
    int error = 0, peak = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // The error is taken after clamping to 0..255, so saturated pixels are judged by the
            // value they end up with.
            const int e = std::abs(cur[r * W + c] - std::clamp(ref[r * W + c] + 2 * code, 0, 255));
            error += e;
            peak = std::max(peak, e);
        }
    return {code, error / 64.0, peak};
}

// Cost of a macroblock's luma under vector (vx, vy): the sum of its blocks'
// errors on every other row, each block with its own brightness; -1 when a
// block's source would lie outside its plane. Stops counting past `bound`.
long long vectorCost(const YuvPicture& picture, const YuvPicture& reference, int row, int column, int vx, int vy,
                     long long bound) {
    const int W = picture.width, H = picture.height;
    const PlaneRef luma{reference.y.data(), W, H}, chroma{reference.cb.data(), W / 2, H / 2};
    for (int k = 0; k < 4; ++k)
        if (copySource(luma, (2 * column + (k & 1)) * 8, (2 * row + (k >> 1)) * 8, vx, vy) < 0) return -1;
    // Cb stands for both chroma planes, since they have the same size. All five sources are
    // checked before any cost is counted, so a vector is either usable for the whole macroblock or
    // refused.
    if (copySource(chroma, 8 * column, 8 * row, vx / 2, vy / 2) < 0) return -1;
    long long cost = 0;
    // The bound is tested between blocks, so the result can exceed it; the caller still has to
    // compare.
    for (int k = 0; k < 4 && cost <= bound; ++k) {
        const int x = (2 * column + (k & 1)) * 8, y = (2 * row + (k >> 1)) * 8;
        const std::uint8_t* cur = picture.y.data() + static_cast<std::ptrdiff_t>(y) * W + x;
        const std::uint8_t* ref = reference.y.data() + static_cast<std::ptrdiff_t>(y + vy) * W + x + vx;
        int difference[32];
        int sum = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 8; ++c) sum += difference[r * 8 + c] = cur[2 * r * W + c] - ref[2 * r * W + c];
        // Costs are distances from the block's mean difference. A block that only got brighter by
        // the same amount everywhere costs 0, as the brightness code can make up for it.
        const int mean = sum / 32;
        for (int d : difference) cost += d > mean ? d - mean : mean - d;
    }
    return cost;
}

// Searches in two passes: every second vector in the range, then the eight neighbours of the best
// one. Only a strictly lower cost replaces the best, so the zero vector, scored first, wins ties.
std::pair<int, int> searchVector(const YuvPicture& picture, const YuvPicture& reference, int row, int column,
                                 int range) {
    std::pair<int, int> best{0, 0};
    long long bestCost = vectorCost(picture, reference, row, column, 0, 0, 1LL << 62);
    // A macroblock that stands still costs no search.
    if (bestCost == 0) return best;
    if (bestCost < 0) bestCost = 1LL << 62;
    const auto consider = [&](int vx, int vy) {
        // The vector codes reach from -16 to 16. The second pass can step past that, for example
        // from 16 to 17.
        if (vx < -16 || vx > 16 || vy < -16 || vy > 16) return;
        const long long cost = vectorCost(picture, reference, row, column, vx, vy, bestCost);
        if (cost >= 0 && cost < bestCost) {
            bestCost = cost;
            best = {vx, vy};
        }
    };
    for (int vy = -range; vy <= range; vy += 2)
        for (int vx = -range; vx <= range; vx += 2) consider(vx, vy);
    // A copy of the first pass's result, so the centre stays put while consider() updates best.
    // Even with range 0 this pass can still move the vector by one pixel.
    const auto [cx, cy] = best;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) consider(cx + dx, cy + dy);
    return best;
}

// Ensures whole macroblocks and planes of matching size. The pointer arithmetic in the block
// functions depends on both and does no checks of its own.
void checkPicture(const YuvPicture& picture) {
    const auto fits = [](int v) { return v >= 16 && v <= 1024 && v % 16 == 0; };
    const std::size_t luma = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (!fits(picture.width) || !fits(picture.height) || picture.y.size() != luma || picture.cb.size() != luma / 4 ||
        picture.cr.size() != luma / 4)
        throw std::invalid_argument("MAD encoder: picture size");
}

}  // namespace

// Takes pixels packed as 0xRRGGBB in row order and ignores the top byte. The vector must hold
// width * height of them, which is not checked here.
YuvPicture yuvFromRgb(int width, int height, const std::vector<std::uint32_t>& rgb) {
    YuvPicture p{width, height, {}, {}, {}};
    p.y.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    p.cb.resize(p.y.size() / 4);
    p.cr.resize(p.y.size() / 4);
    for (std::size_t i = 0; i < p.y.size(); ++i) {
        const std::uint32_t c = rgb[i];
        // Black gives 16 and white 16 + 0.8588 * 255, rounded to 235.
        p.y[i] = toByte(16 + 0.2568 * (c >> 16 & 0xFF) + 0.5041 * (c >> 8 & 0xFF) + 0.0979 * (c & 0xFF));
    }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            double r = 0, g = 0, b = 0;
            // Averages the 2 by 2 pixels that share one chroma sample; the low bit of i is the
            // column and the high bit the row.
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t c = rgb[static_cast<std::size_t>((2 * y + (i >> 1)) * width + 2 * x + (i & 1))];
                r += (c >> 16 & 0xFF) / 4.0;
                g += (c >> 8 & 0xFF) / 4.0;
                b += (c & 0xFF) / 4.0;
            }
            const std::size_t at = static_cast<std::size_t>(y * (width / 2) + x);
            // The three weights add up to zero in both formulas, so any grey gives 128.
            p.cb[at] = toByte(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
            p.cr[at] = toByte(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
        }
    return p;
}

YuvPicture flatPicture(int width, int height, std::uint8_t y, std::uint8_t cb, std::uint8_t cr) {
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    return {width, height, std::vector<std::uint8_t>(luma, y), std::vector<std::uint8_t>(luma / 4, cb),
            std::vector<std::uint8_t>(luma / 4, cr)};
}

void MadBitWriter::put(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        // Bits fill 16-bit words from the top, and a new word starts only when a bit needs it.
        // Putting 101 into an empty writer gives the word 0xA000.
        if (bitCount_ % 16 == 0) words_.push_back(0);
        if (value >> i & 1) words_.back() |= static_cast<std::uint16_t>(0x8000u >> (bitCount_ % 16));
        ++bitCount_;
    }
}

// Eight bits in two's complement: -1 is written as 0xFF.
void MadBitWriter::dc(int value) { put(static_cast<std::uint32_t>(value) & 0xFF, 8); }

void MadBitWriter::coefficient(int run, int level) {
    const int magnitude = std::abs(level);
    // Pairs outside the table, by run or by level, fall through to the escape form. Run 1 with
    // level -2 has a code: 000110, then the sign bit 1.
    if (run >= 0 && run < 32 && magnitude >= 1 &&
        magnitude <= static_cast<int>(codeTable()[static_cast<std::size_t>(run)].size())) {
        const Code code = codeTable()[static_cast<std::size_t>(run)][static_cast<std::size_t>(magnitude - 1)];
        put(code.value, code.length);
        put(level < 0 ? 1 : 0, 1);
        return;
    }
    escape(run, level);
}

void MadBitWriter::escape(int run, int level) {
    put(0b000001, 6);
    // Ten bits in two's complement, then six bits of run. Values outside these widths would be cut
    // off silently, so callers keep the level within -512..511 and the run within 0..63.
    put(static_cast<std::uint32_t>(level) & 0x3FF, 10);
    put(static_cast<std::uint32_t>(run) & 0x3F, 6);
}

// Serves for vector parts and brightness codes alike, in -16..16. Zero takes one bit, 5 is 10 0100
// and -3 is 11 1101.
void MadBitWriter::motion(int value) {
    if (value == 0) {
        put(0, 1);
    } else if (value > 0) {
        put(0b10, 2);
        put(static_cast<std::uint32_t>(value - 1), 4);
    } else {
        put(0b11, 2);
        put(static_cast<std::uint32_t>(value + 16), 4);
    }
}

void MadBitWriter::interHeader(unsigned map, int mvx, int mvy) {
    // Without predicted blocks the vector has no use and is left out, so a reader must not expect
    // one after 00.
    if (map == 0) {
        put(0b00, 2);
        return;
    }
    // The three prefixes 00, 01 and 1 can be told apart bit by bit. The commonest saving is here:
    // all six blocks predicted take a single bit, while map 5 is written as 01 000101.
    if (map == 63) {
        put(1, 1);
    } else {
        put(0b01, 2);
        put(map, 6);
    }
    motion(mvx);
    motion(mvy);
}

std::vector<std::uint8_t> MadBitWriter::finish() const {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t word : words_) {
        // Each word goes out low byte first although its bits were filled from the top, so 0xA000
        // becomes 00 A0. The length is even, the last word being padded with zero bits.
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

std::vector<std::uint8_t> madChunk(char type, std::uint16_t frameDuration, int width, int height,
                                   std::uint8_t quantiser, const std::vector<std::uint8_t>& stream) {
    std::vector<std::uint8_t> chunk(24, 0);
    const auto put16 = [&](std::size_t at, unsigned v) {
        chunk[at] = static_cast<std::uint8_t>(v & 0xFF);
        chunk[at + 1] = static_cast<std::uint8_t>(v >> 8 & 0xFF);
    };
    chunk[0] = 'M';
    chunk[1] = 'A';
    chunk[2] = 'D';
    chunk[3] = static_cast<std::uint8_t>(type);
    // The size includes the 24 header bytes.
    const std::uint32_t size = static_cast<std::uint32_t>(24 + stream.size());
    // Low half first, which together with put16 makes a little-endian 32-bit value.
    put16(4, size & 0xFFFF);
    put16(6, size >> 16);
    put16(14, frameDuration);
    put16(16, static_cast<unsigned>(width));
    put16(18, static_cast<unsigned>(height));
    chunk[21] = quantiser;
    chunk.insert(chunk.end(), stream.begin(), stream.end());
    return chunk;
}

// Transforms the 8 by 8 pixels, first along rows and then along columns, then quantises the result
// and writes it as run and level pairs in scan order.
void encodeIntraBlock(MadBitWriter& bits, const std::uint8_t* pixels, int stride, int quantiser) {
    // Computed once on first use and shared by all later calls.
    static const std::array<double, 64> b = basis();
    static const std::array<int, 64> order = scanOrder();
    double rows[64];  // the horizontal transform of each row
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int x = 0; x < 8; ++x) sum += b[static_cast<std::size_t>(u * 8 + x)] * pixels[y * stride + x];
            rows[y * 8 + u] = sum;
        }
    double F[64];
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) sum += b[static_cast<std::size_t>(v * 8 + y)] * rows[y * 8 + u];
            F[v * 8 + u] = sum;
        }
    // F[0] is eight times the block's mean, so this writes the rounded mean minus 128. A flat
    // block of 200 gives 72.
    bits.dc(std::clamp(static_cast<int>(std::lround(F[0] / 8)) - 128, -128, 127));
    int run = 0;
    // Keeps the divisor below from becoming zero when the quantiser is 0.
    const int q = std::max(quantiser, 1);
    for (int p = 1; p < 64; ++p) {
        const int k = order[static_cast<std::size_t>(p)];
        // A coefficient of 100 with matrix entry 16 and q = 2 gives 800 / 32 = 25. The clamp keeps
        // the level within the escape code's ten bits.
        const long level = std::clamp(std::lround(8 * F[k] / (kMatrix[k] * q)), -511L, 511L);
        if (level == 0) {
            // Counts zeros up to the next nonzero level. Zeros at the end of the block are not
            // written; the end code stands for them.
            ++run;
            continue;
        }
        bits.coefficient(run, static_cast<int>(level));
        run = 0;
    }
    bits.endOfBlock();
}

std::vector<std::uint8_t> encodeKeyFrame(const YuvPicture& picture, const MadEncoderSettings& settings) {
    checkPicture(picture);
    MadBitWriter bits;
    for (int row = 0; row < picture.height / 16; ++row)
        for (int column = 0; column < picture.width / 16; ++column)
            for (int k = 0; k < 6; ++k) {
                // Only the current plane and position are used here, so the picture serves as its
                // own reference with a zero vector.
                const BlockPlace p = blockPlace(picture, picture, row, column, k, 0, 0);
                encodeIntraBlock(bits, p.current.data + static_cast<std::ptrdiff_t>(p.y) * p.current.width + p.x,
                                 p.current.width, settings.quantiser);
            }
    return madChunk('k', settings.frameDuration, picture.width, picture.height, settings.quantiser, bits.finish());
}

std::vector<std::uint8_t> encodePredictedFrame(const YuvPicture& picture, const YuvPicture& reference,
                                               const MadEncoderSettings& settings, char type) {
    checkPicture(picture);
    checkPicture(reference);
    if (reference.width != picture.width || reference.height != picture.height)
        throw std::invalid_argument("MAD encoder: reference of another size");
    MadBitWriter bits;
    // Limits the search to vectors that motion() can write.
    const int range = std::clamp(settings.searchRange, 0, 16);
    for (int row = 0; row < picture.height / 16; ++row)
        for (int column = 0; column < picture.width / 16; ++column) {
            const auto [mvx, mvy] = searchVector(picture, reference, row, column, range);
            std::array<Prediction, 6> predictions;
            unsigned map = 0;
            // All six blocks are judged before anything is written, because the header with the
            // map comes ahead of the block data.
            for (int k = 0; k < 6; ++k) {
                predictions[static_cast<std::size_t>(k)] =
                    predictBlock(blockPlace(picture, reference, row, column, k, mvx, mvy));
                const Prediction& p = predictions[static_cast<std::size_t>(k)];
                // Both limits must hold: the mean error alone would let a few badly wrong pixels
                // through.
                if (p.error <= settings.blockErrorLimit && p.peak <= settings.pixelErrorLimit) map |= 1u << k;
            }
            bits.interHeader(map, mvx, mvy);
            for (int k = 0; k < 6; ++k) {
                if (map >> k & 1) {
                    // A predicted block consists of its brightness code alone. No residual is
                    // written, so the error accepted above stays in the picture.
                    bits.motion(predictions[static_cast<std::size_t>(k)].code);
                    continue;
                }
                // The zero vector is irrelevant, as an intra block reads only the current picture.
                const BlockPlace p = blockPlace(picture, reference, row, column, k, 0, 0);
                encodeIntraBlock(bits, p.current.data + static_cast<std::ptrdiff_t>(p.y) * p.current.width + p.x,
                                 p.current.width, settings.quantiser);
            }
        }
    return madChunk(type, settings.frameDuration, picture.width, picture.height, settings.quantiser, bits.finish());
}

}  // namespace velk::gamegen
