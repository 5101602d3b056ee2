#pragma once
// A small game of car files in memory: one road car "CAR" and one traffic
// car "TRAF" with a handful of parts each, their folders and the shared
// folders, written with the generator's writers. Tests change the lists
// before they build a car.
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_assembly.h"
#include "engine/vehicle/car_files.h"

#include "data/car_test_support.h"
#include "tools/gamegen/car_materials_writer.h"
#include "tools/gamegen/car_parts_writer.h"
#include "tools/gamegen/car_types_writer.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velk::test {

inline std::uint32_t h(const std::string& name) { return nameHash(name); }

// A part whose key is the hash of its name and whose models are name + "_A".."_D".
inline gamegen::CarPartEntry carPart(const std::string& name, const std::string& car, std::uint8_t slot,
                                     bool upgrade = false, bool aftermarket = false) {
    gamegen::CarPartEntry e;
    e.name = name;
    e.carKey = car.empty() ? 0 : h(car);
    e.partKey = h(name);
    e.slot = slot;
    e.upgrade = upgrade;
    e.aftermarket = aftermarket;
    e.models = {h(name + "_A"), h(name + "_B"), h(name + "_C"), h(name + "_D")};
    return e;
}

inline gamegen::CarPartEntry paintPart(const std::string& name, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                       std::uint32_t gloss, const std::string& material = "") {
    gamegen::CarPartEntry e = carPart(name, "", 30);
    e.models = {};
    e.attributes = {{h("RED"), r}, {h("GREEN"), g}, {h("BLUE"), b}, {h("GLOSS"), gloss}};
    if (!material.empty()) e.attributes.push_back({kMaterialAttribute, h(material)});
    return e;
}

// One triangle per group; group k uses texture k and, when there is one, material k.
inline gamegen::ModelSpec triangleModel(const std::string& name, const std::vector<std::uint32_t>& textures,
                                        const std::vector<std::uint32_t>& materials = {},
                                        const std::vector<gamegen::MarkerSpec>& markers = {},
                                        std::uint32_t vertexSize = 36) {
    gamegen::ModelSpec m;
    m.name = name;
    m.nameHash = h(name);
    gamegen::VertexBuilder v;
    v.size = vertexSize;
    v.add({0, 0, 0}, {0, 0, 1}, 0xFF808080, {0, 0});
    v.add({1, 0, 0}, {0, 0, 1}, 0xFF808080, {1, 0});
    v.add({0, 1, 0}, {0, 0, 1}, 0xFF808080, {0, 1});
    m.vertexCount = v.count;
    m.vertices = v.bytes;
    for (std::size_t k = 0; k < textures.size(); ++k) {
        m.indices.insert(m.indices.end(), {0, 1, 2});
        m.groups.push_back({static_cast<std::uint32_t>(3 * k), 3, static_cast<std::uint8_t>(k),
                            static_cast<std::uint8_t>(k < materials.size() ? k : 255)});
    }
    m.textureHashes = textures;
    m.materialHashes = materials;
    m.markers = markers;
    return m;
}

