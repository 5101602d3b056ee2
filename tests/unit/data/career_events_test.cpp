/*
 * Career events and upgrade prices make a round trip in memory: the gamegen writers, or bytes laid
 * out by hand, fill a ChunkFile, and loadCareerEvents or loadCareerCompanion reads it back. The
 * builders fullEvent and withCounts supply the event records, and eventsFile packs them under the
 * path that the expected error texts start with. Failures are compared as complete messages,
 * caught by errorOf, so a reworded message breaks these tests. The two readers treat odd sizes
 * differently: events refuse a chunk that doesn't divide evenly, while prices drop the remainder.
 */
#include "engine/data/career_events.h"
#include "engine/data/upgrade_prices.h"

#include "data/database_test_support.h"
#include "tools/gamegen/career_events_writer.h"
#include "tools/gamegen/upgrade_prices_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

// The lists are filled to different degrees: all 5 rewards, but 3 of 8 stages, 3 of 6
// prerequisites and 2 of 3 opponents. A reader that returned whole arrays instead of the counted
// entries would fail on the last three.
gamegen::EventEntry fullEvent() {
    gamegen::EventEntry e;
    e.number = 113;
    e.category = 1;
    e.type = 4;
    e.value24 = 0xA1B2C3D4;
    e.targetTime = {90.5f, 80.25f, 70.0f};
    e.cash = {1000.0f, 2000.0f, 3000.0f};
    e.rewards = {{0, 16, 1}, {2, -5, 7}, {3, 1001, 0}, {9, 9, 9}, {0, 17, 3}};
    // Each entry is track, laps, reverse. The laps 0 and 255 are the ends of the one byte a record
    // has for them, and -4 shows that the track number is signed.
    e.stages = {{1001, 2, 0}, {-4, 0, 1}, {35, 255, 0}};
    e.prerequisites = {4, -1, 200};
    e.prerequisiteRule = -2;
    // Twelve characters, which must come back whole and without anything appended; the eight
    // characters of "EightChr" below test the same for an opponent's name.
    e.movieBefore = "twelve_chars";
    e.movieLost = "lost";
    e.movieWon = "won";
    e.value208 = 208;
    e.opponents = {{"Jana", 0x11223344, {10, 20, -30}, -22, 24}, {"EightChr", 5, {1, 2, 3}, 0, 255}};
    e.raceValue300 = 1.5f;
    e.value304 = 304;
    e.trafficLevel = 3;
    e.value312 = 312;
    e.raceValues316 = {0.5f, 1.0f, 2.0f};
    e.value328 = 328;
    return e;
}

ChunkFile eventsFile(const std::vector<gamegen::EventEntry>& events) {
    return test::fileOf("FrontEnd\\FrontB.lzc", [&](gamegen::ChunkWriter& w) { gamegen::writeCareerEvents(w, events); });
}

