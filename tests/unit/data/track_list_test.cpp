/*
 * Loads track lists out of small chunk files built in memory and compares the result with the
 * entries that went in. The gamegen writer turns TrackEntry values into records, and two loaders
 * turn them back: loadTrackList gathers the records of the whole file, while
 * loadFrontEndTrackTable keeps to one chunk. Failures go through errorOf, so the exact message
 * text, German wording and file path included, is part of what the tests hold fixed.
 */
#include "engine/data/track_list.h"

#include "data/database_test_support.h"
#include "tools/gamegen/track_list_writer.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

// Mixes negative numbers with type limits (-32768, 255, INT32_MIN), so a field read with the wrong
// width, sign or offset no longer matches.
gamegen::TrackEntry fullEntry() {
    gamegen::TrackEntry t;
    t.name = std::string(32, 'N');  // fills its field: no NUL
    t.text32 = "second";
    t.region = "ALTSTADT";
    t.text72 = "fourth";
    t.flag105 = true;
    t.number = -7;
    t.value116 = -123456;
    t.values168 = {1, -2, 3, -4, 5, -6, 7, -32768};
    t.bytes192 = {9, 8, 7, 6, 5, 4, 3, 255};
    t.flags200 = {false, true};
    t.values204 = {-1, 2};
    t.values212 = {INT32_MIN, INT32_MAX};
    t.text220 = "last";
    return t;
}

TEST(TrackList, ReadsEveryFieldOfTheRecord) {
    const ChunkFile file = test::fileOf("GLOBALB.BUN", [](gamegen::ChunkWriter& w) {
        const gamegen::TrackEntry entries[] = {fullEntry()};
        gamegen::writeTrackList(w, entries);
    });
    const std::vector<TrackRecord> tracks = loadTrackList(file);
    ASSERT_EQ(tracks.size(), 1u);
    const TrackRecord& t = tracks[0];
    EXPECT_EQ(t.name, std::string(32, 'N'));
    EXPECT_EQ(t.text32, "second");
    EXPECT_EQ(t.region, "ALTSTADT");
    EXPECT_EQ(t.text72, "fourth");
    EXPECT_TRUE(t.flag105);
    EXPECT_EQ(t.number, -7);
    EXPECT_EQ(t.value116, -123456);
    EXPECT_EQ(t.values168, (std::array<std::int16_t, 8>{1, -2, 3, -4, 5, -6, 7, -32768}));
    EXPECT_EQ(t.bytes192, (std::array<std::uint8_t, 8>{9, 8, 7, 6, 5, 4, 3, 255}));
    EXPECT_EQ(t.flags200, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(t.values204, (std::array<std::int32_t, 2>{-1, 2}));
    EXPECT_EQ(t.values212, (std::array<std::int32_t, 2>{INT32_MIN, INT32_MAX}));
    EXPECT_EQ(t.text220, "last");
}

TEST(TrackList, FlagsAreAnyNonZeroByte) {
    // The flags are patched as raw bytes, since a TrackEntry holds them as bool. 0x80 and 2 both
    // have bit 0 clear, so a reader testing for 1 or for the lowest bit would miss them. Offset
    // 201 is the second element of flags200, which leaves the first one false.
    Bytes record = gamegen::trackRecordBytes({});
    record[105] = 0x80;
    record[201] = 2;
    const std::vector<TrackRecord> tracks = loadTrackList(test::singleChunk("G", kTrackListChunkId, record));
    EXPECT_TRUE(tracks[0].flag105);
    EXPECT_FALSE(tracks[0].flags200[0]);
    EXPECT_TRUE(tracks[0].flags200[1]);
}

// value116 is ten times the number, so 1001 gives 10010, which the front-end test expects back as
// value.
gamegen::TrackEntry numbered(std::int16_t number) {
    gamegen::TrackEntry t;
    t.number = number;
    t.name = "T" + std::to_string(number);
    t.value116 = number * 10;
    return t;
}

TEST(TrackList, CollectsEveryChunkAtAnyDepthInFileOrder) {
    const ChunkFile file = test::fileOf("GLOBALB.BUN", [](gamegen::ChunkWriter& w) {
        const gamegen::TrackEntry a[] = {numbered(1)};
        const gamegen::TrackEntry b[] = {numbered(2), numbered(3)};
        gamegen::writeTrackList(w, a);
        w.begin(0x80000001);
        // An empty chunk adds no records and is not an error as long as other chunks in the file
        // hold some.
        w.chunk(kTrackListChunkId, "");
        w.begin(0x80000002);
        gamegen::writeTrackList(w, b);
        w.end();
        w.end();
    });
    const std::vector<TrackRecord> tracks = loadTrackList(file);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].number, 1);
    EXPECT_EQ(tracks[2].number, 3);
    // The lookup returns a pointer into the vector it is given, so the result is valid only while
    // that vector lives unchanged.
    EXPECT_EQ(findTrack(tracks, 2), &tracks[1]);
    EXPECT_EQ(findTrack(tracks, 4), nullptr);
}

