/*
 * Pins down how parseHeader() reads a tagged sound header: the letters PT, two ignored bytes, then
 * entries of tag, length and big-endian value up to the end tag 0xFF. Most inputs are bytes
 * written by hand, wrapped by header() and passed on by parse(); one comes from the gamegen
 * writer, so that reader and writer are held to the same format. Bad contents end in a runtime
 * error naming the header's offset, while data that stops too early ends in a range error of
 * ByteView.
 */
#include "engine/audio/pt_header.h"
#include "support/error_text.h"
#include "tools/gamegen/sample_bank_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace velk::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The view points into the caller's bytes. A temporary vector is enough, because it lives until
// the call has returned.
PtHeader parse(const Bytes& bytes, std::uint32_t offset = 0) {
    return parseHeader(ByteView(bytes.data(), static_cast<std::uint32_t>(bytes.size())), offset);
}

// "PT", two unread bytes, the entries, the end tag.
Bytes header(Bytes entries) {
    Bytes out{'P', 'T', 0x55, 0xAA};
    out.insert(out.end(), entries.begin(), entries.end());
    out.push_back(0xFF);
    return out;
}

TEST(PtHeader, DefaultsWithoutTags) {
    const PtHeader h = parse(header({}));
    EXPECT_EQ(h.sampleRate, 22050u);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.codec, 10);
    EXPECT_EQ(h.sampleCount, 0);
    EXPECT_FALSE(h.hasLoop);
    EXPECT_FALSE(h.hasDataStart);
}

// Where a case sets only one of the two values, the other is expected at its default: rate 22050
// or count 0.
struct ValueCase {
    const char* name;
    Bytes entries;
    std::uint32_t rate;
    std::int32_t count;
};

class PtHeaderValues : public ::testing::TestWithParam<ValueCase> {};

// The top bit of the first value byte decides the sign: 0xAC44 is 44100 - 65536 = -21436 as a
// count, and a single 0x80 is -128.
TEST_P(PtHeaderValues, ReadsSignExtendedBigEndianValues) {
    const PtHeader h = parse(header(GetParam().entries));
    EXPECT_EQ(h.sampleRate, GetParam().rate);
    EXPECT_EQ(h.sampleCount, GetParam().count);
}

// Some cases are built to expose a wrong step. "zeroLength" sets the count to 9 first, so the 0
// shows that an empty value overwrites it. "unknownTagSkipped" fills its value with 0xFF, which
// would end the header if those bytes were taken for tags. The tags 0xFC to 0xFE have no length
// byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, PtHeaderValues,
    ::testing::Values(
        // 0xAC44 survives as a rate (low 16 bits) but is negative as a count.
        ValueCase{"rate44100", {0x84, 2, 0xAC, 0x44}, 44100, 0},
        ValueCase{"count44100", {0x85, 2, 0xAC, 0x44}, 22050, -21436},
        ValueCase{"oneByteNegative", {0x85, 1, 0x80}, 22050, -128},
        ValueCase{"threeBytePositive", {0x85, 3, 0x7F, 0xFF, 0xFF}, 22050, 0x7FFFFF},
        ValueCase{"threeByteNegative", {0x85, 3, 0x80, 0x00, 0x00}, 22050, -0x800000},
        ValueCase{"fourBytesAsIs", {0x85, 4, 0x00, 0x01, 0x00, 0x00}, 22050, 65536},
        ValueCase{"zeroLength", {0x85, 4, 0, 0, 0, 9, 0x85, 0}, 22050, 0},
        // A long length of 6 is skipped whole, even under a known tag.
        ValueCase{"wideLengthSkipped", {0x85, 0xFF, 0, 0, 0, 6, 1, 2, 3, 4, 5, 6}, 22050, 0},
        ValueCase{"wideLengthOfFour", {0x85, 0xFF, 0, 0, 0, 4, 0, 0, 1, 0}, 22050, 256},
        ValueCase{"singleByteTagsSkipped", {0xFC, 0xFD, 0xFE, 0x85, 1, 7}, 22050, 7},
        ValueCase{"unknownTagSkipped", {0x90, 3, 0xFF, 0xFF, 0xFF, 0x85, 1, 5}, 22050, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtHeader, ReadsEveryFieldAtAnOffset) {
    // Three filler bytes put the header at offset 3, so reading from the start of the data would
    // miss the PT mark.
    Bytes bytes(3, 0xEE);
    const Bytes h = header({0x82, 1, 2, 0xA0, 1, 8, 0x80, 1, 0x42, 0x86, 4, 0, 0, 0, 5, 0x87, 4, 0, 0, 0, 9,
                            0x88, 4, 0, 0, 1, 0});
    bytes.insert(bytes.end(), h.begin(), h.end());
    const PtHeader parsed = parse(bytes, 3);
    EXPECT_EQ(parsed.channels, 2);
    EXPECT_EQ(parsed.codec, 8);
    EXPECT_EQ(parsed.tag80, 0x42);
    EXPECT_TRUE(parsed.hasLoop);
    EXPECT_EQ(parsed.loopStart, 5);
    EXPECT_EQ(parsed.loopEnd, 9);
    EXPECT_TRUE(parsed.hasDataStart);
    EXPECT_EQ(parsed.dataStart, 256);
}

TEST(PtHeader, WriterRoundTrip) {
    // Rate, channels, codec and count all differ from the parser's defaults, so an entry that got
    // lost on the way would show.
    gamegen::PtFields fields;
    fields.sampleRate = 44100;
    fields.channels = 2;
    fields.codec = 8;
    fields.sampleCount = 123456;
    fields.loopStart = 10;
    fields.loopEnd = 99;
    fields.dataStart = 77;
    const PtHeader h = parse(gamegen::ptHeaderBytes(fields));
    EXPECT_EQ(h.sampleRate, 44100u);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.codec, 8);
    EXPECT_EQ(h.sampleCount, 123456);
    EXPECT_EQ(h.loopStart, 10);
    EXPECT_EQ(h.loopEnd, 99);
    EXPECT_EQ(h.dataStart, 77);
}

TEST(PtHeader, Errors) {
    EXPECT_EQ(test::runtimeErrorOf([] { parse(Bytes{0, 0, 'P', 'X', 0, 0, 0xFF}, 2); }),
              "Tonkopf ohne Kennung PT bei 2");
    EXPECT_EQ(test::runtimeErrorOf([] { parse(header({0x82, 1, 0})); }), "Tonkopf mit 0 Kanälen bei 0");
    EXPECT_EQ(test::runtimeErrorOf([] { parse(header({0x84, 2, 0, 0})); }), "Tonkopf mit Abtastrate 0 bei 0");
    // No end tag, and a value running past the view.
    EXPECT_EQ(test::errorOf([] { parse(Bytes{'P', 'T', 0, 0, 0x85, 1, 3}); }), "ByteView::read außerhalb des Bereichs");
    // The entry announces four value bytes and one is left.
    EXPECT_EQ(test::errorOf([] { parse(Bytes{'P', 'T', 0, 0, 0x85, 4, 3}); }), "ByteView::sub außerhalb des Bereichs");
    // The long length 0xFFFFFFF0 would be -16 as a signed number. It has to fail as too large and
    // must not move the reader backwards.
    EXPECT_EQ(test::errorOf([] { parse(Bytes{'P', 'T', 0, 0, 0x85, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF}); }),
              "ByteView::sub außerhalb des Bereichs");
    EXPECT_THROW(parse(Bytes{'P'}), std::out_of_range);
}

}  // namespace
}  // namespace velk::audio
