/*
 * Tests the MAD movie decoder from its bit reader and tables up to whole frames and their
 * conversion to 32-bit pixels. Most tests write a chunk bit by bit with MadBitWriter, through
 * frameOf and its helpers, and check the planes that MadDecoder returns; the last ones encode a
 * drawn picture and measure the loss. The decoder keeps state between calls, as a predicted frame
 * copies from an earlier one, so the order of the decode calls matters in these tests. Conversion
 * and inverse transform exist twice, in a general and a portable form, and both are held to the
 * same expected values.
 */
#include "engine/movie/mad_decoder.h"

#include "movie/mad_reference.h"
#include "support/error_text.h"
#include "tools/gamegen/mad_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace velk {
namespace {

using gamegen::MadBitWriter;
using gamegen::madChunk;
using test::errorOf;

using Bytes = std::vector<std::uint8_t>;

// A frame whose every block is written by `block` (called with the
// macroblock's row, column and block index) after `header` for each
// macroblock.
Bytes frameOf(char type, int width, int height, std::uint8_t quantiser,
              const std::function<void(MadBitWriter&, int, int)>& macroblock) {
    MadBitWriter bits;
    // Macroblocks are written row by row, as the decoder reads them. Sizes are expected to be
    // multiples of 16, since the division drops the rest.
    for (int row = 0; row < height / 16; ++row)
        for (int column = 0; column < width / 16; ++column) macroblock(bits, row, column);
    return madChunk(type, 33, width, height, quantiser, bits.finish());
}

void flatBlock(MadBitWriter& bits, int value) {
    // The stream holds the DC relative to 128, so a block of value 128 is written as 0.
    bits.dc(value - 128);
    bits.endOfBlock();
}

// A key frame of one colour: every block only its DC.
Bytes flatKeyFrame(int width, int height, int y, int cb, int cr) {
    return frameOf('k', width, height, 4, [&](MadBitWriter& bits, int, int) {
        // A macroblock consists of four luma blocks, then one for Cb and one for Cr. Writing them
        // in another order would put the values in the wrong planes.
        for (int k = 0; k < 4; ++k) flatBlock(bits, y);
        flatBlock(bits, cb);
        flatBlock(bits, cr);
    });
}

// A predicted frame in which every macroblock copies all six blocks with the
// vector and the brightness codes given.
Bytes shiftedFrame(char type, int width, int height, int mvx, int mvy, int lumaCode, int chromaCode) {
    return frameOf(type, width, height, 4, [&](MadBitWriter& bits, int, int) {
        // The six bits of 63 mark all six blocks as predicted, so each is followed by a brightness
        // code and has no coefficients. One step of the code changes the samples by 2.
        bits.interHeader(63, mvx, mvy);
        for (int k = 0; k < 6; ++k) bits.motion(k < 4 ? lumaCode : chromaCode);
    });
}

// The list must not be empty, because the last frame is dereferenced. The result belongs to the
// decoder and a later decode may write into it, so check it before decoding again.
const MadFrame& decodeAll(MadDecoder& decoder, const std::vector<Bytes>& chunks) {
    const MadFrame* last = nullptr;
    for (const Bytes& chunk : chunks) last = &decoder.decode(chunk.data(), chunk.size());
    return *last;
}

// An empty plane passes, so a test that cares about the size has to check it separately.
bool planeIs(const std::vector<std::uint8_t>& plane, int value) {
    for (std::uint8_t v : plane)
        if (v != value) return false;
    return true;
}

std::vector<std::uint32_t> converted(const MadFrame& frame) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame.width * frame.height));
    // The pitch is given in bytes, four for each pixel.
    convertFrame(frame, reinterpret_cast<std::uint8_t*>(pixels.data()), static_cast<std::size_t>(frame.width) * 4);
    return pixels;
}

