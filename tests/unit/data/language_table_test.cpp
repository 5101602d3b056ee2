/*
 * Builds language chunks, partly with the gamegen writer and partly by hand, and checks what
 * LanguageTable::load makes of them. A payload holds four header words, a code table and id/offset
 * entries, followed by the texts; looking up an id gives the text decoded to UTF-16 units through
 * the code table. The decoding cases vary the table size and the text bytes, the error cases bend
 * single header fields and compare the message. toUtf8 and the language file path are checked on
 * their own.
 */
#include "engine/data/language_table.h"

#include "data/database_test_support.h"
#include "engine/data/name_hash.h"
#include "tools/gamegen/language_table_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

std::vector<std::uint16_t> identityTable(std::size_t m) {
    std::vector<std::uint16_t> t(m);
    // Entry i maps to 0x1000 + i, so a looked-up unit is told apart from a byte.
    for (std::size_t i = 0; i < m; ++i) t[i] = static_cast<std::uint16_t>(0x1000 + i);
    return t;
}

ChunkFile languageFileOf(const std::vector<std::uint16_t>& table, const std::vector<gamegen::LanguageEntry>& entries) {
    return ChunkFile("Languages\\English.bin", gamegen::languageFile({table, entries}));
}

std::u16string decoded(std::size_t m, const std::string& bytes) {
    const LanguageTable table = LanguageTable::load(languageFileOf(identityTable(m), {{7, bytes}}));
    // value() throws if id 7 is absent, so a lost entry fails the test instead of passing as an
    // empty text.
    return table.find(7).value();
}

struct DecodeCase {
    const char* what;
    // Number of code table entries. Up to 256 the bytes are kept as they are; from 257 on, high
    // bytes go through the table and lead bytes take effect.
    std::size_t m;
    std::string bytes;
    std::u16string expected;
};

class LanguageDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LanguageDecoding, TurnsBytesIntoCodeUnits) { EXPECT_EQ(decoded(GetParam().m, GetParam().bytes), GetParam().expected); }