// Expected values repeat the literals of fullEvent, so a change there has to be made here as well.
// The ASSERT on each list size stops the test before an index could run past the end of a shorter
// list.
TEST(CareerEvents, ReadsEveryFieldAndTheUsedListEntries) {
    const std::vector<CareerEvent> events = loadCareerEvents(eventsFile({fullEvent()}));
    ASSERT_EQ(events.size(), 1u);
    const CareerEvent& e = events[0];
    EXPECT_EQ(e.number, 113u);
    EXPECT_EQ(e.category, 1u);
    // fullEvent writes the bare number 4, so this also pins the value of the constant.
    EXPECT_EQ(e.type, kEventTypeTimeTrial);
    EXPECT_EQ(e.value24, 0xA1B2C3D4u);
    EXPECT_EQ(e.targetTime, (std::array<float, 3>{90.5f, 80.25f, 70.0f}));
    EXPECT_EQ(e.cash, (std::array<float, 3>{1000.0f, 2000.0f, 3000.0f}));
    ASSERT_EQ(e.rewards.size(), 5u);
    EXPECT_EQ(e.rewards[1].kind, 2);
    EXPECT_EQ(e.rewards[1].id, -5);
    EXPECT_EQ(e.rewards[1].level, 7);
    EXPECT_EQ(e.rewards[4].id, 17);
    ASSERT_EQ(e.stages.size(), 3u);
    EXPECT_EQ(e.stages[1].track, -4);
    EXPECT_EQ(e.stages[1].laps, 0);  // kept; the race set-up reads it as one lap
    EXPECT_TRUE(e.stages[1].reverse);
    EXPECT_EQ(e.stages[2].laps, 255);
    EXPECT_EQ(e.prerequisites, (std::vector<std::int16_t>{4, -1, 200}));
    EXPECT_EQ(e.prerequisiteRule, -2);
    EXPECT_EQ(e.movieBefore, "twelve_chars");
    EXPECT_EQ(e.movieLost, "lost");
    EXPECT_EQ(e.movieWon, "won");
    EXPECT_EQ(e.value208, 208u);
    ASSERT_EQ(e.opponents.size(), 2u);
    EXPECT_EQ(e.opponents[0].name, "Jana");
    EXPECT_EQ(e.opponents[0].presetKey, 0x11223344u);
    EXPECT_EQ(e.opponents[0].skill, (std::array<std::int16_t, 3>{10, 20, -30}));
    EXPECT_EQ(e.opponents[0].value22, -22);
    EXPECT_EQ(e.opponents[0].value24, 24);
    EXPECT_EQ(e.opponents[1].name, "EightChr");
    EXPECT_EQ(e.opponents[1].value24, 255);
    EXPECT_EQ(e.raceValue300, 1.5f);
    EXPECT_EQ(e.value304, 304u);
    EXPECT_EQ(e.trafficLevel, 3u);
    EXPECT_EQ(e.value312, 312u);
    EXPECT_EQ(e.raceValues316, (std::array<float, 3>{0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(e.value328, 328u);
}

// Bypasses the writer, so an offset that writer and reader both had wrong would still be noticed
// here.
TEST(CareerEvents, StageBytesSitWhereTheRecordKeepsThem) {
    // Hand-made: stage 7 at 120 + 28 holds track 0x1234, 4 laps, reversed.
    Bytes record(kCareerEventSize, 0);
    // The track is little-endian: 0x34, 0x12 reads as 0x1234. Laps and the reverse flag follow as
    // one byte each.
    const std::uint8_t stage[4] = {0x34, 0x12, 4, 1};
    std::memcpy(record.data() + 148, stage, 4);
    // The stage count sits directly behind the eight 4-byte stages, at 120 + 8 * 4 = 152. Left at
    // zero, it would make the list empty and stage 7 unreachable.
    record[152] = 8;
    const std::vector<CareerEvent> events =
        loadCareerEvents(test::singleChunk("F", kCareerEventsChunkId, record));
    ASSERT_EQ(events[0].stages.size(), 8u);
    EXPECT_EQ(events[0].stages[7].track, 0x1234);
    EXPECT_EQ(events[0].stages[7].laps, 4);
    EXPECT_TRUE(events[0].stages[7].reverse);
    // Stages 0 to 6 are all zero bytes, yet they are counted and therefore kept: the count alone
    // decides how many entries come back.
    EXPECT_EQ(events[0].stages[0].track, 0);
}

// The numbers 3, 1, 2 are deliberately unsorted, so a reader that ordered events by number would
// fail.
TEST(CareerEvents, CollectsEventsFromEveryChunkInFileOrder) {
    gamegen::EventEntry a, b, c;
    a.number = 3;
    b.number = 1;
    c.number = 2;
    const ChunkFile file = test::fileOf("F", [&](gamegen::ChunkWriter& w) {
        const gamegen::EventEntry first[] = {a};
        const gamegen::EventEntry rest[] = {b, c};
        // The first event lies inside a container and the others at the top level, so the reader
        // has to look into nested chunks too.
        w.begin(0x80000010);
        gamegen::writeCareerEvents(w, first);
        w.end();
        // An events chunk without payload adds no event and is no error, since zero bytes are a
        // whole number of records.
        w.chunk(kCareerEventsChunkId, "");
        gamegen::writeCareerEvents(w, rest);
    });
    const std::vector<CareerEvent> events = loadCareerEvents(file);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].number, 3u);
    EXPECT_EQ(events[1].number, 1u);
    EXPECT_EQ(events[2].number, 2u);
}

// Sets the counts while the lists themselves stay empty, so a record can claim entries nobody
// filled in. The wide parameters take 0xFFFFFFFF as it is, without a sign change on the way.
gamegen::EventEntry withCounts(std::int64_t rewards, std::int64_t stages, std::int64_t prerequisites,
                               std::int64_t opponents) {
    gamegen::EventEntry e;
    e.rewardCount = rewards;
    e.stageCount = stages;
    e.prerequisiteCount = prerequisites;
    e.opponentCount = opponents;
    return e;
}

// Exactly the limits: 5 rewards, 8 stages, 6 prerequisites, 3 opponents. One more of each is
// refused in the cases below.
TEST(CareerEvents, CountsAtTheirLimitsAreAccepted) {
    const std::vector<CareerEvent> events = loadCareerEvents(eventsFile({withCounts(5, 8, 6, 3)}));
    EXPECT_EQ(events[0].rewards.size(), 5u);
    EXPECT_EQ(events[0].stages.size(), 8u);
    EXPECT_EQ(events[0].prerequisites.size(), 6u);
    EXPECT_EQ(events[0].opponents.size(), 3u);
}

// The text in what becomes the suffix of the test's name, so GoogleTest needs it to be unique and
// made of letters, digits or underscores.
struct BadCase {
    const char* what;
    gamegen::EventEntry event;
    std::string error;
};

class CareerEventErrors : public ::testing::TestWithParam<BadCase> {};

// A sound event precedes the bad one, so the expected message shows that the reader throws instead
// of returning the events it had already read.
TEST_P(CareerEventErrors, FailTheWholeFile) {
    gamegen::EventEntry good;
    EXPECT_EQ(errorOf([&] { loadCareerEvents(eventsFile({good, GetParam().event})); }), GetParam().error);
}

// Each count is one above its limit or has all its bits set. 0xFFFFFFFF and 0xFFFF would be -1 if
// read as signed 32-bit and 16-bit numbers, and would slip under a plain upper limit; they must
// give the same message as a count that is too large.
INSTANTIATE_TEST_SUITE_P(
    CareerEvents, CareerEventErrors,
    ::testing::Values(
        BadCase{"SixRewards", withCounts(6, 0, 0, 0), "FrontEnd\\FrontB.lzc: Event mit mehr als 5 Belohnungen"},
        BadCase{"NegativeRewards", withCounts(0xFFFFFFFF, 0, 0, 0),
                "FrontEnd\\FrontB.lzc: Event mit mehr als 5 Belohnungen"},
        BadCase{"NineStages", withCounts(0, 9, 0, 0), "FrontEnd\\FrontB.lzc: Event mit mehr als 8 Etappen"},
        BadCase{"SevenPrerequisites", withCounts(0, 0, 7, 0),
                "FrontEnd\\FrontB.lzc: Event mit mehr als 6 Voraussetzungen"},
        BadCase{"NegativePrerequisites", withCounts(0, 0, 0xFFFF, 0),
                "FrontEnd\\FrontB.lzc: Event mit mehr als 6 Voraussetzungen"},
        BadCase{"FourOpponents", withCounts(0, 0, 0, 4), "FrontEnd\\FrontB.lzc: Event mit mehr als 3 Gegnern"}),
    [](const auto& info) { return std::string(info.param.what); });

// A record has 0x14c = 332 bytes, so 333 leaves one byte over.
TEST(CareerEvents, SizeMustBeAMultipleOfTheRecord) {
    const ChunkFile file = test::singleChunk("FrontEnd\\FrontB.lzc", kCareerEventsChunkId, Bytes(333, 0));
    EXPECT_EQ(errorOf([&] { loadCareerEvents(file); }), "FrontEnd\\FrontB.lzc: Events 0x34a02 nicht in 0x14c-Schritten");
}

// Three chunks contribute 2 + 0 + 1 prices, in file order, the last from inside a container.
TEST(UpgradePrices, KeepsWholeRecordsOfEveryChunk) {
    const ChunkFile file = test::fileOf("F", [](gamegen::ChunkWriter& w) {
        const gamegen::UpgradePriceEntry first[] = {{16, {100, 200, -300}}, {21, {1, 2, 3}}};
        Bytes chunk;
        for (const auto& p : first) {
            const Bytes r = gamegen::upgradePriceRecordBytes(p);
            chunk.insert(chunk.end(), r.begin(), r.end());
        }
        // The filler is not zero, so a reader that did take the remainder for a record would show
        // it in the size checked below.
        chunk.resize(chunk.size() + 31, 0xEE);  // a partial record, ignored
        w.chunk(kUpgradePricesChunkId, chunk);
        w.chunk(kUpgradePricesChunkId, Bytes(31, 0xEE));  // too short for any record
        w.begin(0x80000001);
        const gamegen::UpgradePriceEntry nested[] = {{17, {7, 8, 9}}};
        gamegen::writeUpgradePrices(w, nested);
        w.end();
    });
    const std::vector<UpgradePrice> prices = loadCareerCompanion(file);
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_EQ(prices[0].category, 16);
    EXPECT_EQ(prices[0].price, (std::array<std::int32_t, 3>{100, 200, -300}));
    EXPECT_EQ(prices[1].category, 21);
    EXPECT_EQ(prices[2].category, 17);
    EXPECT_EQ(prices[2].price[2], 9);
}

}  // namespace
}  // namespace velk
