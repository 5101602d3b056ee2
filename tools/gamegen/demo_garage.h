#pragma once
// The demo game's cars: the car table with every type's physics block and
// upgrade tables, the part database (bodies, bumpers, kits, lights, rims,
// plates, paints, vinyls, decals, window tints, neon) and the car materials,
// all of which live in the global bundle.
#include "tools/gamegen/car_materials_writer.h"
#include "tools/gamegen/car_parts_writer.h"
#include "tools/gamegen/car_types_writer.h"
#include "tools/gamegen/chunk_writer.h"

#include <string>
#include <vector>

namespace velk::gamegen {

inline constexpr const char* kDemoDefaultCar = "RX7";
inline constexpr const char* kDemoDefaultPaint = "GLOSS_L1_COLOR05";

// The attribute key of a part's material (paints, window tints).
inline constexpr std::uint32_t kPartMaterialAttribute = 0x6BA02C05;

std::vector<CarTypeEntry> demoCarTypes();
std::vector<CarPartEntry> demoCarParts();
std::vector<CarMaterialEntry> demoCarMaterials();

// The names of the cars a player can drive (not the traffic), in table order.
std::vector<std::string> demoDrivableCars();

// The car table, the part database and the materials, as top-level chunks.
void writeDemoGarage(ChunkWriter& w);

}  // namespace velk::gamegen
