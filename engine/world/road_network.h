#pragma once
// The road network a track bundle carries for the city traffic: road sections
// made of nodes, branches from the end of one section into another, junctions
// and spawn points. Every reference is checked on loading, so the traffic can
// index the tables without checks of its own.
#include "engine/data/chunk.h"
#include "engine/world/vec3.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kRoadSectionsId = 0x34121;
inline constexpr std::uint32_t kRoadBranchesId = 0x34122;
inline constexpr std::uint32_t kRoadJunctionsId = 0x34123;
inline constexpr std::uint32_t kRoadSpawnPointsId = 0x34124;

inline constexpr std::uint32_t kRoadSectionHeaderSize = 636;
inline constexpr std::uint32_t kRoadNodeSize = 136;
inline constexpr std::uint32_t kRoadBranchSize = 32;
inline constexpr std::uint32_t kRoadJunctionSize = 368;
inline constexpr std::uint32_t kRoadSpawnPointSize = 264;

inline constexpr int kRoadSectionIds = 128;
inline constexpr int kRoadLanes = 12;
inline constexpr std::uint8_t kNoBranch = 255;

struct RoadNode {
    Vec3 position;
    Vec3 across;  // first planar vector, z = 0
    Vec3 along;   // second planar vector, z = 0
    std::uint32_t value56 = 0;
    std::array<float, kRoadLanes> lanes{};             // lane values / 256
    std::array<std::uint8_t, kRoadLanes> laneBytes{};
    std::array<std::uint8_t, 2> branches{kNoBranch, kNoBranch};
    std::uint32_t value132 = 0;
};

struct RoadSection {
    std::int16_t id = 0;
    std::uint32_t value12 = 0;
    std::array<bool, kRoadLanes> flags{};
    std::vector<RoadNode> nodes;
};

// Leads from node A of section A to node B of section B (section ids).
struct RoadBranch {
    std::int16_t nodeA = 0;
    std::int16_t nodeB = 0;
    std::uint8_t sectionA = 0;
    std::uint8_t sectionB = 0;
    std::array<std::uint8_t, 3> values11{};
};

struct RoadJunction {
    std::uint8_t sectionA = 0;
    std::uint8_t sectionB = 0;
    std::int16_t nodeA = 0;
    std::int16_t nodeB = 0;
};

struct RoadSpawnPoint {
    std::uint32_t section = 0;
    std::int16_t nodeA = -1;  // -1: none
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

struct RoadNetwork {
    std::vector<RoadSection> sections;           // file order
    std::array<int, kRoadSectionIds> byId{};     // list position, -1 when none
    std::vector<RoadBranch> branches;
    std::vector<RoadSpawnPoint> spawnPoints;
    std::vector<RoadJunction> junctions;

    // The section of `id`, or none (also for ids outside 0..127).
    const RoadSection* section(int id) const;
};

// The four chunks of the bundle's first level. Throws the bundle's path,
// ": Straßennetz: " and the message for a table that is not a whole number of
// records, a section without nodes or with a bad or repeated id, a section
// that runs past its chunk, and any reference to a missing section or node.
RoadNetwork loadRoadNetwork(const ChunkFile& trackBundle);

}  // namespace velk
