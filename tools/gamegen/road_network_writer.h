#pragma once
// Writes a track's road network for the traffic: road sections with their
// nodes (0x34121), branches (0x34122), junctions (0x34123) and spawn points
// (0x34124), at the current level of a bundle.
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velk::gamegen {

struct RoadNodeEntry {
    std::array<float, 3> position{};
    std::array<float, 2> across{};
    std::array<float, 2> along{};
    std::uint32_t value56 = 0;
    std::array<std::int16_t, 12> lanes{};  // metres × 256
    std::array<std::uint8_t, 12> laneBytes{};
    std::array<std::uint8_t, 2> branches{255, 255};
    std::uint32_t value132 = 0;
};

struct RoadSectionEntry {
    std::int16_t id = 0;
    std::uint32_t value12 = 0;
    std::optional<std::int16_t> nodeCount;  // from `nodes` unless set
    std::array<std::uint8_t, 12> flags{};
    std::vector<RoadNodeEntry> nodes;
};

struct RoadBranchEntry {
    std::int16_t nodeA = 0;
    std::int16_t nodeB = 0;
    std::uint8_t sectionA = 0;
    std::uint8_t sectionB = 0;
    std::array<std::uint8_t, 3> values11{};
};

struct RoadJunctionEntry {
    std::uint8_t sectionA = 0;
    std::uint8_t sectionB = 0;
    std::int16_t nodeA = 0;
    std::int16_t nodeB = 0;
};

struct RoadSpawnEntry {
    std::uint32_t section = 0;
    std::int16_t nodeA = -1;
    std::int16_t nodeB = -1;
    std::uint32_t value8 = 0;
    std::uint32_t value12 = 0;
    std::array<std::uint32_t, 8> values16{};
    std::array<std::uint32_t, 8> values112{};
    std::array<std::uint32_t, 8> values144{};
    std::array<std::uint32_t, 8> values176{};
    std::array<std::uint8_t, 16> bytes208{};
    std::array<std::uint32_t, 8> values224{};
    std::uint8_t value256 = 0;
};

struct RoadNetworkEntries {
    std::vector<RoadSectionEntry> sections;
    std::vector<RoadBranchEntry> branches;
    std::vector<RoadJunctionEntry> junctions;
    std::vector<RoadSpawnEntry> spawnPoints;
};

std::vector<std::uint8_t> roadSectionBytes(const std::vector<RoadSectionEntry>& sections);
std::vector<std::uint8_t> roadBranchBytes(const std::vector<RoadBranchEntry>& branches);
std::vector<std::uint8_t> roadJunctionBytes(const std::vector<RoadJunctionEntry>& junctions);
std::vector<std::uint8_t> roadSpawnBytes(const std::vector<RoadSpawnEntry>& spawnPoints);

// The four chunks, each written even when empty.
void writeRoadNetwork(ChunkWriter& bundle, const RoadNetworkEntries& network);

}  // namespace velk::gamegen