// A lead byte picks a base and the next byte is added whole: 85 10 gives 128 + 16 = 144, unit
// 0x1090, and 80 FF gives 768 + 255 = 1023, which needs a table of 1024 entries. An index past the
// table becomes one '?' for both bytes. A lead byte at the end of the text, with nothing to follow
// it, yields no unit.
INSTANTIATE_TEST_SUITE_P(
    LanguageTable, LanguageDecoding,
    ::testing::Values(
        DecodeCase{"AsciiPassesThrough", 300, "Ab~", u"Ab~"},
        DecodeCase{"Table256KeepsEveryByte", 256, "\xE9\x85\x10", u"\u00E9\u0085\u0010"},
        DecodeCase{"Table257LooksUpHighBytes", 257, "\xE9", u"\u10E9"},
        DecodeCase{"Lead84BeyondTableIsQuestionMark", 300, "\x84\x40", u"?"},
        DecodeCase{"Lead85SelectsFrom128", 300, std::string("\x85\x10", 2), u"\u1090"},
        DecodeCase{"Lead80SelectsFrom768", 1024, "\x80\xFF", u"\u13FF"},
        DecodeCase{"Lead80BeyondShortTable", 1023, "\x80\xFF", u"?"},
        DecodeCase{"TrailByteIsTakenWhole", 300, "\x85\x7F" "A", u"\u10FFA"},
        DecodeCase{"LastLeadByteIsDropped", 300, "ab\x83", u"ab"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LanguageTable, FindsTextsByLabelAndFallsBackToTheLabel) {
    const LanguageTable table = LanguageTable::load(languageFileOf(
        identityTable(10), {gamegen::languageEntry("TRACK_NAME_1001", "Nordring"), gamegen::languageEntry("X", "y")}));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.find(nameHash("TRACK_NAME_1001")), u"Nordring");
    EXPECT_EQ(table.text("TRACK_NAME_1001"), u"Nordring");
    EXPECT_FALSE(table.find(nameHash("TRACK_NAME_9")).has_value());
    // An unknown label comes back as its own text, while find reports the miss as an empty
    // optional.
    EXPECT_EQ(table.text("TRACK_NAME_9"), u"TRACK_NAME_9");
}

TEST(LanguageTable, LaterEntryWithTheSameIdWins) {
    const LanguageTable table = LanguageTable::load(languageFileOf({}, {{5, "first"}, {6, "other"}, {5, "second"}}));
    // The repeated id 5 replaces the earlier text and is counted once.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.find(5), u"second");
}

// A payload by hand: header, a code table of `m` at 16, then one entry.
Bytes payloadWithOneEntry(std::uint32_t textOffset, std::uint32_t textBase, const std::string& tail) {
    // 16 header bytes, a 4-byte code table count of 0 and one 8-byte entry, so the tail starts at
    // offset 28.
    Bytes p(16 + 4 + 8, 0);
    // In order: code table offset, number of texts, entry table offset, text base.
    const std::uint32_t header[4] = {16, 1, 20, textBase};
    std::memcpy(p.data(), header, sizeof header);
    const std::uint32_t entry[2] = {42, textOffset};
    std::memcpy(p.data() + 20, entry, sizeof entry);
    p.insert(p.end(), tail.begin(), tail.end());
    return p;
}

TEST(LanguageTable, TextWithoutNulRunsToThePayloadEnd) {
    // Base 28 plus offset 0 points at the first tail byte. No NUL follows, so the end of the
    // payload has to stop the text.
    const ChunkFile file = test::singleChunk("L.bin", kLanguageChunkId, payloadWithOneEntry(0, 28, "open end"));
    EXPECT_EQ(LanguageTable::load(file).find(42), u"open end");
}

TEST(LanguageTable, TextBaseAndOffsetAddIn32Bits) {
    // 0xFFFFFFF0 + 44 wraps to 28, the first text byte.
    const ChunkFile file = test::singleChunk("L.bin", kLanguageChunkId, payloadWithOneEntry(44, 0xFFFFFFF0u, "wrap"));
    EXPECT_EQ(LanguageTable::load(file).find(42), u"wrap");
}

TEST(LanguageTable, SkipsOtherChunksBeforeTheLanguageChunk) {
    const ChunkFile file = test::fileOf("L.bin", [](gamegen::ChunkWriter& w) {
        w.chunk(0x30000, "textures");
        // With an empty code table, plain ASCII texts still decode.
        w.chunk(kLanguageChunkId, gamegen::languagePayload({{}, {{9, "hier"}}}));
    });
    EXPECT_EQ(LanguageTable::load(file).find(9), u"hier");
}

Bytes header(std::uint32_t codeTableOffset, std::uint32_t textCount, std::uint32_t entryTableOffset,
             std::uint32_t textBase) {
    Bytes p(24, 0);  // header and an empty code table at 16
    const std::uint32_t h[4] = {codeTableOffset, textCount, entryTableOffset, textBase};
    std::memcpy(p.data(), h, sizeof h);
    return p;
}

struct BadCase {
    const char* what;
    Bytes payload;
    std::string error;
};

class LanguageErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(LanguageErrors, FailWithTheirMessage) {
    const ChunkFile file = test::singleChunk("Languages\\English.bin", kLanguageChunkId, GetParam().payload);
    EXPECT_EQ(errorOf([&] { LanguageTable::load(file); }), GetParam().error);
}

// The range check's own message reaches the caller without a file name, unlike the text error
// below.
const std::string kRead = "ByteView::read außerhalb des Bereichs";
const std::string kOutside = "Languages\\English.bin: Sprachtext außerhalb des Chunks";

Bytes withU32(Bytes p, std::size_t at, std::uint32_t v) {
    // Nothing is checked here: at + 4 must not exceed the payload size.
    std::memcpy(p.data() + at, &v, 4);
    return p;
}

// Each payload breaks one limit. Three 2-byte codes from offset 20 would end at 26 in a payload of
// 24, and an 8-byte entry at 20 would end at 28. The two huge counts would wrap if multiplied by
// the element size in 32 bits, yet must still fail. Text at 28 + 3 = 31 starts exactly at the
// payload's end, which is already outside.
INSTANTIATE_TEST_SUITE_P(
    LanguageTable, LanguageErrors,
    ::testing::Values(BadCase{"ShortHeader", Bytes(15, 0), kRead},
                      BadCase{"CodeTableOffsetOutside", header(24, 0, 24, 0), kRead},
                      BadCase{"CodeTableCountTooLarge", withU32(header(16, 0, 24, 0), 16, 3), kRead},
                      BadCase{"HugeCodeTableCount", withU32(header(16, 0, 24, 0), 16, 0xFFFFFFFFu), kRead},
                      BadCase{"HugeTextCount", header(16, 0xFFFFFFFFu, 16, 0), kRead},
                      BadCase{"EntryTableCutShort", header(16, 1, 20, 0), kRead},
                      BadCase{"TextAtPayloadEnd", payloadWithOneEntry(3, 28, "abc"), kOutside},
                      BadCase{"TextFarOutside", payloadWithOneEntry(0x7FFFFFFF, 28, "abc"), kOutside}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LanguageTable, FileWithoutLanguageChunkNamesTheFile) {
    const ChunkFile file = test::singleChunk("Languages\\LanguageTextures.bin", 0x30000, {1, 2, 3});
    EXPECT_EQ(errorOf([&] { LanguageTable::load(file); }),
              "Languages\\LanguageTextures.bin: kein Sprachchunk 0x39000");
}

TEST(LanguageTable, ToUtf8EncodesEachUnit) {
    EXPECT_EQ(toUtf8(u"A\u00E9\u2122"), "A\xC3\xA9\xE2\x84\xA2");
    // Both sides of each length change: one byte up to 7F, two from 80 to 7FF, three from 800 on.
    EXPECT_EQ(toUtf8(u"\u007F\u0080\u07FF\u0800\uFFFF"), "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");
    // A lone surrogate is written as it is, three bytes.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xED\xA0\x80");
}

TEST(LanguageTable, FilePathUsesTheLanguageName) {
    EXPECT_EQ(languageFilePath("C:\\Games\\K", "English"), "C:\\Games\\K\\Languages\\English.bin");
}

}  // namespace
}  // namespace velk