TEST(MadTables, ScaleZigzagAndMatrix) {
    const MadTables& t = madTables();
    EXPECT_EQ(t.idctScale[0], 4096);
    EXPECT_EQ(t.idctScale[1], 2953);
    // Entry 9 is row 1, column 1, and is the product of two one-dimensional factors: 2953 * 2953 /
    // 4096 is 2129 when rounded.
    EXPECT_EQ(t.idctScale[9], 2129);
    EXPECT_EQ(t.idctScale[63], 53809);
    const std::uint8_t firstScan[] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5};
    for (std::size_t i = 0; i < std::size(firstScan); ++i) EXPECT_EQ(t.zigzag[i], firstScan[i]) << i;
    EXPECT_EQ(t.zigzag[61], 55);
    EXPECT_EQ(t.zigzag[62], 62);
    EXPECT_EQ(t.zigzag[63], 63);
    EXPECT_EQ(t.intraMatrix[8], 16);
    EXPECT_EQ(t.intraMatrix[63], 83);
}

// The encoder's code table is a transcription of its own: every pair it can
// write must read back as the same run and level with its sign.
TEST(MadTables, EveryCodeOfTheWriterReadsBack) {
    // The highest level with a code of its own for each run of zeros: 40 for run 0, 18 for run 1,
    // and 1 from run 17 on. They add up to the 111 pairs expected below.
    const int levels[32] = {40, 18, 5, 4, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                            1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int codes = 0;
    for (int run = 0; run < 32; ++run)
        for (int level = 1; level <= levels[run]; ++level)
            for (int sign : {1, -1}) {
                MadBitWriter w;
                w.coefficient(run, sign * level);
                // An end-of-block code written by hand. It reads back correctly just when the code
                // and its sign took up exactly the bits that were written.
                w.put(0b10, 2);
                const Bytes bytes = w.finish();
                MadBitReader bits(bytes.data(), bytes.size());
                const MadCode code = readMadCode(bits);
                ASSERT_EQ(code.kind, MadCode::code) << run << "/" << level;
                EXPECT_EQ(code.run, run);
                EXPECT_EQ(code.level, level);
                // readMadCode stops before the sign, so the caller has to read that bit itself.
                EXPECT_EQ(bits.read(1), sign < 0 ? 1u : 0u);
                EXPECT_EQ(readMadCode(bits).kind, MadCode::endOfBlock) << run << "/" << level;
                // Both signs share one code, so a pair is counted once.
                codes += sign > 0;
            }
    EXPECT_EQ(codes, 111);
    // A pair beyond the table takes the escape.
    MadBitWriter w;
    // Level 41 is one above the highest coded level for run 0. Behind the escape come ten bits of
    // level and then six bits of run.
    w.coefficient(0, 41);
    const Bytes bytes = w.finish();
    MadBitReader bits(bytes.data(), bytes.size());
    EXPECT_EQ(readMadCode(bits).kind, MadCode::escape);
    EXPECT_EQ(bits.read(10), 41u);
    EXPECT_EQ(bits.read(6), 0u);
}

TEST(MadTables, InvalidCodeConsumesNothing) {
    const Bytes zeros = {0x00, 0x00, 0xFF, 0xFF};
    MadBitReader bits(zeros.data(), zeros.size());
    EXPECT_EQ(readMadCode(bits).kind, MadCode::invalid);
    // The word after the zeros is all ones, so a single consumed bit would show up in this peek.
    EXPECT_EQ(bits.peek(16), 0u);
}

TEST(MadBitReader, WordsAreLittleEndianTopBitFirstAndZeroPastTheEnd) {
    // The words are 0x1234 and 0xABCD. After reads of 4 and 8 bits, the 16-bit read takes the last
    // 4 bits of the first word and 12 of the second, giving 0x4ABC.
    const Bytes bytes = {0x34, 0x12, 0xCD, 0xAB, 0x77};  // the odd byte is not part of a word
    MadBitReader bits(bytes.data(), bytes.size());
    EXPECT_EQ(bits.read(4), 0x1u);
    EXPECT_EQ(bits.read(8), 0x23u);
    EXPECT_EQ(bits.read(16), 0x4ABCu);
    EXPECT_EQ(bits.read(4), 0xDu);
    // Reading past the end is allowed and gives zeros; the odd byte 0x77 does not appear.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bits.read(16), 0u);
}

TEST(MadDequantisation, FactorsAndTheKeptSixteenBitWrap) {
    const std::array<std::int16_t, 64> q1 = madDequantisation(1);
    EXPECT_EQ(q1[0], 16);
    // 16 * 2953 + 32 is 47280, and shifted right by 10 that is 46. The added 32 is part of the
    // expected result and must not be replaced by the usual half of 1024.
    EXPECT_EQ(q1[1], (16 * 2953 + 32) >> 10);
    // At quantiser 255 the last factor is 1112175, of which the files carry the
    // low 16 bits, a negative value.
    const std::array<std::int16_t, 64> q255 = madDequantisation(255);
    // The DC factor stays at 16 for quantiser 1 and 255 alike, so the quantiser does not touch it.
    EXPECT_EQ(q255[0], 16);
    // 1112175 - 16 * 65536 is 63599, which as a signed 16-bit number is -1937. Saturating instead
    // would change the pictures.
    EXPECT_EQ(q255[63], -1937);
}

TEST(MadHeader, Checks) {
    struct Case {
        Bytes chunk;
        std::string error;
    };
    const auto withSize = [](int width, int height) { return madChunk('k', 33, width, height, 1, {}); };
    Bytes wrongTag = withSize(16, 16);
    wrongTag[2] = 'X';
    Bytes unknownType = withSize(16, 16);
    unknownType[3] = 'i';
    // 1040 is a multiple of 16 but above the limit, while 1024 is still accepted. 1000 and 8 are
    // not multiples of 16, and 0 is refused although it would divide evenly.
    const Case cases[] = {
        {Bytes(23, 0), "MAD: kein Bild-Chunk"},
        {wrongTag, "MAD: kein Bild-Chunk"},
        {unknownType, "MAD: unbekannte Bildart"},
        {withSize(1040, 16), "MAD: Bildmaße 1040 x 16"},
        {withSize(1000, 16), "MAD: Bildmaße 1000 x 16"},
        {withSize(16, 8), "MAD: Bildmaße 16 x 8"},
        {withSize(0, 0), "MAD: Bildmaße 0 x 0"},
        {withSize(1024, 16), "(no error)"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { parseFrameHeader(c.chunk.data(), c.chunk.size()); }), c.error);

    const Bytes chunk = madChunk('e', 33, 640, 480, 7, {});
    const MadFrameHeader header = parseFrameHeader(chunk.data(), chunk.size());
    EXPECT_EQ(header.type, 'e');
    EXPECT_EQ(header.frameDuration, 33);
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.height, 480);
    EXPECT_EQ(header.quantiser, 7);
}

