#pragma once
// The pieces the demo car models are made of. Shared by the car model
// sources only.
#include "tools/gamegen/car_part_mesh.h"
#include "tools/gamegen/model_writer.h"

#include <cstdint>
#include <vector>

namespace velk::gamegen::car_pieces {

// Segments of a wheel arch and of a wheel's circle.
struct Detail {
    int arch = 8;
    int wheel = 16;
};

// Sides with wheel arches, boot, cabin with windows, interior and driver. A
// traffic car's body carries its bonnet, bumpers and lights too.
void body(PartMesh& m, const Detail& detail);
void hood(PartMesh& m, int kit);
void bumper(PartMesh& m, bool front, float halfWidth, int kit);
void skirts(PartMesh& m, float halfWidth, int kit);
void spoiler(PartMesh& m, int kit);
void roofScoop(PartMesh& m);
void wideBody(PartMesh& m, const Detail& detail);
void lights(PartMesh& m, bool front, std::uint32_t base);
void hoodDecals(PartMesh& m);
void doorDecals(PartMesh& m, float side);
void wideDecal(PartMesh& m, int flare);
void neon(PartMesh& m);
void exhaustTip(PartMesh& m, int segments, float radius);
// A tyre with its rim: the axis along y, the outer face at y = 0 and the
// inner one at y = 0.184, the centre at the origin.
void wheel(PartMesh& m, float radius, std::uint32_t rimTexture, int segments);
// A number plate at the origin facing backwards.
void plate(PartMesh& m, std::uint32_t texture);

// The plate and exhaust markers of the body; `variant` picks among the
// marker names the game uses for the same place.
std::vector<MarkerSpec> bodyMarkers(const CarShape& shape, std::size_t variant);

// Texture hashes the models share.
std::uint32_t texture(const char* name);

}  // namespace velk::gamegen::car_pieces
