#pragma once
// The car material records of the global bundle (top-level chunks 0x135200):
// the colours and values a car's surfaces are drawn with, stored ready for the
// renderer as bases and ranges.
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kCarMaterialChunkId = 0x135200;
inline constexpr std::uint32_t kCarMaterialMinSize = 160;

using MaterialColour = std::array<float, 3>;

// Each colour pair is a base and the difference to the pair's second colour;
// each record colour is a scale times three floats.
struct CarMaterial {
    std::uint32_t key = 0;     // 12
    std::string name;          // 20, 28 bytes
    MaterialColour colourA{};  // 48 · 52
    MaterialColour colourB{};  // 64 · 68, minus A
    float valueA = 0;          // 80
    float valueDelta = 0;      // 84, minus 80
    float value88 = 0;         // 88
    MaterialColour colourC{};  // 92 · 96
    MaterialColour colourD{};  // 108 · 112, minus C
    float value124 = 0;        // 124
    MaterialColour colourE{};  // half of 128 · 132
    MaterialColour colourF{};  // half of 144 · 148, minus E
};

// One material per top-level 0x135200 chunk, in file order.
std::vector<CarMaterial> loadCarMaterials(const ChunkFile& file);

}  // namespace velk