TEST(MadDecoder, FlatKeyFrameOfDcZeroIsGrey130) {
    MadDecoder decoder;
    const MadFrame& frame = decodeAll(decoder, {flatKeyFrame(16, 16, 128, 128, 128)});
    EXPECT_TRUE(planeIs(frame.y, 128));
    // For 128 in all three planes each colour formula comes to 33504, and 33504 >> 8 is 130, or
    // 0x82.
    for (std::uint32_t pixel : converted(frame)) ASSERT_EQ(pixel, 0xFF828282u);
}

TEST(MadDecoder, FlatKeyFramesDecodeToExactColours) {
    struct Case {
        int y, cb, cr;
        std::uint32_t rgb;
    };
    // Green keeps a blue of 1 because the conversion is in whole numbers: 298 * 145 + 516 * 54 -
    // 70688 is 386, and 386 >> 8 is 1.
    const Case cases[] = {
        {16, 128, 128, 0xFF000000u},   // black
        {235, 128, 128, 0xFFFFFFFFu},  // white
        {81, 90, 240, 0xFFFF0000u},    // red
        {145, 54, 34, 0xFF00FF01u},    // green
        {41, 240, 110, 0xFF0000FFu},   // blue
    };
    for (const Case& c : cases) {
        MadDecoder decoder;
        const MadFrame& frame = decodeAll(decoder, {flatKeyFrame(48, 32, c.y, c.cb, c.cr)});
        EXPECT_TRUE(planeIs(frame.y, c.y) && planeIs(frame.cb, c.cb) && planeIs(frame.cr, c.cr));
        for (std::uint32_t pixel : converted(frame)) ASSERT_EQ(pixel, c.rgb) << std::hex << c.rgb;
    }
}

