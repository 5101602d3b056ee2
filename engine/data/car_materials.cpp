/*
 * Turns each matching chunk into one material, multiplying stored colours by their scale and
 * keeping the second of each pair as a difference from the first. A bundle without such chunks
 * gives an empty list.
 */
#include "engine/data/car_materials.h"

#include "engine/data/database_table.h"

namespace velk {
namespace {

// The scale stands before its three floats: for scaleAt 48 they are at 52, 56 and 60.
MaterialColour scaled(ByteView r, std::uint32_t scaleAt, float factor) {
    const float s = r.f32(scaleAt) * factor;
    return {s * r.f32(scaleAt + 4), s * r.f32(scaleAt + 8), s * r.f32(scaleAt + 12)};
}

MaterialColour minus(const MaterialColour& a, const MaterialColour& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

CarMaterial readMaterial(ByteView r) {
    CarMaterial m;
    m.key = r.u32(12);
    m.name = fixedText(r, 20, 28);
    m.colourA = scaled(r, 48, 1.0f);
    // Needs colourA set first; a base of 0.2 and a second colour of 0.5 store 0.3.
    m.colourB = minus(scaled(r, 64, 1.0f), m.colourA);
    m.valueA = r.f32(80);
    m.valueDelta = r.f32(84) - m.valueA;
    m.value88 = r.f32(88);
    m.colourC = scaled(r, 92, 1.0f);
    m.colourD = minus(scaled(r, 108, 1.0f), m.colourC);
    m.value124 = r.f32(124);
    m.colourE = scaled(r, 128, 0.5f);
    m.colourF = minus(scaled(r, 144, 0.5f), m.colourE);
    return m;
}

}  // namespace

std::vector<CarMaterial> loadCarMaterials(const ChunkFile& file) {
    std::vector<CarMaterial> materials;
    for (const Chunk& chunk : children(file, file.view())) {
        if (chunk.id != kCarMaterialChunkId) continue;
        // The furthest float read is at byte 156, so a record needs 160 bytes.
        if (chunk.size < kCarMaterialMinSize) throwTableError(file, ": Material-Record zu kurz");
        materials.push_back(readMaterial(tableBytes(chunk)));
    }
    return materials;
}

}  // namespace velk
