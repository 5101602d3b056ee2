#pragma once
// Geometry models of the game's bundles, read into device-independent records.
#include "engine/data/chunk.h"
#include "engine/data/name_hash.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velk {

// Groups whose texture is "DEFAULTALPHA" are never drawn, in the world or on a car.
inline constexpr std::uint32_t kDefaultAlphaTexture = nameHash("DEFAULTALPHA");

namespace geometry {
inline constexpr uint32_t kModel = 0x80134010;
inline constexpr uint32_t kModelHeader = 0x134011;
inline constexpr uint32_t kTextureHashes = 0x134012;
inline constexpr uint32_t kMaterialHashes = 0x134013;
inline constexpr uint32_t kMarkers = 0x13401A;
inline constexpr uint32_t kGeometry = 0x80134100;
inline constexpr uint32_t kGeometryHeader = 0x134900;
inline constexpr uint32_t kVertices = 0x134B01;
inline constexpr uint32_t kGroups = 0x134B02;
inline constexpr uint32_t kIndices = 0x134B03;

inline constexpr uint32_t kGroupRecordSize = 60;
inline constexpr uint32_t kMarkerRecordSize = 80;
inline constexpr uint32_t kModelNameOffset = 148;
inline constexpr uint32_t kNoMaterial = 255;
}  // namespace geometry

struct DrawGroup {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint8_t textureSlot = 0;
    uint8_t materialSlot = geometry::kNoMaterial;
};

struct Model {
    std::string name;
    uint32_t nameHash = 0;
    uint32_t meshFlags = 0;
    uint32_t vertexCount = 0;
    uint32_t vertexSize = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<DrawGroup> groups;
    std::vector<uint32_t> textureHashes;
    std::vector<uint32_t> materialHashes;
};

struct ModelMarker {
    uint32_t nameHash = 0;
    std::array<float, 16> matrix{};
};

std::vector<Model> loadModels(const ChunkFile& file);
Model readModel(const ChunkFile& file, const Chunk& modelChunk);
std::unordered_map<uint32_t, std::vector<ModelMarker>> loadModelMarkers(const ChunkFile& file);
bool isDrawable(const Model& model);
// Whether every index of the group names one of the model's vertices; a group
// that does not is never handed to the device.
bool groupIndicesInRange(const Model& model, const DrawGroup& group);
// The hash of a group's texture, 0 when its slot lies beyond the model's list.
uint32_t groupTextureHash(const Model& model, const DrawGroup& group);

}  // namespace velk
