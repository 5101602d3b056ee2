// velk-car-fuzz-seeds <corpus folder>: small valid car tables, part databases
// and car materials for the fuzzers, written into <corpus folder>/car-types/,
// part-database/ and car-materials/ from the demo garage's writers.
#include "engine/data/name_hash.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_garage.h"
#include "tools/gamegen/seed_tool.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

template <class Write>
Bytes file(Write&& write) {
    ChunkWriter w;
    write(w);
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    const std::vector<CarTypeEntry> cars = demoCarTypes();

    // One car; two behind an odd-sized chunk, so the table starts with padding;
    // 35 for the summary reader, all but the first with a bare block.
    saveSeed(root / "car-types", "one-car", file([&](ChunkWriter& w) { writeCarTypes(w, std::span(cars).first(1)); }));
    saveSeed(root / "car-types", "padded-two", file([&](ChunkWriter& w) {
                 w.chunk(0x34601, "odd");
                 writeCarTypes(w, std::span(cars).subspan(5, 2));
             }));
    std::vector<CarTypeEntry> bare(35);
    for (std::size_t i = 0; i < bare.size(); ++i) {
        bare[i].params = cars[i % cars.size()].params;
        bare[i].byteList = cars[i % cars.size()].byteList;
    }
    bare[0] = cars[0];
    saveSeed(root / "car-types", "summaries-35", file([&](ChunkWriter& w) { writeCarTypes(w, bare); }));

    // The parts of one car and a few of every shared kind.
    const std::uint32_t rx7 = velk::nameHash(kDemoDefaultCar);
    const std::uint32_t sharedFolders[] = {0, velk::nameHash("WHEELS"), velk::nameHash("PLATES")};
    std::vector<CarPartEntry> parts;
    std::size_t perSlot[256] = {};
    for (const CarPartEntry& p : demoCarParts()) {
        const bool sharedPart = std::find(std::begin(sharedFolders), std::end(sharedFolders), p.carKey) != std::end(sharedFolders);
        if (p.carKey == rx7 || (sharedPart && perSlot[p.slot]++ < 2)) parts.push_back(p);
    }
    saveSeed(root / "part-database", "rx7-and-shared", file([&](ChunkWriter& w) { writeCarPartDatabase(w, parts, 3); }));
    const std::vector<CarPartEntry> few(parts.begin(), parts.begin() + 3);
    saveSeed(root / "part-database", "three-parts", file([&](ChunkWriter& w) {
                 w.chunk(0x34600, "x");
                 writeCarPartDatabase(w, few);
             }));

    const std::vector<CarMaterialEntry> materials = demoCarMaterials();
    saveSeed(root / "car-materials", "three", file([&](ChunkWriter& w) {
                 for (std::size_t i = 0; i < 3; ++i) writeCarMaterial(w, materials[i]);
             }));
    saveSeed(root / "car-materials", "mixed", file([&](ChunkWriter& w) {
                 w.chunk(0x135201, "other");
                 writeCarMaterial(w, materials.back());
                 w.begin(0x80135200);
                 writeCarMaterial(w, materials[1]);
                 w.end();
             }));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-car-fuzz-seeds", writeSeeds); }