// Every luma value against many chroma pairs, the extremes included, with
// vector instructions and without, against the conversion as written.
TEST(MadDecoder, ConversionGivesTheFormulasColours) {
    MadFrame frame;
    frame.width = 512;
    frame.height = 256;
    // A row of 512 pixels goes through the 256 luma values twice. The first two chroma rows hold 0
    // against 255 and the reverse, so both extreme pairs meet each luma value.
    frame.y.resize(512 * 256);
    frame.cb.resize(256 * 128);
    frame.cr.resize(256 * 128);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            frame.y[static_cast<std::size_t>(y * 512 + x)] = static_cast<std::uint8_t>(x + 7 * y);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 256 + x);
            frame.cb[i] = static_cast<std::uint8_t>(y == 0 ? 0 : y == 1 ? 255 : 3 * x + 5 * y);
            frame.cr[i] = static_cast<std::uint8_t>(y == 0 ? 255 : y == 1 ? 0 : 11 * x + y);
        }
    const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    std::vector<std::uint32_t> vector(512 * 256), portable(512 * 256);
    convertFrame(frame, reinterpret_cast<std::uint8_t*>(vector.data()), 512 * 4);
    convertFramePortable(frame, reinterpret_cast<std::uint8_t*>(portable.data()), 512 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            const int Y = frame.y[static_cast<std::size_t>(y * 512 + x)];
            // One chroma sample serves two by two pixels, without blending with its neighbours.
            const int U = frame.cb[static_cast<std::size_t>(y / 2 * 256 + x / 2)];
            const int V = frame.cr[static_cast<std::size_t>(y / 2 * 256 + x / 2)];
            // The sums have 8 fractional bits and can be negative or above 255 after the shift, so
            // clamping comes last. The top byte is the opaque alpha.
            const std::uint32_t expected = 0xFF000000u | clamp((298 * Y + 409 * V - 56992) >> 8) << 16 |
                                           clamp((298 * Y - 100 * U - 208 * V + 34784) >> 8) << 8 |
                                           clamp((298 * Y + 516 * U - 70688) >> 8);
            const std::size_t i = static_cast<std::size_t>(y * 512 + x);
            ASSERT_EQ(vector[i], expected) << x << "," << y;
            ASSERT_EQ(portable[i], expected) << x << "," << y;
        }
}

TEST(MadDecoder, ConversionKeepsToItsRowsInAWiderPitch) {
    MadDecoder decoder;
    const MadFrame& frame = decodeAll(decoder, {flatKeyFrame(16, 16, 128, 128, 128)});
    // Rows are 20 pixels apart but the picture is 16 wide; the four pixels behind each row must
    // keep the fill value. A vector loop that stores past the row would be caught here.
    std::vector<std::uint32_t> out(20 * 16, 0x12345678u);
    convertFrame(frame, reinterpret_cast<std::uint8_t*>(out.data()), 20 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out[static_cast<std::size_t>(y * 20 + x)], x < 16 ? 0xFF828282u : 0x12345678u) << x << "," << y;
}

