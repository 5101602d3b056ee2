#pragma once
// Writes career event records (chunk 0x34A02, 332 bytes each).
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velk::gamegen {

struct EventUnlockEntry {
    std::int32_t kind = 0;
    std::int32_t id = 0;
    std::int32_t level = 0;
};

struct EventStageEntry {
    std::int16_t track = 0;
    std::uint8_t laps = 0;
    std::uint8_t reverse = 0;
};

struct EventOpponentEntry {
    std::string name;  // 8-byte field
    std::uint32_t presetKey = 0;
    std::array<std::int16_t, 3> skill{};
    std::int16_t value22 = 0;
    std::uint8_t value24 = 0;
};

// The lists are written as given, and their counts from the lists unless a
// count is set explicitly (for files with bad counts).
struct EventEntry {
    std::uint32_t number = 0;
    std::uint32_t category = 0;
    std::uint32_t type = 0;
    std::uint32_t value24 = 0;
    std::array<float, 3> targetTime{};
    std::array<float, 3> cash{};
    std::vector<EventUnlockEntry> rewards;
    std::vector<EventStageEntry> stages;
    std::vector<std::int16_t> prerequisites;
    std::int16_t prerequisiteRule = 0;
    std::string movieBefore;
    std::string movieLost;
    std::string movieWon;
    std::uint32_t value208 = 0;
    std::vector<EventOpponentEntry> opponents;
    float raceValue300 = 0;
    std::uint32_t value304 = 0;
    std::uint32_t trafficLevel = 0;
    std::uint32_t value312 = 0;
    std::array<float, 3> raceValues316{};
    std::uint32_t value328 = 0;

    std::int64_t rewardCount = -1;
    std::int64_t stageCount = -1;
    std::int64_t prerequisiteCount = -1;
    std::int64_t opponentCount = -1;
};

std::vector<std::uint8_t> eventRecordBytes(const EventEntry& event);
void writeCareerEvents(ChunkWriter& w, std::span<const EventEntry> events);

}  // namespace velk::gamegen
