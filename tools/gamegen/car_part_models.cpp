/*
 * Assembles the named models of demo cars, rims and number plates. Each part is a builder function
 * that addLevels runs on a fresh PartMesh, once per detail level for rounded parts and once in all
 * for the others, whose second level is a renamed copy. A table of texture and material hashes
 * goes along, and PartMesh::build uses it to give the draw groups their materials. The texture
 * names used by the builders and by that table have to agree, or a group misses its material.
 */
#include "tools/gamegen/car_part_models.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/car_model_pieces.h"

#include <functional>
#include <utility>

namespace velk::gamegen {
namespace {

using Materials = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Build = std::function<void(PartMesh&, const car_pieces::Detail&)>;

// Level A is the finer one; levels C and D fall back to B in the engine.
constexpr car_pieces::Detail kLevels[] = {{8, 16}, {4, 10}};
// Indexed by level like kLevels, so both arrays need the same order.
constexpr const char* kSuffixes[] = {"_A", "_B"};

// Pairs of texture hash and material hash. The skin and the light glasses carry the car's name in
// their texture names, so the table is made anew for each car, while tyre, rim and window textures
// are common to all.
Materials carMaterials(const std::string& car) {
    const std::uint32_t skin = nameHash("CARSKIN"), glass = nameHash("WINDSHIELD");
    Materials m = {{nameHash(car + "_SKIN1"), skin},
                   {nameHash(car_texture::kTyreTread), nameHash("RUBBER")},
                   {nameHash(car_texture::kTyreSidewall), nameHash("RUBBER")},
                   {nameHash(car_texture::kSteelRim), nameHash("CHROME")},
                   {nameHash(car_texture::kExhaustTip), nameHash("CHROME")}};
    for (const char* window : {"WINDOW_FRONT", "WINDOW_REAR", "WINDOW_LEFT_FRONT", "WINDOW_LEFT_REAR",
                               "WINDOW_RIGHT_FRONT", "WINDOW_RIGHT_REAR"})
        m.push_back({nameHash(window), glass});
    for (const char* light : {"_HEADLIGHT_GLASS_LEFT", "_HEADLIGHT_GLASS_RIGHT", "_BRAKELIGHT_GLASS_LEFT",
                              "_BRAKELIGHT_GLASS_RIGHT", "_BRAKELIGHT_GLASS_CENTRE"})
        m.push_back({nameHash(car + light), nameHash("HEADLIGHT_GLASS")});
    return m;
}

// Both levels of a part; a part without round shapes is the same at both.
void addLevels(std::vector<ModelSpec>& models, const CarShape& shape, const std::string& name, const Materials& materials,
               const Build& build, bool rounded, const std::vector<MarkerSpec>& markers = {}) {
    for (std::size_t level = 0; level < 2; ++level) {
        if (level == 1 && !rounded) {
            // The last model is the first level pushed in the round before, so nothing may be
            // added in between. Name and hash are both renewed, as the copy would otherwise keep
            // the hash of the "_A" model; geometry, materials and markers stay the same.
            ModelSpec copy = models.back();
            copy.name = name + kSuffixes[level];
            copy.nameHash = nameHash(copy.name);
            models.push_back(std::move(copy));
            continue;
        }
        // The same name as the first entry of carMaterials, which is how painted faces get the
        // CARSKIN material.
        PartMesh mesh(shape, nameHash(shape.name + "_SKIN1"));
        build(mesh, kLevels[level]);
        ModelSpec model = mesh.build(name + kSuffixes[level], materials);
        model.markers = markers;
        models.push_back(std::move(model));
    }
}

}  // namespace

// A road car yields 57 models: 28 parts at two levels, 10 of them from the two kits, and one neon
// model. The order of the calls is the order of the models in the result.
std::vector<ModelSpec> demoCarModels(const CarShape& s, std::size_t variant) {
    using namespace car_pieces;
    const std::string& car = s.name;
    const Materials materials = carMaterials(car);
    std::vector<ModelSpec> models;
    // The part builders capture locals by reference, which holds because addLevels calls them
    // before it returns and keeps none of them.
    const auto add = [&](const std::string& part, const Build& build) {
        addLevels(models, s, car + part, materials, build, false);
    };
    const auto addRounded = [&](const std::string& part, const Build& build,
                                const std::vector<MarkerSpec>& markers = {}) {
        addLevels(models, s, car + part, materials, build, true, markers);
    };
    addRounded("_BODY", [](PartMesh& m, const Detail& d) { body(m, d); }, bodyMarkers(s, variant));
    addRounded("_WHEEL", [&](PartMesh& m, const Detail& d) {
        wheel(m, s.tyreRadius, texture(car_texture::kSteelRim), d.wheel);
    });
    // A traffic car ends here with four models, body and wheel at two levels each.
    if (s.traffic) return models;

    add("_HOOD", [](PartMesh& m, const Detail&) { hood(m, 0); });
    add("_FRONT_BUMPER", [&](PartMesh& m, const Detail&) { bumper(m, true, s.halfWidth, 0); });
    add("_REAR_BUMPER", [&](PartMesh& m, const Detail&) { bumper(m, false, s.halfWidth, 0); });
    add("_SIDE_SKIRTS", [&](PartMesh& m, const Detail&) { skirts(m, s.halfWidth, 0); });
    add("_HEADLIGHTS", [&](PartMesh& m, const Detail&) { lights(m, true, nameHash(car + "_HEADLIGHT")); });
    add("_TAILLIGHTS", [&](PartMesh& m, const Detail&) { lights(m, false, nameHash(car + "_BRAKELIGHT")); });
    addRounded("_EXHAUST", [&](PartMesh& m, const Detail& d) {
        // Half the wheel's segments: 8 at the finer level and 5 at the coarser one. Each tip of a
        // dual exhaust is given a smaller radius.
        exhaustTip(m, d.wheel / 2, s.exhaust == ExhaustLayout::dual ? 0.038f : 0.045f);
    });
    add("_DECAL_HOOD", [](PartMesh& m, const Detail&) { hoodDecals(m); });
    add("_DECAL_LEFT_DOOR", [](PartMesh& m, const Detail&) { doorDecals(m, 1); });
    add("_DECAL_RIGHT_DOOR", [](PartMesh& m, const Detail&) { doorDecals(m, -1); });
    for (int kit = 1; kit <= 2; ++kit) {
        const std::string suffix = "_KIT" + std::to_string(kit);
        add("_FRONT_BUMPER" + suffix, [&](PartMesh& m, const Detail&) { bumper(m, true, s.halfWidth, kit); });
        add("_REAR_BUMPER" + suffix, [&](PartMesh& m, const Detail&) { bumper(m, false, s.halfWidth, kit); });
        add("_SIDE_SKIRTS" + suffix, [&](PartMesh& m, const Detail&) { skirts(m, s.halfWidth, kit); });
        add("_SPOILER" + suffix, [&](PartMesh& m, const Detail&) { spoiler(m, kit); });
        add("_HOOD" + suffix, [&](PartMesh& m, const Detail&) { hood(m, kit); });
    }
    add("_ROOF_SCOOP", [](PartMesh& m, const Detail&) { roofScoop(m); });
    addRounded("_WIDEBODY", [](PartMesh& m, const Detail& d) { wideBody(m, d); });
    // The builder counts flares from 0 while the names count from 1, so flare 0 becomes
    // "_WIDE_DECAL1".
    for (int flare = 0; flare < 4; ++flare)
        add("_WIDE_DECAL" + std::to_string(flare + 1), [flare](PartMesh& m, const Detail&) { wideDecal(m, flare); });

    // Neon is built outside addLevels: a single model whose name has no level suffix.
    PartMesh glow(s, nameHash(car + "_SKIN1"));
    neon(glow);
    models.push_back(glow.build(car + "_NEON", materials));
    return models;
}

std::vector<ModelSpec> demoRimModels() {
    // Rims belong to no car, so a default shape stands in. PartMesh keeps a reference to it, so it
    // has to outlive the builders.
    const CarShape none;
    const Materials materials = {{nameHash(car_texture::kTyreTread), nameHash("RUBBER")},
                                 {nameHash(car_texture::kTyreSidewall), nameHash("RUBBER")}};
    std::vector<ModelSpec> models;
    for (const char* rim : kDemoRims) {
        Materials withRim = materials;
        // Added per rim because each has its own face texture; the tyre entries are shared.
        withRim.push_back({nameHash(std::string(rim) + "_FACE"), nameHash("CHROME")});
        addLevels(
            models, none, rim, withRim,
            [&](PartMesh& m, const car_pieces::Detail& d) {
                car_pieces::wheel(m, kSharedWheelRadius, nameHash(std::string(rim) + "_FACE"), d.wheel);
            },
            true);
    }
    return models;
}

std::vector<ModelSpec> demoPlateModels() {
    const CarShape none;
    std::vector<ModelSpec> models;
    // The material table is empty, so PartMesh::build leaves the material slots of the plates as
    // they are.
    for (const char* plate : kDemoPlates)
        addLevels(
            models, none, plate, {},
            [&](PartMesh& m, const car_pieces::Detail&) {
                car_pieces::plate(m, nameHash(std::string(plate) + "_TEXTURE"));
            },
            false);
    return models;
}

}  // namespace velk::gamegen
