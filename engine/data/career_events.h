#pragma once
// The career's events (chunk 0x34A02 of the front-end archive, 332-byte
// records): what each event is, what it pays and unlocks, its stages, the
// events it needs and its opponents.
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kCareerEventsChunkId = 0x34A02;
inline constexpr std::uint32_t kCareerEventSize = 0x14C;

inline constexpr std::uint32_t kEventCategorySafetyRace = 8;
inline constexpr std::uint32_t kEventCategoryTournament = 1;

inline constexpr std::uint32_t kEventTypeDrag = 1;
inline constexpr std::uint32_t kEventTypeSprint = 2;
inline constexpr std::uint32_t kEventTypeDrift = 3;
inline constexpr std::uint32_t kEventTypeTimeTrial = 4;
inline constexpr std::uint32_t kEventTypeKnockout = 5;

struct EventUnlock {
    std::int32_t kind = 0;
    std::int32_t id = 0;
    std::int32_t level = 0;
};

struct EventStage {
    std::int16_t track = 0;
    std::uint8_t laps = 0;  // kept as stored; the race set-up reads 0 as 1
    bool reverse = false;
};

struct EventOpponent {
    std::string name;
    std::uint32_t presetKey = 0;  // `nameHashUpper` of a preset's name
    std::array<std::int16_t, 3> skill{};  // per difficulty 0..2
    std::int16_t value22 = 0;
    std::uint8_t value24 = 0;
};

struct CareerEvent {
    std::uint32_t number = 0;
    std::uint32_t category = 0;
    std::uint32_t type = 0;
    std::uint32_t value24 = 0;
    std::array<float, 3> targetTime{};  // per difficulty, seconds
    std::array<float, 3> cash{};        // per difficulty; event 0: the starting money
    std::vector<EventUnlock> rewards;
    std::vector<EventStage> stages;
    std::vector<std::int16_t> prerequisites;  // event numbers; negative ones name no event
    std::int16_t prerequisiteRule = 0;        // 1: any one suffices, otherwise all
    std::string movieBefore;
    std::string movieLost;
    std::string movieWon;
    std::uint32_t value208 = 0;
    std::vector<EventOpponent> opponents;
    float raceValue300 = 0;
    std::uint32_t value304 = 0;
    std::uint32_t trafficLevel = 0;
    std::uint32_t value312 = 0;
    std::array<float, 3> raceValues316{};  // per difficulty
    std::uint32_t value328 = 0;
};

// Every 0x34A02 chunk at any depth; file order is the career's event order.
std::vector<CareerEvent> loadCareerEvents(const ChunkFile& file);

}  // namespace velk
