#pragma once
// The tables of a track bundle that say where the city's pieces are: the block
// table of the stream files, the section areas with their visibility lists,
// the optional sections of each track number and the lamp flares.
#include "engine/data/chunk.h"
#include "engine/world/vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kBlockTableId = 0x34107;
inline constexpr std::uint32_t kBoundaryPolygonsId = 0x34151;
inline constexpr std::uint32_t kVisibilityListsId = 0x34152;
inline constexpr std::uint32_t kOptionalSectionsId = 0x34154;
inline constexpr std::uint32_t kLampContainerId = 0x80135100;
inline constexpr std::uint32_t kLampHeaderId = 0x135101;
inline constexpr std::uint32_t kLampFlaresId = 0x135102;

inline constexpr std::uint32_t kBlockRecordSize = 56;
inline constexpr std::uint32_t kBoundaryRecordSize = 140;
inline constexpr std::uint32_t kVisibilityRecordSize = 148;
inline constexpr std::uint32_t kOptionalRecordSize = 32;
inline constexpr std::uint32_t kLampFlareSize = 80;

inline constexpr int kMaxBoundaryCorners = 16;
inline constexpr int kMaxVisibleSections = 64;
inline constexpr int kMaxOptionalPerRecord = 8;

struct BlockRecord {
    std::string name;
    std::int16_t section = 0;
    bool flag = false;
    std::uint32_t streamKind = 0;  // 1 the region's file, 2 the track's own
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct SectionArea {
    std::int16_t id = 0;
    std::vector<std::pair<float, float>> polygon;
    std::vector<std::uint16_t> visibleSections;  // bit 15 set: not drawn
};

struct LampFlare {
    std::uint32_t kind = 0;
    bool mirror = false;
    std::uint8_t flags = 0;
    std::int16_t value14 = 0;
    Vec3 position;
    Vec3 direction;
    std::int16_t section = 0;
};

struct TrackBundleTables {
    std::vector<BlockRecord> blocks;
    std::vector<SectionArea> areas;
    std::vector<std::uint16_t> optionalSections;
};

// Every table at any depth, in file order; optional sections only of
// `trackNumber`. Throws with the bundle's path on a polygon or list whose
// count is out of range.
TrackBundleTables readTrackBundleTables(const ChunkFile& bundle, int trackNumber);

// The flares of every lamp container. A container's flares count only after
// a header of version 3, which also says how many there are.
std::vector<LampFlare> readLampFlares(const ChunkFile& bundle);

// Sections 2601..2699 are loaded only on the tracks that ask for them.
bool isOptionalSection(int section);
bool isSectionWanted(int section, const std::vector<std::uint16_t>& optionalSections);

}  // namespace velk
