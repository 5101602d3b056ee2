// velk-car-assembly-fuzz-seeds <corpus folder>: inputs for the car assembly
// fuzzer, written into <corpus folder>/car-assembly/: the demo garage's
// tables cut down to one road car, one traffic car and the shared parts,
// with small stand-in models and textures for their folders, and options
// for a stock car, a car with the garage's choices and a traffic car. The
// input layout is the fuzzer's (fuzz/car_assembly_fuzzer.cpp).
#include "engine/data/name_hash.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_cars.h"
#include "tools/gamegen/demo_garage.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace velk::gamegen;
using velk::nameHash;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// These names select the car types, and their hashes are the keys of the cars' parts.
const std::string kRoad = "RX7", kTraffic = "TAXI";

// Keeps the parts whose key is 0 or belongs to one of the two cars, the wheels or the plates, in
// their original order. Positions in this list are what input() stores as part numbers, so the
// same list has to go into the part database.
std::vector<CarPartEntry> seedParts() {
    const std::uint32_t keep[] = {0, nameHash(kRoad), nameHash(kTraffic), nameHash("WHEELS"), nameHash("PLATES")};
    std::vector<CarPartEntry> parts;
    for (const CarPartEntry& p : demoCarParts())
        if (std::find(std::begin(keep), std::end(keep), p.carKey) != std::end(keep)) parts.push_back(p);
    return parts;
}

// One triangle, drawn once per texture: group k starts at index 3 * k and uses texture k. Two
// textures give the indices 0 1 2 0 1 2 and groups starting at 0 and 3, all on the same three
// vertices.
ModelSpec triangle(const std::string& name, const std::vector<std::uint32_t>& textures,
                   const std::vector<MarkerSpec>& markers = {}) {
    ModelSpec m;
    m.name = name;
    m.nameHash = nameHash(name);
    VertexBuilder v;
    v.add({0, 0, 0}, {0, 0, 1}, 0xFF808080, {0, 0});
    v.add({1, 0, 0}, {0, 0, 1}, 0xFF808080, {1, 0});
    v.add({0, 1, 0}, {0, 0, 1}, 0xFF808080, {0, 1});
    m.vertexCount = v.count;
    m.vertices = v.bytes;
    for (std::size_t k = 0; k < textures.size(); ++k) {
        m.indices.insert(m.indices.end(), {0, 1, 2});
        m.groups.push_back({static_cast<std::uint32_t>(3 * k), 3, static_cast<std::uint8_t>(k), 0});
    }
    m.textureHashes = textures;
    m.materialHashes = {nameHash("CARSKIN")};
    m.markers = markers;
    return m;
}

