/*
 * Turns each matching chunk of a loaded file into career events, one per fixed-size record. The
 * walk finds these chunks at any depth and passes their records to a reader that checks the four
 * list counts before copying anything. A violation throws with the file's path, so a caller gets
 * the complete list or none.
 */
#include "engine/data/career_events.h"

#include "engine/data/database_table.h"

namespace velk {
namespace {

// Each limit is the number of slots the record has room for: five rewards of 12 bytes from offset
// 56 end at 116, exactly where their count is stored.
constexpr std::uint32_t kMaxRewards = 5;
constexpr std::uint32_t kMaxStages = 8;
constexpr std::uint32_t kMaxPrerequisites = 6;
constexpr std::uint32_t kMaxOpponents = 3;
constexpr std::uint32_t kOpponentSize = 28;

std::array<float, 3> threeFloats(ByteView r, std::uint32_t offset) {
    return {r.f32(offset), r.f32(offset + 4), r.f32(offset + 8)};
}

CareerEvent readEvent(const ChunkFile& file, ByteView r) {
    // Counts are read unsigned, so a count stored as a negative number is too
    // large like any other and cannot slip past its limit.
    const std::uint32_t rewardCount = r.u32(116);
    const std::uint32_t stageCount = r.u32(152);
    const std::uint32_t prerequisiteCount = r.u16(170);
    const std::uint32_t opponentCount = r.u32(296);
    // Without these checks a list would run into the fields behind it: a ninth stage would be read
    // from offset 152, the stage count itself.
    if (rewardCount > kMaxRewards) throwTableError(file, "Event mit mehr als 5 Belohnungen");
    if (stageCount > kMaxStages) throwTableError(file, "Event mit mehr als 8 Etappen");
    if (prerequisiteCount > kMaxPrerequisites) throwTableError(file, "Event mit mehr als 6 Voraussetzungen");
    if (opponentCount > kMaxOpponents) throwTableError(file, "Event mit mehr als 3 Gegnern");

    CareerEvent e;
    e.number = r.u32(0);
    e.category = r.u32(4);
    e.type = r.u32(8);
    e.value24 = r.u32(24);
    e.targetTime = threeFloats(r, 28);
    e.cash = threeFloats(r, 40);
    for (std::uint32_t i = 0; i < rewardCount; ++i) {
        const std::uint32_t at = 56 + 12 * i;
        e.rewards.push_back(EventUnlock{r.i32(at), r.i32(at + 4), r.i32(at + 8)});
    }
    for (std::uint32_t i = 0; i < stageCount; ++i) {
        const std::uint32_t at = 120 + 4 * i;
        e.stages.push_back(EventStage{r.i16(at), r.u8(at + 2), r.u8(at + 3) != 0});
    }
    for (std::uint32_t i = 0; i < prerequisiteCount; ++i) e.prerequisites.push_back(r.i16(156 + 2 * i));
    e.prerequisiteRule = r.i16(168);
    e.movieBefore = fixedText(r, 172, 12);
    e.movieLost = fixedText(r, 184, 12);
    e.movieWon = fixedText(r, 196, 12);
    e.value208 = r.u32(208);
    for (std::uint32_t i = 0; i < opponentCount; ++i) {
        // The sub-view makes the offsets below relative to one opponent: the second starts at 240,
        // so its key at 12 is byte 252 of the record.
        const ByteView o = r.sub(212 + kOpponentSize * i, kOpponentSize);
        EventOpponent opponent;
        opponent.name = fixedText(o, 0, 8);
        opponent.presetKey = o.u32(12);
        for (std::uint32_t d = 0; d < 3; ++d) opponent.skill[d] = o.i16(16 + 2 * d);
        opponent.value22 = o.i16(22);
        opponent.value24 = o.u8(24);
        e.opponents.push_back(std::move(opponent));
    }
    e.raceValue300 = r.f32(300);
    e.value304 = r.u32(304);
    e.trafficLevel = r.u32(308);
    e.value312 = r.u32(312);
    e.raceValues316 = threeFloats(r, 316);
    e.value328 = r.u32(328);
    return e;
}

}  // namespace

std::vector<CareerEvent> loadCareerEvents(const ChunkFile& file) {
    std::vector<CareerEvent> events;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id != kCareerEventsChunkId) return;
        // With a whole number of records `at` lands exactly on the length, so no partial record is
        // read; an empty chunk adds no events.
        if (chunk.size % kCareerEventSize != 0) throwTableError(file, "Events 0x34a02 nicht in 0x14c-Schritten");
        const ByteView table = tableBytes(chunk);
        for (std::uint32_t at = 0; at < table.length(); at += kCareerEventSize)
            events.push_back(readEvent(file, table.sub(at, kCareerEventSize)));
    });
    return events;
}

}  // namespace velk
