#pragma once
// Writes geometry models as the game's bundles hold them: a model container
// with its header, texture and material hash tables, markers and a geometry
// container with vertices, draw groups and 16-bit indices.
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk::gamegen {

struct DrawGroupSpec {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint8_t textureSlot = 0;
    uint8_t materialSlot = 255;
};

struct MarkerSpec {
    uint32_t nameHash = 0;
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

struct ModelSpec {
    std::string name;
    uint32_t nameHash = 0;
    uint32_t meshFlags = 0;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<DrawGroupSpec> groups;
    std::vector<uint32_t> textureHashes;
    std::vector<uint32_t> materialHashes;
    std::vector<MarkerSpec> markers;
};

void writeModel(ChunkWriter& out, const ModelSpec& model);

// Appends vertices of the three formats (colour as 32-bit ARGB).
struct VertexBuilder {
    uint32_t size = 36;  // 24, 36 or 60 bytes
    std::vector<uint8_t> bytes;
    uint32_t count = 0;

    uint32_t add(const std::array<float, 3>& position, const std::array<float, 3>& normal, uint32_t colour,
                 const std::array<float, 2>& uv);
};

}  // namespace velk::gamegen
