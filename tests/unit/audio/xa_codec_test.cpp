/*
 * Pins down the audio block decoder bit by bit and then uses it to judge the encoder. The first
 * half feeds hand-made blocks, whose first byte holds the filter in its high half and the shift in
 * its low half, or 0xEE for a raw block. Each value is predicted from the two before it, so the
 * channel state has to pass from block to block unrounded and unclamped. The second half sends
 * generated signals through the encoder and back and measures the loss, with raw blocks as the
 * exact case.
 */
#include "engine/audio/xa_codec.h"
#include "support/error_text.h"
#include "tools/gamegen/xa_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace velk::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

ByteView view(const Bytes& bytes) { return ByteView(bytes.data(), static_cast<std::uint32_t>(bytes.size())); }

// Starts from a fresh state at offset 0 with stride 1, so it suits data that begins a channel and
// not a block from the middle of one.
std::vector<std::int16_t> decode(const Bytes& bytes, std::uint32_t count, std::uint64_t* consumed = nullptr) {
    std::vector<std::int16_t> out(count);
    XaChannelState state;
    const std::uint64_t used = decodeXaChannel(state, view(bytes), 0, count, out.data(), 1);
    if (consumed) *consumed = used;
    return out;
}

TEST(XaCodec, CompressedBlockFollowsTheFilter) {
    // Filter 1 (0.9375, 0), shift 8: each code adds code × 16 to 0.9375 × prev.
    Bytes block(15, 0);
    block[0] = 0x18;
    block[1] = 0x7F;  // codes 7, -1
    block[2] = 0x80;  // codes -8, 0
    // The high half of each byte comes first. Traced: 7 × 16 = 112, then 105 - 16 = 89, then
    // 83.4375 - 128 = -44.5625, then about -41.78. The output cuts the fraction off (-44, -41),
    // but the prediction goes on with it.
    const auto values = decode(block, 4);
    float p = 0.0f;
    std::vector<std::int16_t> expected;
    for (int code : {7, -1, -8, 0}) {
        p = p * 0.9375f + static_cast<float>(code * 16);
        expected.push_back(static_cast<std::int16_t>(p));
    }
    EXPECT_EQ(values, expected);
}

TEST(XaCodec, TwoTapFilterUsesSinglePrecisionInItsOrder) {
    Bytes block(15, 0);
    block[0] = 0x20;  // filter 2, shift 0: d = code × 4096
    block[1] = 0x71;
    XaChannelState state{100.5f, -33.25f};
    float values[28];
    // 15 is the number of bytes used: one header byte and 14 bytes with two codes each, which
    // makes 28 values.
    EXPECT_EQ(decodeXaBlock(state, view(block), 0, values), 15u);
    float p1 = 100.5f, p2 = -33.25f;
    for (int i = 0; i < 28; ++i) {
        const int code = i == 0 ? 7 : i == 1 ? 1 : 0;
        // Kept in float and in this order of operations. The comparison below is exact, so
        // computing in double or adding the second tap earlier could change the last bits.
        const float v = (p1 * 1.796875f + static_cast<float>(code) * 4096.0f) + p2 * -0.8125f;
        EXPECT_EQ(values[i], v) << i;
        p2 = p1;
        p1 = v;
    }
    EXPECT_EQ(state.prev1, p1);
    EXPECT_EQ(state.prev2, p2);
}

TEST(XaCodec, ShiftsAbove12PredictOnly) {
    // The step is 4096 halved once per shift, so shift 12 gives 1. Beyond that the codes must add
    // nothing: every code here is 7, yet the output is just 1000 × 0.9375 and so on.
    for (std::uint8_t shift : {13, 14, 15}) {
        Bytes block(15, 0x77);
        block[0] = static_cast<std::uint8_t>(0x10 | shift);
        XaChannelState state{1000.0f, 0.0f};
        float values[28];
        decodeXaBlock(state, view(block), 0, values);
        EXPECT_EQ(values[0], 937.5f) << int(shift);
        EXPECT_EQ(values[1], 937.5f * 0.9375f) << int(shift);
    }
}

TEST(XaCodec, ClampsWhenWritingButKeepsTheUnclampedState) {
    Bytes block(15, 0x77);  // every code +7 at shift 0: far past 16 bits
    block[0] = 0x10;
    XaChannelState state;
    std::vector<std::int16_t> out(28);
    decodeXaChannel(state, view(block), 0, 28, out.data(), 1);
    EXPECT_EQ(out[0], 28672);
    EXPECT_EQ(out[27], 32767);
    // The second value is already 28672 × 0.9375 + 28672 = 55552, and the sum heads towards
    // 458752. Feeding the clamped 32767 back would hold the state down and change the values that
    // follow.
    EXPECT_GT(state.prev1, 40000.0f);
    Bytes negative(15, 0x88);
    negative[0] = 0x10;
    XaChannelState down;
    decodeXaChannel(down, view(negative), 0, 28, out.data(), 1);
    EXPECT_EQ(out[27], -32768);
}

TEST(XaCodec, RawBlockTakesItsLastTwoValuesFromTheHeader) {
    // Behind the 0xEE marker come the newest value (0x1234) and the one before it (0xFFFE, which
    // is -2), high byte first. With 28 values of two bytes each the block has 5 + 56 = 61 bytes.
    Bytes block{0xEE, 0x12, 0x34, 0xFF, 0xFE};
    for (int i = 0; i < 28; ++i) {
        block.push_back(static_cast<std::uint8_t>((i * 300) >> 8));
        block.push_back(static_cast<std::uint8_t>(i * 300));
    }
    std::uint64_t used = 0;
    const auto values = decode(block, 28, &used);
    EXPECT_EQ(used, 61u);
    // The body also has entries 26 and 27 (7800 and 8100), but the two values from the header take
    // their places.
    for (int i = 0; i < 26; ++i) EXPECT_EQ(values[i], i * 300) << i;
    EXPECT_EQ(values[26], -2);
    EXPECT_EQ(values[27], 0x1234);
}

