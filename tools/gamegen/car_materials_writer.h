#pragma once
// Writes car material records (one top-level chunk 0x135200 each, 160 bytes).
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk::gamegen {

// A colour as the record stores it: a scale and three floats.
struct ScaledColour {
    float scale = 1;
    std::array<float, 3> rgb{};
};

struct CarMaterialEntry {
    std::uint32_t key = 0;  // the name hash of `name` in the game's data
    std::string name;       // up to 28 bytes
    ScaledColour colourA;   // 48
    ScaledColour colourB;   // 64
    float valueA = 0;       // 80
    float valueB = 0;       // 84
    float value88 = 0;
    ScaledColour colourC;   // 92
    ScaledColour colourD;   // 108
    float value124 = 0;
    ScaledColour colourE;   // 128
    ScaledColour colourF;   // 144
};

std::vector<std::uint8_t> carMaterialRecordBytes(const CarMaterialEntry& material);
void writeCarMaterial(ChunkWriter& w, const CarMaterialEntry& material);

}  // namespace velk::gamegen
