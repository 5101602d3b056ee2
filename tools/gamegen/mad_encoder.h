#pragma once
// Writes MAD frame chunks: key frames from a forward DCT and the MPEG-1 intra
// quantiser, predicted frames with whole-pixel motion per macroblock and a
// brightness offset per block, and the bit-level pieces for hand-made
// fixtures. Bits are packed as 16-bit little-endian words, top bit first.
#include <cstdint>
#include <vector>

namespace velk::gamegen {

// Y, Cb, Cr planes; chroma at half resolution both ways.
struct YuvPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> y, cb, cr;
};

// A picture of 0xRRGGBB pixels (row by row) in the studio-range colours the
// movie player turns back into RGB.
YuvPicture yuvFromRgb(int width, int height, const std::vector<std::uint32_t>& rgb);
// A picture of one colour everywhere.
YuvPicture flatPicture(int width, int height, std::uint8_t y, std::uint8_t cb, std::uint8_t cr);

class MadBitWriter {
public:
    void put(std::uint32_t value, int count);  // the low `count` bits, top first
    // Signed 8-bit DC value of an intra block.
    void dc(int value);
    // One (run, level) pair: its table code and sign bit, or the escape form
    // (level -512..511 without 0, run 0..63) when the table has no code.
    void coefficient(int run, int level);
    void escape(int run, int level);
    void endOfBlock() { put(0b10, 2); }
    // A motion or offset code, -16..16.
    void motion(int value);
    // The inter header of a macroblock: which blocks are predicted (bit k for
    // block k) and the vector.
    void interHeader(unsigned map, int mvx, int mvy);
    std::size_t bitCount() const { return bitCount_; }
    // The stream, padded with zero bits to whole 16-bit words.
    std::vector<std::uint8_t> finish() const;

private:
    std::vector<std::uint16_t> words_;
    std::size_t bitCount_ = 0;
};

// A whole chunk: the 24-byte header and the stream.
std::vector<std::uint8_t> madChunk(char type, std::uint16_t frameDuration, int width, int height,
                                   std::uint8_t quantiser, const std::vector<std::uint8_t>& stream);

// The coded form of one 8 x 8 intra block (DC and AC) from its pixels.
void encodeIntraBlock(MadBitWriter& bits, const std::uint8_t* pixels, int stride, int quantiser);

struct MadEncoderSettings {
    std::uint8_t quantiser = 4;
    std::uint16_t frameDuration = 33;
    int searchRange = 8;        // motion search, whole pixels each way (at most 16)
    int blockErrorLimit = 6;    // mean absolute error up to which a block is predicted
    int pixelErrorLimit = 32;   // and the largest error of one of its pixels
};

// A key frame of `picture`.
std::vector<std::uint8_t> encodeKeyFrame(const YuvPicture& picture, const MadEncoderSettings& settings);
// A predicted frame ('m' or 'e') of `picture` from `reference`, which must be
// the picture the decoder holds as its reference.
std::vector<std::uint8_t> encodePredictedFrame(const YuvPicture& picture, const YuvPicture& reference,
                                               const MadEncoderSettings& settings, char type = 'm');

}  // namespace velk::gamegen