TEST(MadDecoder, PredictedFramesAddTheirBlocksBrightness) {
    MadDecoder decoder;
    const MadFrame& frame =
        decodeAll(decoder, {flatKeyFrame(32, 32, 100, 120, 140), shiftedFrame('m', 32, 32, 0, 0, 5, -3)});
    // A code of 5 adds 10 to the luma of 100, and -3 takes 6 from the chroma values 120 and 140.
    EXPECT_TRUE(planeIs(frame.y, 110));
    EXPECT_TRUE(planeIs(frame.cb, 114));
    EXPECT_TRUE(planeIs(frame.cr, 134));
    // Brightness is clamped at the ends of the byte range.
    const MadFrame& bright = decodeAll(decoder, {shiftedFrame('m', 32, 32, 0, 0, 16, -16)});
    EXPECT_TRUE(planeIs(bright.y, 142));
    // Each of these frames builds on the one before. Luma would reach 142 + 4 * 32 = 270 and Cr
    // 102 - 4 * 32 = -26, so both ends of the range are hit.
    const MadFrame& clamped = decodeAll(decoder, {shiftedFrame('m', 32, 32, 0, 0, 16, -16),
                                                  shiftedFrame('m', 32, 32, 0, 0, 16, -16),
                                                  shiftedFrame('m', 32, 32, 0, 0, 16, -16),
                                                  shiftedFrame('m', 32, 32, 0, 0, 16, -16)});
    EXPECT_TRUE(planeIs(clamped.y, 255));
    EXPECT_TRUE(planeIs(clamped.cr, 0));
}

TEST(MadDecoder, MotionVectorsCopyFromTheReference) {
    // Left macroblock dark, right one bright; the predicted frame's left
    // macroblock takes its picture from 16 pixels to the right.
    const Bytes key = frameOf('k', 32, 16, 4, [](MadBitWriter& bits, int, int column) {
        for (int k = 0; k < 6; ++k) flatBlock(bits, k < 4 ? (column == 0 ? 50 : 200) : 128);
    });
    const Bytes moved = frameOf('m', 32, 16, 4, [](MadBitWriter& bits, int, int column) {
        if (column == 0) {
            bits.interHeader(63, 16, 0);
            // Block 1 alone gets a code, 1, which makes 202 of the copied 200 and shows that the
            // codes belong to single blocks.
            for (int k = 0; k < 6; ++k) bits.motion(k == 1 ? 1 : 0);
        } else {
            // A map of 0 means that no block is predicted, so this macroblock carries six coded
            // blocks inside a predicted frame.
            bits.interHeader(0, 0, 0);
            for (int k = 0; k < 6; ++k) flatBlock(bits, k < 4 ? 60 : 128);
        }
    });
    MadDecoder decoder;
    const MadFrame& frame = decodeAll(decoder, {key, moved});
    EXPECT_EQ(frame.y[0], 200);
    EXPECT_EQ(frame.y[8], 202);    // block 1 with its brightness code
    // Row 8 is the first row of block 2, the lower left one, which was copied without a brightness
    // change.
    EXPECT_EQ(frame.y[8 * 32], 200);
    EXPECT_EQ(frame.y[16], 60);
    EXPECT_EQ(frame.y[15 * 32 + 31], 60);
}

TEST(MadDecoder, SixBitMapStartsWithBlockFive) {
    const Bytes key = flatKeyFrame(16, 16, 100, 100, 100);
    const Bytes mixed = frameOf('m', 16, 16, 4, [](MadBitWriter& bits, int, int) {
        // The highest bit of the map belongs to block 5, but the blocks themselves still follow in
        // the order 0 to 5. That is why five coded blocks are written before the brightness code.
        bits.interHeader(0b100000, 0, 0);  // only block 5 (Cr) predicted
        for (int k = 0; k < 5; ++k) flatBlock(bits, 30);
        bits.motion(4);
    });
    MadDecoder decoder;
    const MadFrame& frame = decodeAll(decoder, {key, mixed});
    EXPECT_TRUE(planeIs(frame.y, 30));
    EXPECT_TRUE(planeIs(frame.cb, 30));
    EXPECT_TRUE(planeIs(frame.cr, 108));
}

TEST(MadDecoder, FramesOfTypeENeverBecomeTheReference) {
    MadDecoder decoder;
    decodeAll(decoder, {flatKeyFrame(16, 16, 100, 128, 128)});
    EXPECT_TRUE(planeIs(decodeAll(decoder, {shiftedFrame('e', 16, 16, 0, 0, 5, 0)}).y, 110));
    // Were the first of these frames kept as the reference, this one would come to 130. It starts
    // from the key frame's 100 instead, as does the next frame of type m.
    EXPECT_TRUE(planeIs(decodeAll(decoder, {shiftedFrame('e', 16, 16, 0, 0, 10, 0)}).y, 120));
    EXPECT_TRUE(planeIs(decodeAll(decoder, {shiftedFrame('m', 16, 16, 0, 0, 1, 0)}).y, 102));
    // A frame of type m does become the reference, so the second step starts from 102.
    EXPECT_TRUE(planeIs(decodeAll(decoder, {shiftedFrame('m', 16, 16, 0, 0, 1, 0)}).y, 104));
}