MarkerSpec marker(const char* name, float x, float y, float z) {
    MarkerSpec m;
    m.nameHash = nameHash(name);
    // The first two rows send x to -y and y to -x, a mirrored turn, while z stays. The position is
    // in the last row.
    m.matrix = {0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return m;
}

// Stand-ins for the models of the folder's stock parts and of the chosen
// ones, at levels A and B.
std::vector<ModelSpec> folderModels(const std::vector<CarPartEntry>& parts, std::uint32_t folder,
                                    const std::vector<std::string>& chosen) {
    // A part needs the folder's key and must be either stock (no upgrade, not aftermarket) or
    // named in chosen. Upgrades nobody chose are left out, which keeps the seeds small.
    std::vector<ModelSpec> models;
    for (const CarPartEntry& p : parts) {
        const bool wanted = (!p.upgrade && !p.aftermarket) || std::find(chosen.begin(), chosen.end(), p.name) != chosen.end();
        if (p.carKey != folder || !wanted) continue;
        // Slot 0 is the body, the one part that carries the markers for the plate and the exhaust.
        const bool body = p.slot == 0;
        const std::vector<MarkerSpec> markers =
            body ? std::vector<MarkerSpec>{marker("REAR_LICENSE_PLATE", -2, 0, 0.4f), marker("EXHAUST_LEFT", -2, 0.4f, 0.2f)}
                 : std::vector<MarkerSpec>{};
        // Slots 19 to 29 get the two decal textures. Other parts take a skin named after the first
        // three letters of the part, so RX7_WIDEBODY uses RX7_SKIN1, and the front window.
        const std::vector<std::uint32_t> textures =
            p.slot >= 19 && p.slot <= 29 ? std::vector<std::uint32_t>{nameHash("DUMMY_DECAL1"), nameHash("DUMMY_DECAL2")}
                                         : std::vector<std::uint32_t>{nameHash(p.name.substr(0, 3) + "_SKIN1"),
                                                                      nameHash("WINDOW_FRONT")};
        for (const char* level : {"_A", "_B"}) models.push_back(triangle(p.name + level, textures, markers));
    }
    return models;
}

// A square of one colour at every mip level, so size and mips must agree between the fields and
// the pixels.
TextureSpec argb(const std::string& name, std::uint16_t size, std::uint8_t mips, std::uint32_t colour) {
    TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = t.height = size;
    t.mipCount = mips;
    t.pixels = solidArgb(colour, size, size, mips);
    return t;
}

// Both car types go in whichever car a seed builds, together with the complete part list that the
// stored numbers refer to.
Bytes globalBundle(const std::vector<CarPartEntry>& parts) {
    std::vector<CarTypeEntry> types;
    for (const CarTypeEntry& t : demoCarTypes())
        if (t.params.name == kRoad || t.params.name == kTraffic) types.push_back(t);
    ChunkWriter w;
    writeCarTypes(w, types);
    writeCarPartDatabase(w, parts);
    for (const CarMaterialEntry& m : demoCarMaterials()) writeCarMaterial(w, m);
    return w.finish();
}

// A chosen part by name; input() turns the name into its position in the list.
struct Entry {
    std::uint8_t type;
    std::string part;
};

// Builds one fuzzer input: six header bytes, three bytes per entry, then seven files with their
// sizes in front. The order is fixed, as nothing in the data labels the pieces.
Bytes input(const std::vector<CarPartEntry>& parts, std::uint8_t lod, std::uint8_t flags, std::uint8_t skin,
            const std::string& rim, const std::string& paint, const std::vector<Entry>& entries) {
    const auto index = [&](const std::string& name) {
        const auto found = std::find_if(parts.begin(), parts.end(), [&](const CarPartEntry& p) { return p.name == name; });
        // A name that isn't in the list gives 0, the same number as the first part.
        return static_cast<std::uint16_t>(found == parts.end() ? 0 : found - parts.begin());
    };
    // The garage seed has nine entries, so its header is followed by 27 bytes and its first file
    // size is at offset 33.
    Bytes out = {lod, flags, skin, static_cast<std::uint8_t>(index(rim)), static_cast<std::uint8_t>(index(paint)),
                 static_cast<std::uint8_t>(entries.size())};
    for (const Entry& e : entries) {
        const std::uint16_t i = index(e.part);
        // The low byte comes first: part 300 (0x012C) is stored as 2C 01.
        out.insert(out.end(), {e.type, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)});
    }
    // The rim and the entries may need models in the folders. The paint is left out because it
    // only names a colour.
    std::vector<std::string> chosen = {rim};
    for (const Entry& e : entries) chosen.push_back(e.part);
    const std::string road = kRoad, traffic = kTraffic;
    // Bit 3 of the flags chooses the traffic car, and with it the models and textures that are
    // packed.
    const bool isTraffic = (flags & 8) != 0;
    const std::string car = isTraffic ? traffic : road;
    std::vector<TextureSpec> own = {argb(car + "_DOORLINE", 2, 2, 0x00000000), argb(car + "_DOORLINE_MASK", 2, 1, 0),
                                    argb(car + "_SKIN2", 2, 1, 0xFF804020)};
    TextureSpec flames = argb(road + "_VINYL_FLAMES", 2, 1, 0xFFFF0000), mask = argb(road + "_VINYL_FLAMES_MASK", 2, 1, 0xFF404040);
    TextureSpec window = argb("WINDOW", 2, 1, 0x80102030);
    window.blend = true;
    const Bytes files[] = {globalBundle(parts),
                           carGeometryFile(folderModels(parts, nameHash(car), chosen)),
                           carTextureFile(car, own),
                           carTextureFile(car + "_VINYLS", {flames, mask}),
                           carGeometryFile(folderModels(parts, nameHash("WHEELS"), chosen)),
                           carGeometryFile(folderModels(parts, nameHash("PLATES"), chosen)),
                           carTextureFile("CARS", {window, argb("DUMMY_SKIN1", 2, 1, 0x20808080)})};
    for (const Bytes& file : files) {
        // Four-byte size, low byte first: 0x1234 becomes 34 12 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(file.size() >> (8 * i)));
        out.insert(out.end(), file.begin(), file.end());
    }
    return out;
}

void writeSeeds(const fs::path& root) {
    // One list serves all three seeds, so a part has the same number in each.
    const std::vector<CarPartEntry> parts = seedParts();
    const fs::path folder = root / "car-assembly";
    saveSeed(folder, "stock", input(parts, 0, 0, 1, "", "", {}));
    // Flags 1, 2 and 4 are set but not 8, so this is still the road car.
    saveSeed(folder, "garage", input(parts, 1, 1 | 2 | 4, 1, "SPOKE5_18_25", "METALLIC_L1_COLOR02",
                                     {{6, kRoad + "_WIDEBODY"}, {11, kRoad + "_SPOILER_KIT1"}, {31, "VINYL_FLAMES"},
                                      {42, "GLOSS_L1_COLOR03"}, {8, kRoad + "_HOOD_KIT2"}, {59, "DECAL_TURBO"},
                                      {115, "WINDOW_TINT_L1"}, {116, "NEON_RED"}, {18, "PLATES_EURO"}}));
    saveSeed(folder, "traffic", input(parts, 2, 8, 2, "", "", {}));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-car-assembly-fuzz-seeds", writeSeeds); }
