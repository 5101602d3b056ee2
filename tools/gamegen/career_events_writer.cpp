/*
 * Packs each career event into a fixed record of 332 bytes and writes the records back to back in
 * one chunk. eventRecordBytes checks the list lengths first, then puts each field at its own byte
 * offset, and writeCareerEvents joins the results.
 */
#include "tools/gamegen/career_events_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <stdexcept>

namespace velk::gamegen {
namespace {

// A negative explicit count means the length of the list. Zero or more is written as given, even
// where it disagrees with the entries.
template <class T>
std::uint32_t countOf(std::int64_t explicitCount, const std::vector<T>& list) {
    return static_cast<std::uint32_t>(explicitCount >= 0 ? explicitCount : static_cast<std::int64_t>(list.size()));
}

template <class T>
void requireAtMost(const std::vector<T>& list, std::size_t slots) {
    if (list.size() > slots) throw std::logic_error("more entries than the event record holds");
}

}  // namespace

std::vector<std::uint8_t> eventRecordBytes(const EventEntry& e) {
    // Each limit is the point where the next field begins: five rewards of 12 bytes from 56 end at
    // 116, where their count sits, and three opponents of 28 bytes from 212 end at 296.
    requireAtMost(e.rewards, 5);
    requireAtMost(e.stages, 8);
    requireAtMost(e.prerequisites, 6);
    requireAtMost(e.opponents, 3);

    RecordBytes r(0x14C);
    r.put(0, e.number);
    r.put(4, e.category);
    r.put(8, e.type);
    r.put(24, e.value24);
    for (std::size_t d = 0; d < 3; ++d) r.put(28 + 4 * d, e.targetTime[d]);
    for (std::size_t d = 0; d < 3; ++d) r.put(40 + 4 * d, e.cash[d]);
    for (std::size_t i = 0; i < e.rewards.size(); ++i) {
        r.put(56 + 12 * i, e.rewards[i].kind);
        r.put(60 + 12 * i, e.rewards[i].id);
        r.put(64 + 12 * i, e.rewards[i].level);
    }
    r.put(116, countOf(e.rewardCount, e.rewards));
    for (std::size_t i = 0; i < e.stages.size(); ++i) {
        r.put(120 + 4 * i, e.stages[i].track);
        r.put(122 + 4 * i, e.stages[i].laps);
        r.put(123 + 4 * i, e.stages[i].reverse);
    }
    r.put(152, countOf(e.stageCount, e.stages));
    for (std::size_t i = 0; i < e.prerequisites.size(); ++i) r.put(156 + 2 * i, e.prerequisites[i]);
    r.put(168, e.prerequisiteRule);
    // This count is 16 bits wide, unlike the other three, so an explicit count of 65536 would be
    // written as 0.
    r.put(170, static_cast<std::uint16_t>(countOf(e.prerequisiteCount, e.prerequisites)));
    r.text(172, 12, e.movieBefore);
    r.text(184, 12, e.movieLost);
    r.text(196, 12, e.movieWon);
    r.put(208, e.value208);
    for (std::size_t i = 0; i < e.opponents.size(); ++i) {
        const EventOpponentEntry& o = e.opponents[i];
        const std::size_t at = 212 + 28 * i;
        r.text(at, 8, o.name);
        // The key starts 12 bytes in, so the four bytes after the 8-byte name are not put here.
        r.put(at + 12, o.presetKey);
        for (std::size_t d = 0; d < 3; ++d) r.put(at + 16 + 2 * d, o.skill[d]);
        r.put(at + 22, o.value22);
        r.put(at + 24, o.value24);
    }
    r.put(296, countOf(e.opponentCount, e.opponents));
    r.put(300, e.raceValue300);
    r.put(304, e.value304);
    r.put(308, e.trafficLevel);
    r.put(312, e.value312);
    for (std::size_t d = 0; d < 3; ++d) r.put(316 + 4 * d, e.raceValues316[d]);
    r.put(328, e.value328);
    return r.bytes();
}

void writeCareerEvents(ChunkWriter& w, std::span<const EventEntry> events) {
    w.begin(0x34A02);
    for (const EventEntry& e : events) w.write(eventRecordBytes(e));
    w.end();
}

}  // namespace velk::gamegen