// A marker stored the way the engine turns into an upright part at `position`.
inline gamegen::MarkerSpec uprightMarker(const std::string& name, float x, float y, float z) {
    gamegen::MarkerSpec m;
    m.nameHash = h(name);
    m.matrix = {0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return m;
}

// An ARGB texture whose pixels are given, top level only unless `mips` says more.
inline gamegen::TextureSpec argbTexture(const std::string& name, std::uint16_t width, std::uint16_t height,
                                        std::vector<std::uint8_t> pixels, std::uint8_t mips = 1) {
    gamegen::TextureSpec t;
    t.name = name;
    t.nameHash = h(name);
    t.width = width;
    t.height = height;
    t.mipCount = mips;
    t.formatCode = 21;
    t.pixels = std::move(pixels);
    return t;
}

inline gamegen::TextureSpec solidTexture(const std::string& name, std::uint32_t argb, std::uint16_t size = 2) {
    return argbTexture(name, size, size, gamegen::solidArgb(argb, size, size));
}

struct CarWorld {
    std::vector<gamegen::CarTypeEntry> types;
    std::vector<gamegen::CarPartEntry> parts;
    std::vector<gamegen::CarMaterialEntry> materials;
    std::vector<gamegen::TextureSpec> globalTextures;
    std::vector<gamegen::TextureSpec> sharedTextures;  // Cars\TEXTURES.BIN, written when not empty
    // By folder name below Cars: models, textures, vinyls (files written when listed).
    std::map<std::string, std::vector<gamegen::ModelSpec>> geometry;
    std::map<std::string, std::vector<gamegen::TextureSpec>> textures;
    std::map<std::string, std::vector<gamegen::TextureSpec>> vinyls;

    CarWorld() {
        gamegen::CarTypeEntry car;
        car.params = distinctParams("CAR");
        car.params.usage = 0;
        types.push_back(car);
        gamegen::CarTypeEntry traffic;
        traffic.params = distinctParams("TRAF");
        traffic.params.usage = 2;
        types.push_back(traffic);

        parts = {carPart("CAR_BODY", "CAR", 0),       carPart("CAR_WHEEL", "CAR", 17),
                 carPart("PLATES_STOCK", "PLATES", 18), carPart("TRAF_BODY", "TRAF", 0),
                 carPart("TRAF_WHEEL", "TRAF", 17),     paintPart(kDefaultCarPaint, 25, 70, 190, 190, "METALLIC")};
        gamegen::CarMaterialEntry metallic;
        metallic.key = h("METALLIC");
        metallic.name = "METALLIC";
        metallic.colourA = {2.0f, {0.25f, 0.5f, 0.125f}};
        materials.push_back(metallic);

        geometry["CAR"] = {triangleModel("CAR_BODY_A", {h("CAR_SKIN1")}, {h("CARSKIN")},
                                         {uprightMarker("REAR_LICENSE_PLATE", -2.1f, 0, 0.4f)}),
                           triangleModel("CAR_WHEEL_A", {h("RIM")})};
        // Door lines of one pixel that leave the paint alone.
        textures["CAR"] = {argbTexture("CAR_DOORLINE", 1, 1, {0, 0, 0, 0}), argbTexture("CAR_DOORLINE_MASK", 1, 1, {0, 0, 0, 0})};
        geometry["TRAF"] = {triangleModel("TRAF_BODY_A", {h("TRAF_SKIN1")}), triangleModel("TRAF_WHEEL_A", {h("RIM")})};
        geometry["PLATES"] = {triangleModel("PLATES_STOCK_A", {h("PLATE")})};
    }

    std::shared_ptr<MemoryCarFiles> files() const {
        auto out = std::make_shared<MemoryCarFiles>();
        gamegen::ChunkWriter global;
        gamegen::writeCarTypes(global, types);
        gamegen::writeCarPartDatabase(global, parts);
        for (const gamegen::CarMaterialEntry& m : materials) gamegen::writeCarMaterial(global, m);
        if (!globalTextures.empty()) gamegen::writeTexturePack(global, {"GLOBAL", 1, globalTextures});
        out->put("Global\\GLOBALB.BUN", global.finish());
        if (!sharedTextures.empty()) out->put("Cars\\TEXTURES.BIN", pack("CARS", sharedTextures));
        for (const auto& [folder, models] : geometry) {
            gamegen::ChunkWriter w;
            for (const gamegen::ModelSpec& m : models) gamegen::writeModel(w, m);
            out->put("Cars\\" + folder + "\\GEOMETRY.BIN", w.finish());
        }
        for (const auto& [folder, list] : textures) out->put("Cars\\" + folder + "\\TEXTURES.BIN", pack(folder, list));
        for (const auto& [folder, list] : vinyls) out->put("Cars\\" + folder + "\\VINYLS.BIN", pack(folder, list));
        return out;
    }

    CarCatalog catalog() const { return CarCatalog(files()); }
    CarAssembly build(const CarOptions& options = {}, const std::string& car = "CAR") const {
        return buildCar(catalog(), car, options);
    }

    // Adds a stock part of the road car with a one-triangle model of the given textures.
    void addCarPart(const std::string& name, std::uint8_t slot, const std::vector<std::uint32_t>& textures = {1}) {
        parts.push_back(carPart(name, "CAR", slot));
        geometry["CAR"].push_back(triangleModel(name + "_A", textures));
    }

private:
    static std::vector<std::uint8_t> pack(const std::string& name, const std::vector<gamegen::TextureSpec>& list) {
        gamegen::ChunkWriter w;
        gamegen::writeTexturePack(w, {name, h(name), list});
        return w.finish();
    }
};

// The instances of a part type, in the order they were added.
inline std::vector<const PartInstance*> instancesOf(const CarAssembly& car, std::uint8_t type) {
    std::vector<const PartInstance*> found;
    for (const PartInstance& instance : car.instances)
        if (instance.partType == type) found.push_back(&instance);
    return found;
}

inline const Model& modelOf(const CarAssembly& car, const PartInstance& instance) { return *car.models[instance.model]; }

}  // namespace velk::test
