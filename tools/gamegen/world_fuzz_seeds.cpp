// velk-world-fuzz-seeds <corpus folder>: small valid track collisions for the
// fuzzer, written into <corpus folder>/track-collision/.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/collision_writer.h"
#include "tools/gamegen/seed_tool.h"

#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

CollisionPolygonRecord floor(float x0, float y0, float x1, float y1, float z0, float z1, uint8_t flags = 0) {
    return makeCollisionPolygon({{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}}, flags, 1);
}

CollisionPolygonRecord wall(float x, float y0, float y1, uint8_t flags) {
    return makeCollisionPolygon({{x, y0, 0}, {x, y1, 0}, {x, y1, 3}, {x, y0, 3}}, flags);
}

std::vector<uint8_t> bundle(std::vector<CollisionPolygonRecord> polygons, bool withOther) {
    ChunkWriter w;
    if (withOther) w.chunk(0x34100, "other chunk");
    CollisionData data = buildCollision(std::move(polygons));
    data.header = {1, 2, 3, 4, 5, 6};
    writeCollision(w, data);
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    const fs::path folder = root / "track-collision";
    saveSeed(folder, "flat.bin", bundle({floor(0, 0, 40, 40, 0, 0)}, false));
    saveSeed(folder, "step-slope.bin",
             bundle({floor(0, 0, 10, 10, 0, 0), floor(10, 0, 20, 10, 1, 1), floor(20, 0, 36, 10, 1, 5),
                     makeCollisionPolygon({{36, 0, 5}, {50, 0, 5}, {36, 10, 5}}, 0x04)},
                    true));
    saveSeed(folder, "walls.bin",
             bundle({floor(-20, -20, 20, 20, 0, 0), wall(10, -10, 10, 0x02), wall(-10, -10, 10, 0x06),
                     wall(0, -5, 5, 0x08), wall(5, 0, 0, 0x02)},
                    false));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-world-fuzz-seeds", writeSeeds); }
