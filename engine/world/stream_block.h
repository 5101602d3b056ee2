#pragma once
// What one block of a stream file holds besides textures and models: texture
// scroll data, texture animations and scenery sections with their slots and
// placements.
#include "engine/data/chunk.h"
#include "engine/world/mat4.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kAnimationContainerId = 0xB0300100;
inline constexpr std::uint32_t kAnimationVersionId = 0x30300101;
inline constexpr std::uint32_t kAnimationRecordsId = 0x30300102;
inline constexpr std::uint32_t kAnimationFramesId = 0x30300103;
inline constexpr std::uint32_t kSceneryContainerId = 0x80034100;
inline constexpr std::uint32_t kSceneryHeaderId = 0x34101;
inline constexpr std::uint32_t kScenerySlotsId = 0x34102;
inline constexpr std::uint32_t kPlacementsId = 0x34103;

inline constexpr std::uint32_t kAnimationRecordSize = 52;
inline constexpr std::uint32_t kAnimationFrameSize = 16;
inline constexpr std::uint32_t kSlotRecordSize = 72;
inline constexpr std::uint32_t kPlacementRecordSize = 48;
inline constexpr int kLodLevels = 6;

// Placement flags.
inline constexpr std::uint16_t kPlacementIdentity = 0x0200;
inline constexpr std::uint16_t kPlacementReflected = 0x40;

struct TextureScroll {
    bool alphaTest = false;
    std::uint8_t blend = 0;  // 0 none, 1 normal, 2 additive
    std::uint8_t kind = 0;
    std::int16_t stepTime = 0;
    std::int16_t uSpeed = 0;
    std::int16_t vSpeed = 0;
    std::int16_t uOffset = 0;
    std::int16_t vOffset = 0;
};
using TextureScrollMap = std::unordered_map<std::uint32_t, TextureScroll>;

struct TextureAnimation {
    std::string name;
    std::uint32_t value24 = 0;
    std::int32_t frameCount = 0;
    std::uint32_t frameRate = 0;  // frames per second
    std::uint32_t value36 = 0;
    std::vector<std::uint32_t> frames;  // texture name hashes
};

struct ScenerySlot {
    std::array<std::uint32_t, kLodLevels> modelHashes{};
    std::array<std::int32_t, kLodLevels> meshes{-1, -1, -1, -1, -1, -1};  // resolved after loading
    std::array<std::int16_t, kLodLevels> thresholds{};
    float radius = 0;
};

struct Placement {
    std::uint16_t slot = 0;
    std::uint16_t flags = 0;
    Mat4 transform;
    Mat4 reflected;
    Vec3 position;
    Vec3 boxMin;
    Vec3 boxMax;
};

struct ScenerySection {
    std::int16_t number = 0;
    std::vector<ScenerySlot> slots;
    std::vector<Placement> placements;
};

// Adds (or replaces) the scroll entry of every whole texture record.
void readTextureScrolls(const ChunkFile& file, TextureScrollMap& scrolls);

// The animations of every animation container, in file order.
std::vector<TextureAnimation> readTextureAnimations(const ChunkFile& file);

// Every scenery container of the block, in file order, as stored: the slot
// indices are checked by the loader, which skips some sections first.
std::vector<ScenerySection> readScenerySections(const ChunkFile& file);

}  // namespace velk