TEST(MadDecoder, VectorAboveTheTopLeavesTheBlockAsItWas) {
    MadDecoder decoder;
    // The key frame goes into one buffer; the predicted frame is written into
    // the other, which still holds the cleared start picture.
    const MadFrame& frame =
        decodeAll(decoder, {flatKeyFrame(16, 32, 100, 90, 80), frameOf('m', 16, 32, 4, [](MadBitWriter& bits, int, int) {
                                bits.interHeader(63, 0, -16);
                                for (int k = 0; k < 6; ++k) bits.motion(0);
                            })});
    // The block whose source lies outside is skipped, not clamped to the edge, and so shows what
    // the buffer held: luma 0 and chroma 128.
    EXPECT_EQ(frame.y[0], 0);           // top macroblock: source above the plane
    EXPECT_EQ(frame.cb[0], 128);
    EXPECT_EQ(frame.y[16 * 16], 100);   // bottom macroblock: copied from the top
    EXPECT_EQ(frame.cb[8 * 8], 90);
}

TEST(MadDecoder, SizeChangeClearsBothBuffers) {
    MadDecoder decoder;
    // Two key frames put picture data into both buffers. With just one, a buffer that was not
    // cleared could go unnoticed.
    decodeAll(decoder, {flatKeyFrame(32, 32, 200, 10, 20), flatKeyFrame(32, 32, 210, 10, 20)});
    // The frame copies from the reference without any change, so it shows what a predicted frame
    // finds right after a change of size.
    const MadFrame& frame = decodeAll(decoder, {shiftedFrame('m', 16, 16, 0, 0, 0, 0)});
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.y.size(), 256u);
    EXPECT_TRUE(planeIs(frame.y, 0));
    EXPECT_TRUE(planeIs(frame.cb, 128));
    EXPECT_TRUE(planeIs(frame.cr, 128));
}

TEST(MadDecoder, EscapeLevel512IsMinus512) {
    const Bytes chunk = frameOf('k', 16, 16, 3, [](MadBitWriter& bits, int, int) {
        for (int k = 0; k < 6; ++k) {
            // A DC of 0 stands for the value 128, which becomes the coefficient 128 * 16 in the
            // expected block.
            bits.dc(0);
            if (k == 0) bits.escape(0, -512);  // level bits 1000000000
            bits.endOfBlock();
        }
    });
    MadDecoder decoder;
    const MadFrame& frame = decodeAll(decoder, {chunk});

    const std::array<std::int16_t, 64> q = madDequantisation(3);
    std::array<std::int16_t, 64> expected{};
    expected[0] = 128 * 16;
    // The sign is applied last, to an odd magnitude. At quantiser 3 the factor q[1] is 138, so 512
    // * 138 >> 4 is 4416, less one is 4415, already odd, and the coefficient becomes -4415.
    expected[1] = static_cast<std::int16_t>(-((((512 * q[1]) >> 4) - 1) | 1));
    std::uint8_t block[64];
    madInverseTransform(expected, block, 8);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(frame.y[static_cast<std::size_t>(r * 16 + c)], block[r * 8 + c]);
    // A negative first coefficient darkens the left of the block.
    EXPECT_LT(block[0], 64);
    EXPECT_GT(block[7], 192);
}