// Track 9 comes first in the file but lies inside a container, and track 5 sits in a later
// top-level chunk. Both are left out, which leaves the two records of first.
TEST(TrackList, FrontEndTableTakesTheFirstTopLevelChunkOnly) {
    const ChunkFile file = test::fileOf("FrontB.lzc", [](gamegen::ChunkWriter& w) {
        const gamegen::TrackEntry nested[] = {numbered(9)};
        const gamegen::TrackEntry first[] = {fullEntry(), numbered(1001)};
        const gamegen::TrackEntry second[] = {numbered(5)};
        w.begin(0x80000001);
        gamegen::writeTrackList(w, nested);
        w.end();
        gamegen::writeTrackList(w, first);
        gamegen::writeTrackList(w, second);
    });
    const std::vector<FrontEndTrack> tracks = loadFrontEndTrackTable(file);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].name, std::string(32, 'N'));
    EXPECT_EQ(tracks[0].number, -7);
    EXPECT_EQ(tracks[0].value, -123456);
    EXPECT_EQ(tracks[1].number, 1001);
    EXPECT_EQ(tracks[1].value, 10010);
}

TEST(TrackList, EmptyChunkAloneMeansNoTrackList) {
    const ChunkFile file = test::singleChunk("Global\\GLOBALB.BUN", kTrackListChunkId, {});
    EXPECT_EQ(errorOf([&] { loadTrackList(file); }), "Global\\GLOBALB.BUN: keine Streckenliste 0x34201");
}

struct BadCase {
    const char* what;
    std::uint32_t id;
    std::size_t size;
    bool frontEnd;
    std::string error;
};

class TrackListErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(TrackListErrors, FailWithTheirMessage) {
    const BadCase& c = GetParam();
    const ChunkFile file = test::singleChunk("Dir\\F.BUN", c.id, Bytes(c.size, 0));
    // The two loaders return different vector types, so both branches are cast to void to give the
    // conditional one type.
    const std::string error =
        errorOf([&] { c.frontEnd ? (void)loadFrontEndTrackTable(file) : (void)loadTrackList(file); });
    EXPECT_EQ(error, c.error);
}

// One record is 0xfc = 252 bytes: 251 and 253 miss it by one, and 500 is four short of two
// records. The what strings become test name suffixes, so GoogleTest needs them unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TrackList, TrackListErrors,
    ::testing::Values(
        BadCase{"NoChunk", 0x34202, 252, false, "Dir\\F.BUN: keine Streckenliste 0x34201"},
        BadCase{"BadSize", kTrackListChunkId, 253, false, "Dir\\F.BUN: Streckenliste 0x34201 nicht in 0xfc-Schritten"},
        BadCase{"ShortOfOneRecord", kTrackListChunkId, 251, false,
                "Dir\\F.BUN: Streckenliste 0x34201 nicht in 0xfc-Schritten"},
        BadCase{"FrontEndNoChunk", 0x34202, 252, true, "Dir\\F.BUN: keine Streckentabelle 0x34201"},
        BadCase{"FrontEndBadSize", kTrackListChunkId, 500, true,
                "Dir\\F.BUN: Streckentabelle ist kein Vielfaches von 0xfc Byte"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(TrackList, NameLabelCarriesTheSign) {
    EXPECT_EQ(trackNameLabel(1001), "TRACK_NAME_1001");
    EXPECT_EQ(trackNameLabel(-3), "TRACK_NAME_-3");
}

}  // namespace
}  // namespace velk
