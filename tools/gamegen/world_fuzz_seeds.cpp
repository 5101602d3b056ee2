// velk-world-fuzz-seeds <corpus folder>: small valid track collisions, city
// tables of track bundles and stream blocks for the fuzzers, written into
// <corpus folder>/track-collision/, track-bundle/ and stream-block/.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/collision_writer.h"
#include "tools/gamegen/mesh_builder.h"
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/stream_block_writer.h"
#include "tools/gamegen/texture_pack_writer.h"
#include "tools/gamegen/track_bundle_writer.h"

#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

// A rectangle in x and y with height z0 along the x0 edge and z1 along the x1 edge. Unequal
// heights make a slope along x: floor(20, 0, 36, 10, 1, 5) climbs 4 over a run of 16.
CollisionPolygonRecord floor(float x0, float y0, float x1, float y1, float z0, float z1, uint8_t flags = 0) {
    return makeCollisionPolygon({{x0, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z0}}, flags, 1);
}

// An upright quad in the plane of one x, from height 0 to 3. Equal y0 and y1 collapse it to a line
// without area.
CollisionPolygonRecord wall(float x, float y0, float y1, uint8_t flags) {
    return makeCollisionPolygon({{x, y0, 0}, {x, y1, 0}, {x, y1, 3}, {x, y0, 3}}, flags);
}

std::vector<uint8_t> bundle(std::vector<CollisionPolygonRecord> polygons, bool withOther) {
    ChunkWriter w;
    // An unrelated chunk in front means a reader has to step over it to find the collision data.
    if (withOther) w.chunk(0x34100, "other chunk");
    CollisionData data = buildCollision(std::move(polygons));
    // Set after buildCollision, whose result would otherwise replace it.
    data.header = {1, 2, 3, 4, 5, 6};
    writeCollision(w, data);
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    const fs::path folder = root / "track-collision";
    saveSeed(folder, "flat.bin", bundle({floor(0, 0, 40, 40, 0, 0)}, false));
    // The first two floors meet at x = 10 with a step from 0 to 1. The third continues from height
    // 1 at x = 20 up to 5 at x = 36, where the triangle goes on level.
    saveSeed(folder, "step-slope.bin",
             bundle({floor(0, 0, 10, 10, 0, 0), floor(10, 0, 20, 10, 1, 1), floor(20, 0, 36, 10, 1, 5),
                     makeCollisionPolygon({{36, 0, 5}, {50, 0, 5}, {36, 10, 5}}, 0x04)},
                    true));
    // The last wall has both ends at y = 0, which adds a polygon without area.
    saveSeed(folder, "walls.bin",
             bundle({floor(-20, -20, 20, 20, 0, 0), wall(10, -10, 10, 0x02), wall(-10, -10, 10, 0x06),
                     wall(0, -5, 5, 0x08), wall(5, 0, 0, 0x02)},
                    false));

    const fs::path tables = root / "track-bundle";
    {
        // Each seed has its own writer in its own scope, so no chunk carries over into the next
        // file.
        ChunkWriter w;
        writeBlockTable(w, {{"S101", 101, false, 2, 0, 384}, {"SKY", 2600, true, 1, 128, 256}});
        writeBoundaries(w, {{101, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, {102, {{100, 0}, {200, 0}, {150, 80}}}});
        // 0x8065 is 101 with the top bit set, so the first list holds that number both plain and
        // marked. 103 has a visibility list but no boundary polygon above.
        writeVisibilityLists(w, {{101, {101, 102, 0x8065}}, {102, {102}}, {103, {103}}});
        writeOptionalSections(w, {{7, {2650, 2651}}, {8, {2660}}});
        saveSeed(tables, "tables.bin", w.finish());
    }
    {
        ChunkWriter w;
        // The first lamp container is nested in another chunk and has the default version 3; the
        // second stands at the top level with version 2.
        w.begin(0x80034000);
        writeLamps(w, {{0, true, 1, {1, 2, 7}, {0, 0, -1}, 101}, {2, false, 0, {5, 2, 7}, {0, 0, -1}, 102}});
        w.end();
        writeLamps(w, {{0, true, 1, {1, 2, 7}, {0, 0, -1}, 101}}, 2);
        saveSeed(tables, "lamps.bin", w.finish());
    }

    const fs::path blocks = root / "stream-block";
    {
        ChunkWriter w;
        TextureSpec t{"SCROLL", 0x51, 4, 4, 1, 21, solidArgb(0xFF102030, 4, 4), {}, false, false, false, {2, 64, 300, -20, 0, 0}};
        writeTexturePack(w, {"PACK", 0x99, {t}});
        // 0x51 is the hash of the texture in the pack above; 0x52 and 0x53 match no texture in it.
        writeTextureAnimations(w, {{"BLINK", 3, {0x51, 0x52}, -1}, {"STILL", 1, {0x53}, -1}});
        saveSeed(blocks, "textures.bin", w.finish());
    }
    {
        ChunkWriter w;
        ScenerySectionSpec section;
        section.number = 101;
        section.slots.push_back({{0x10, 0x11, 0, 0, 0x12, 0}, {40, 10, 0, 0, 5, 0}, 12});
        section.placements.push_back(placeModel(0, {10, 20, 0}, 0.7f, {-2, -2, 0}, {2, 2, 5}, 0x40));
        section.placements.push_back(placeModel(0, {0, 0, 0}, 0, {-50, -50, 0}, {50, 50, 1}, 0x0200));
        writeScenerySection(w, section);
        saveSeed(blocks, "scenery.bin", w.finish());
    }
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-world-fuzz-seeds", writeSeeds); }