TEST(MadDecoder, StreamErrors) {
    const Bytes tooMany = frameOf('k', 16, 16, 3, [](MadBitWriter& bits, int, int) {
        bits.dc(0);
        // The DC is at position 0 and a run of 31 moves on by 32, to position 32. The second one
        // would land on 64, one past the last position.
        bits.coefficient(31, 1);
        bits.coefficient(31, 1);
        bits.coefficient(0, 1);
        bits.endOfBlock();
    });
    const Bytes invalid = frameOf('k', 16, 16, 3, [](MadBitWriter& bits, int, int) {
        bits.dc(0);
        bits.put(0, 16);
    });
    MadDecoder decoder;
    EXPECT_EQ(errorOf([&] { decoder.decode(tooMany.data(), tooMany.size()); }),
              "MAD: Block hat mehr als 64 Koeffizienten");
    // The same decoder is used after the first error and must still report this one for its own
    // reason.
    EXPECT_EQ(errorOf([&] { decoder.decode(invalid.data(), invalid.size()); }), "MAD: ungültiger Code im Block");
}

TEST(MadDecoder, HighQuantiserAndLargeLevelsStayDefined) {
    // Every factor and level at its extreme: wrapped factors, clamped pixels,
    // and no arithmetic outside its type (the sanitizers watch this test).
    const Bytes chunk = frameOf('k', 16, 16, 255, [](MadBitWriter& bits, int, int) {
        for (int k = 0; k < 6; ++k) {
            bits.dc(127);
            // 511 and -512 are the ends of the ten-bit level. With a run of 0 the 63 escapes fill
            // all positions behind the DC.
            for (int p = 1; p < 64; ++p) bits.escape(0, p % 2 ? 511 : -512);
            bits.endOfBlock();
        }
    });
    MadDecoder decoder;
    const MadFrame& frame = decodeAll(decoder, {chunk});
    EXPECT_EQ(frame.y.size(), 256u);
}

// The transform's shortcuts (a DC alone, nothing below row 0, nothing right
// of column 0, flat columns, rows or columns 4..7 empty) give exactly the
// pixels of the transform as written, wrapping included, with vector
// instructions and without.
TEST(MadInverseTransform, ShortcutsMatchTheFullTransform) {
    std::uint32_t seed = 12345;
    // A small generator with a fixed start: the unsigned arithmetic wraps by definition, so a
    // trial number from a failure names the same coefficients in another run.
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int trial = 0; trial < 3000; ++trial) {
        std::array<std::int16_t, 64> coefficients{};
        coefficients[0] = static_cast<std::int16_t>(next() % 4096);
        // DC only, row 0 only, sparse, wide values, column 0 only, rows 0..3
        // only, columns 0..3 only (the last two with wide values every other time)
        const int kind = trial % 7;
        const int count = kind == 0 ? 0 : static_cast<int>(next() % 10);
        for (int i = 0; i < count; ++i) {
            // Kind 1 picks 1 to 7, which is row 0, and kind 4 picks 8 to 56 in steps of 8, which
            // is column 0. Position 0 is left out so that the DC is not overwritten.
            std::size_t j = kind == 1 ? 1 + next() % 7 : kind == 4 ? 8 * (1 + next() % 7) : 1 + next() % 63;
            if (kind == 5) j = 1 + next() % 31;
            // A row and a column below 4 are drawn apart and combined. Both may be 0, and max then
            // moves the value to position 1 to spare the DC.
            if (kind == 6) j = std::max<std::size_t>(1, next() % 8 * 8 + next() % 4);
            // The wide range covers all 16-bit values, -32768 to 32767, and makes the transform
            // wrap; the narrow one stays between -400 and 399. Seven kinds and two halves have no
            // common factor, so kinds 5 and 6 meet both ranges.
            const int range = kind == 3 || (kind >= 5 && trial % 2 == 0) ? 65536 : 800;
            coefficients[j] = static_cast<std::int16_t>(static_cast<int>(next() % range) - range / 2);
        }
        std::uint8_t expected[64], actual[64], portable[64];
        test::referenceTransform(coefficients, expected);
        // Copied before the first transform runs, so that the portable one gets the same input
        // whatever the other leaves in its array.
        std::array<std::int16_t, 64> copy = coefficients;
        madInverseTransform(coefficients, actual, 8);
        madInverseTransformPortable(copy, portable, 8);
        ASSERT_EQ(std::vector<std::uint8_t>(actual, actual + 64), std::vector<std::uint8_t>(expected, expected + 64))
            << "trial " << trial;
        ASSERT_EQ(std::vector<std::uint8_t>(portable, portable + 64),
                  std::vector<std::uint8_t>(expected, expected + 64))
            << "trial " << trial;
    }
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    // The lower limit keeps equal planes from dividing by zero; they come out at about 138 dB.
    // Both planes must have the same size and not be empty.
    return 10 * std::log10(255.0 * 255.0 / std::max(sum / static_cast<double>(a.size()), 1e-9));
}

