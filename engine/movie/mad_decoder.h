#pragma once
// The movies' picture format: MAD frame chunks of 16 x 16 macroblocks, intra
// blocks coded with the MPEG-1 intra tools and a fixed-point inverse DCT,
// predicted blocks copied from the previous picture with a whole-pixel motion
// vector and a brightness offset.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velk {

inline constexpr std::size_t kMadHeaderSize = 24;

struct MadFrameHeader {
    char type = 0;                // 'k' key frame, 'm' predicted, 'e' predicted and not kept as reference
    std::uint16_t frameDuration = 0;  // milliseconds; 33 stands for 1/29.97 s
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t quantiser = 0;
};

// Checks the chunk's tag, type and picture size.
MadFrameHeader parseFrameHeader(const std::uint8_t* bytes, std::size_t size);

// One picture: a full-size luma plane and two half-size chroma planes, rows top
// to bottom, stride = plane width.
struct MadFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> y, cb, cr;
};

// The reader of the bit stream: 16-bit little-endian words, each taken from
// its top bit; past the end it yields zero bits. Words are taken into a
// 64-bit cache, which gives the same bits as taking them one at a time
// whenever 16 or fewer are left, with fewer refills. Bits below the valid
// ones are either zero or the stream's next bits, so a refill may OR in a
// word that is partly there already.
class MadBitReader {
public:
    MadBitReader(const std::uint8_t* data, std::size_t size) : next_(data), end_(data + (size & ~std::size_t{1})) {
        refill();
    }

    // The next `count` (1..16) bits without consuming them.
    std::uint32_t peek(int count) const { return static_cast<std::uint32_t>(cache_ >> (64 - count)); }
    // The next 32 bits, top bit first; more than 16 of them are valid.
    std::uint32_t cache() const { return static_cast<std::uint32_t>(cache_ >> 32); }
    void skip(int count) {
        drop(count);
        if (valid_ <= 16) refill();
    }
    std::uint32_t read(int count) {
        const std::uint32_t value = peek(count);
        skip(count);
        return value;
    }

    // For loops that refill once for several codes: the bits in the cache,
    // consuming bits without a refill (at most valid() of them), and the
    // refill, after which more than 48 are valid.
    int valid() const { return valid_; }
    void drop(int count) {
        cache_ <<= count;
        valid_ -= count;
    }
    void refill() {
        if (valid_ > 48) return;
        if (end_ - next_ >= 8) {
            // Four words at once, the first at the top; the words that do
            // not fit whole come again with the next refill.
            const std::uint64_t words = word(0) << 48 | word(2) << 32 | word(4) << 16 | word(6);
            const int taken = (64 - valid_) >> 4;
            cache_ |= words >> valid_;
            next_ += 2 * taken;
            valid_ += 16 * taken;
            return;
        }
        while (valid_ <= 48) {
            std::uint64_t value = 0;
            if (next_ != end_) {
                value = word(0);
                next_ += 2;
            }
            cache_ |= value << (48 - valid_);
            valid_ += 16;
        }
    }

private:
    std::uint64_t word(int at) const {
        return static_cast<std::uint64_t>(next_[at]) | static_cast<std::uint64_t>(next_[at + 1]) << 8;
    }

    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint64_t cache_ = 0;  // aligned to its top bit
    int valid_ = 0;
};

// One entry of the coefficient code tables.
struct MadCode {
    enum Kind : std::uint8_t { invalid, code, endOfBlock, escape };
    Kind kind = invalid;
    std::uint8_t length = 0;  // bits of the code, without the sign bit
    std::uint8_t run = 0;
    std::uint8_t level = 0;
};

// The fixed tables, built once per process.
struct MadTables {
    std::array<std::uint8_t, 64> zigzag{};        // scan position -> raster index
    std::array<std::uint8_t, 64> intraMatrix{};   // raster order
    std::array<std::int32_t, 64> idctScale{};     // raster order
    std::array<MadCode, 256> shortCodes{};        // codes whose first six bits are not all zero, by 8 bits
    std::array<MadCode, 1024> longCodes{};        // the rest, by the 10 bits after the six zeros
};
const MadTables& madTables();

// The dequantisation factors of a frame with quantiser `quantiser`.
std::array<std::int16_t, 64> madDequantisation(std::uint8_t quantiser);

// The next code of the stream; its bits are consumed unless it is invalid.
MadCode readMadCode(MadBitReader& bits);

// The 8 x 8 inverse transform of `coefficients` (raster order; changed in
// place), written as pixels at `out` with rows `stride` bytes apart.
void madInverseTransform(std::array<std::int16_t, 64>& coefficients, std::uint8_t* out, int stride);
// The same without vector instructions, as built for processors without
// SSE2; the same pixels.
void madInverseTransformPortable(std::array<std::int16_t, 64>& coefficients, std::uint8_t* out, int stride);

class MadDecoder {
public:
    // The picture of one chunk, valid until the next call. Decoding runs in
    // chunk order from a key frame.
    const MadFrame& decode(const std::uint8_t* bytes, std::size_t size);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    void resize(int width, int height);

    std::array<MadFrame, 2> frames_;
    int reference_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Writes width x height opaque 32-bit pixels (blue in the lowest byte), rows
// `pitch` bytes apart.
void convertFrame(const MadFrame& frame, std::uint8_t* out, std::size_t pitch);
// The same without vector instructions, as built for processors without
// SSE2; the same pixels.
void convertFramePortable(const MadFrame& frame, std::uint8_t* out, std::size_t pitch);

}  // namespace velk