TEST(XaCodec, PartialBlockIsDecodedWholeAndStrideSpreadsValues) {
    gamegen::XaEncoderState enc;
    std::vector<std::int16_t> input(40);
    for (int i = 0; i < 40; ++i) input[i] = static_cast<std::int16_t>(i * 100);
    const Bytes bytes = gamegen::encodeXaRaw(input, enc);
    ASSERT_EQ(bytes.size(), 122u);
    std::vector<std::int16_t> out(30 * 3, -1);
    XaChannelState state;
    // 30 values end two values into the second block, yet both blocks are used up: 2 × 61 = 122.
    // The caller can thus move on by the returned size, and the surplus values are not written to
    // the output.
    EXPECT_EQ(decodeXaChannel(state, view(bytes), 0, 30, out.data(), 3), 122u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(out[i * 3], input[i]);
        EXPECT_EQ(out[i * 3 + 1], -1);
    }
    // The whole second block has passed through the state.
    EXPECT_EQ(state.prev1, 3900.0f);  // the padding that repeats the last value
}

TEST(XaCodec, Errors) {
    // Filter indexes run from 0 to 3, so 0x40 is the first one refused. The short inputs differ in
    // where they fail: an empty one at the header byte, the others when the rest of the block is
    // cut out.
    Bytes block(15, 0);
    block[0] = 0x40;
    EXPECT_EQ(test::runtimeErrorOf([&] { decode(block, 1); }), "OLMEK-XA: Faktorindex 4 bei 0");
    EXPECT_EQ(test::errorOf([] { decode(Bytes(14, 0), 1); }), "ByteView::sub außerhalb des Bereichs");
    EXPECT_EQ(test::errorOf([] { decode(Bytes{0xEE, 0, 0}, 1); }), "ByteView::sub außerhalb des Bereichs");
    EXPECT_EQ(test::errorOf([] { decode(Bytes{}, 1); }), "ByteView::read außerhalb des Bereichs");
}

std::vector<std::int16_t> signal(const char* kind, int count) {
    std::vector<std::int16_t> out(count);
    // The fixed seed gives the same noise for each call, so a limit that holds once does not fail
    // by chance later.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 3000.0);
    for (int i = 0; i < count; ++i) {
        double v = 0.0;
        if (std::string(kind) == "sine") v = 12000.0 * std::sin(i * 2.0 * M_PI * 440.0 / 22050.0);
        if (std::string(kind) == "chord")
            v = 9000.0 * std::sin(i * 0.05) + 7000.0 * std::sin(i * 0.31) + 3000.0 * std::sin(i * 1.7);
        if (std::string(kind) == "noise") v = noise(random);
        if (std::string(kind) == "loud") v = 32767.0 * std::sin(i * 0.02);
        // Clamped before the cast, because converting a double outside the 16-bit range is
        // undefined.
        out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

// Signal-to-noise ratio of the round trip, in dB.
double roundTripSnr(const std::vector<std::int16_t>& input, int rawThreshold, std::size_t* bytesOut = nullptr) {
    gamegen::XaEncoderState enc;
    const Bytes bytes = gamegen::encodeXa(input, enc, rawThreshold);
    if (bytesOut) *bytesOut = bytes.size();
    const auto output = decode(bytes, static_cast<std::uint32_t>(input.size()));
    double signal = 0.0, noise = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        signal += double(input[i]) * input[i];
        noise += double(output[i] - input[i]) * (output[i] - input[i]);
    }
    // An exact round trip has zero noise; the floor of 1.0 avoids the division by zero.
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

TEST(XaEncoder, RoundTripStaysCloseToTheInput) {
    struct Case {
        const char* kind;
        double minSnr;
    };
    for (const Case c : {Case{"sine", 35.0}, Case{"chord", 25.0}, Case{"loud", 35.0}, Case{"noise", 12.0}}) {
        std::size_t bytes = 0;
        // With a threshold of -1 no block turns out raw, which the size confirms: 100 blocks of 15
        // bytes, where raw ones would take 6100. The limit is lowest for noise, as a filter can
        // predict little of it.
        const double snr = roundTripSnr(signal(c.kind, 28 * 100), -1, &bytes);
        EXPECT_GE(snr, c.minSnr) << c.kind;
        EXPECT_EQ(bytes, 100u * 15) << c.kind;
    }
}

TEST(XaEncoder, RawBlocksDecodeExactly) {
    // The 5 extra values leave the last block incomplete, so padding is covered too. The decoder
    // is asked only for the real length.
    const auto input = signal("noise", 28 * 20 + 5);
    gamegen::XaEncoderState enc;
    const Bytes bytes = gamegen::encodeXaRaw(input, enc);
    EXPECT_EQ(decode(bytes, static_cast<std::uint32_t>(input.size())), input);
    // A threshold of 0 makes every imperfect block raw: exact as well.
    gamegen::XaEncoderState mixed;
    const Bytes some = gamegen::encodeXa(input, mixed, 0);
    EXPECT_EQ(decode(some, static_cast<std::uint32_t>(input.size())), input);
}

// With no history and zero codes each prediction stays 0, so the result must be equal and not
// merely close.
TEST(XaEncoder, SilenceStaysSilent) {
    const std::vector<std::int16_t> zeros(28 * 4, 0);
    gamegen::XaEncoderState enc;
    EXPECT_EQ(decode(gamegen::encodeXa(zeros, enc), 28 * 4), zeros);
}

}  // namespace
}  // namespace velk::audio