// A picture with edges, gradients and texture.
gamegen::YuvPicture testPicture(int width, int height, int shiftX, int shiftY) {
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Subtracting the shift moves the drawing right and down by that amount, so a second
            // call gives the same scene displaced.
            const int u = x - shiftX, v = y - shiftY;
            // Red wraps at 256 and so adds hard edges to its gradient.
            const int r = (u * 3 + v) & 0xFF;
            const int g = ((u / 12 + v / 12) % 2) ? 200 : 40;
            const int b = static_cast<int>(128 + 100 * std::sin(u * 0.15) * std::cos(v * 0.1));
            rgb[static_cast<std::size_t>(y * width + x)] =
                static_cast<std::uint32_t>(r << 16 | g << 8 | std::clamp(b, 0, 255));
        }
    return gamegen::yuvFromRgb(width, height, rgb);
}

TEST(MadRoundTrip, KeyFrameWithinPsnrBound) {
    const gamegen::YuvPicture picture = testPicture(96, 64, 0, 0);
    for (int quantiser : {1, 2, 4, 8}) {
        gamegen::MadEncoderSettings settings;
        settings.quantiser = static_cast<std::uint8_t>(quantiser);
        const Bytes chunk = gamegen::encodeKeyFrame(picture, settings);
        MadDecoder decoder;
        const MadFrame& frame = decoder.decode(chunk.data(), chunk.size());
        // 36 dB is a mean squared error of about 16 and 30 dB one of about 65, so the coarser
        // quantisers are allowed four times the error.
        EXPECT_GT(psnr(frame.y, picture.y), quantiser <= 2 ? 36.0 : 30.0) << quantiser;
        EXPECT_GT(psnr(frame.cb, picture.cb), 30.0) << quantiser;
        EXPECT_GT(psnr(frame.cr, picture.cr), 30.0) << quantiser;
    }
}

TEST(MadRoundTrip, PredictedFramesFollowMotionAndBrightness) {
    gamegen::MadEncoderSettings settings;
    settings.quantiser = 2;
    MadDecoder decoder;
    const gamegen::YuvPicture first = testPicture(192, 128, 0, 0);
    const Bytes key = gamegen::encodeKeyFrame(first, settings);
    const MadFrame& decoded = decoder.decode(key.data(), key.size());
    // Prediction starts from the decoded key frame, not from the picture that was drawn. The
    // decoder has just the former, and an encoder working from the latter would add the key
    // frame's loss to the result.
    gamegen::YuvPicture reference{decoded.width, decoded.height, decoded.y, decoded.cb, decoded.cr};

    gamegen::YuvPicture moved = testPicture(192, 128, 4, -2);
    // Six levels are three steps of the brightness code, so the change can be expressed without
    // coefficients, except where the values are cut off at 255.
    for (std::uint8_t& v : moved.y) v = static_cast<std::uint8_t>(std::min(v + 6, 255));
    const Bytes predicted = gamegen::encodePredictedFrame(moved, reference, settings);
    // Moved and brightened content must cost less than half of the key frame; an encoder that
    // finds no vectors would miss this even if the picture came out right.
    EXPECT_LT(predicted.size() * 2, key.size()) << predicted.size() << " of " << key.size();
    const MadFrame& frame = decoder.decode(predicted.data(), predicted.size());
    EXPECT_GT(psnr(frame.y, moved.y), 28.0);
    EXPECT_GT(psnr(frame.cb, moved.cb), 28.0);
}

}  // namespace
}  // namespace velk
