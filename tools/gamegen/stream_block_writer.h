#pragma once
// Writes the blocks of stream files: scenery sections with their slots and
// placements, texture animations, and the stream file itself with every block
// at a multiple of 128 bytes.
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk::gamegen {

struct SlotSpec {
    std::array<std::uint32_t, 6> models{};  // model hash per level of detail, 0 = none
    std::array<std::int16_t, 6> thresholds{};
    float radius = 0;
};

struct PlacementSpec {
    std::array<std::int16_t, 3> boxMin{};
    std::array<std::int16_t, 3> boxMax{};
    std::uint16_t slot = 0;
    std::uint16_t flags = 0;
    std::array<float, 3> position{};
    std::array<std::int16_t, 9> rotation{8192, 0, 0, 0, 8192, 0, 0, 0, 8192};  // rows, 1/8192
};

struct ScenerySectionSpec {
    std::int16_t number = 0;
    std::vector<SlotSpec> slots;
    std::vector<PlacementSpec> placements;
};

struct AnimationSpec {
    std::string name;
    std::uint32_t frameRate = 1;
    std::vector<std::uint32_t> frames;
    std::int32_t count = -1;  // >= 0 overrides the record's frame count
};

void writeScenerySection(ChunkWriter& out, const ScenerySectionSpec& section);
// One animation container; the frames of all animations one after another.
void writeTextureAnimations(ChunkWriter& out, const std::vector<AnimationSpec>& animations, std::uint32_t version = 1);

// A placement of a model rotated by `yaw` (radians about z) at `position`,
// with its box: the model's local box turned and moved, rounded outwards.
PlacementSpec placeModel(std::uint16_t slot, const std::array<float, 3>& position, float yaw,
                         const std::array<float, 3>& localMin, const std::array<float, 3>& localMax,
                         std::uint16_t flags = 0);

// Blocks laid out as a stream file holds them.
class StreamFileBuilder {
public:
    struct Range {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // Appends a block at the next multiple of 128.
    Range add(const std::vector<std::uint8_t>& block);
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace velk::gamegen
