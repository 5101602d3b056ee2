// The demo game's cars as the engine assembles them from a generated game folder.
#include "engine/vehicle/car_assembly.h"

#include "common/paths.h"
#include "common/platform.h"
#include "engine/data/name_hash.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_garage.h"
#include "tools/gamegen/game_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace velk {
namespace {

using gamegen::demoDrivableCars;

// Fixture with one generated game folder and the catalogue read from it. Both are static and
// shared by the whole suite, so a test that changed them would change what later tests see.
class DemoCars : public ::testing::Test {
protected:
    // The folder must be written before the catalogue is built, because the catalogue is
    // constructed from its path.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test::TempFolder>();
        gamegen::writeDemoGame(folder_->path());
        catalog_ = std::make_unique<CarCatalog>(folder_->path());
    }
    // Released in the reverse order, so the catalogue is gone before the folder it was made from.
    static void TearDownTestSuite() {
        catalog_.reset();
        folder_.reset();
    }

    static std::vector<std::string> trafficCars() {
        std::vector<std::string> names;
        for (const VehicleParams& type : catalog_->carTypes)
            if (type.usage == 2) names.push_back(type.name);
        return names;
    }

    // Whether the device layer will find the texture of a look.
    static bool textureAvailable(const CarAssembly& car, std::uint32_t hash) {
        // The catalogue's own textures are tried first; a miss falls through to the images this
        // car hands over for upload.
        if (catalog_->findTexture(hash)) return true;
        for (const TextureImage* image : car.texturesToUpload())
            if (image->nameHash == hash) return true;
        return false;
    }

    static void expectEveryTextureAvailable(const CarAssembly& car) {
        for (const PartInstance& instance : car.instances)
            for (const SurfaceLook& look : instance.looks) {
                // A hidden look is passed over, so its texture hash may lead nowhere without
                // failing the test.
                if (look.hidden) continue;
                EXPECT_TRUE(textureAvailable(car, look.textureHash))
                    << car.carName << ": " << car.models[instance.model]->name << " texture " << std::hex
                    << look.textureHash;
            }
    }

    // Inline statics are defined here in the class and need no separate definition; being static,
    // they would outlive the suite if the teardown did not reset them.
    static inline std::unique_ptr<test::TempFolder> folder_;
    static inline std::unique_ptr<CarCatalog> catalog_;
};

std::uint32_t h(const std::string& name) { return nameHash(name); }

TEST_F(DemoCars, EveryDrivableCarAssemblesWithoutWarningsAtEveryDetailLevel) {
    // Asserted first, since an empty list would let the loops below pass without building a car.
    ASSERT_GE(demoDrivableCars().size(), 30u);
    for (const std::string& name : demoDrivableCars())
        for (int lod = 0; lod <= 3; ++lod) {
            SCOPED_TRACE(name + " lod " + std::to_string(lod));
            CarOptions options;
            options.lod = lod;
            const CarAssembly car = buildCar(*catalog_, name, options);
            // The message is only evaluated when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(car.warnings.empty()) << car.warnings.front();
            // A set folds repeated part types together, so the counts below tell whether a type is
            // present, not how many instances carry it.
            std::set<std::uint8_t> types;
            for (const PartInstance& instance : car.instances) types.insert(instance.partType);
            for (std::uint8_t type : {0, 1, 2, 8, 10, 13, 14, 15, 17, 18, 19, 20, 21}) EXPECT_EQ(types.count(type), 1u) << int(type);
            // Instances with a negative wheel number belong to no wheel; taking them off the total
            // must leave one instance for each of the four wheels.
            EXPECT_EQ(car.instances.size() - std::count_if(car.instances.begin(), car.instances.end(),
                                                           [](const PartInstance& i) { return i.wheel < 0; }),
                      4u);
            // Standing on its tyres: the origin is on the ground.
            EXPECT_NEAR(car.restHeight, 0.0f, 1e-6f);
            // Has to stop the test on failure, because the next lines dereference the skin.
            ASSERT_TRUE(car.skin.has_value());
            EXPECT_EQ(car.skin->width, 64);
            // Halving 64 down to a single pixel gives 64, 32, 16, 8, 4, 2, 1: seven levels.
            EXPECT_EQ(car.skin->mipCount, 7);
            expectEveryTextureAvailable(car);
        }
}

TEST_F(DemoCars, TrafficCarsAssembleWithEachOfTheirSkins) {
    const std::vector<std::string> traffic = trafficCars();
    ASSERT_GE(traffic.size(), 5u);
    for (const std::string& name : traffic) {
        const CarCatalog& catalog = *catalog_;
        int skins = 0;
        // Asks for skins 1, 2, 3 and so on until one has no texture. With two skins the third
        // request ends the loop and leaves the count at 2. The loop relies on a number past the
        // last skin giving a hash that is not found.
        while (true) {
            CarOptions options;
            options.trafficSkin = skins + 1;
            const CarAssembly car = buildCar(catalog, name, options);
            const std::uint32_t skin = car.textureRemap.at(h("GLOBAL_SKIN1"));
            // Leaves before the checks below, so the assembly for the number past the last skin is
            // not held to them.
            if (!textureAvailable(car, skin)) break;
            ++skins;
            EXPECT_TRUE(car.warnings.empty()) << name << ": " << car.warnings.front();
            EXPECT_TRUE(car.traffic);
            expectEveryTextureAvailable(car);
        }
        EXPECT_GE(skins, 2) << name;
    }
}

TEST_F(DemoCars, GarageChoicesBuildWithoutWarnings) {
    for (const std::string& name : {std::string("RX7"), std::string("BOREAS"), std::string("WIESEL")}) {
        SCOPED_TRACE(name);
        // The two rounds also switch the rim, the brake lights and the wide body, so both settings
        // of each are built for every car.
        for (int kit = 1; kit <= 2; ++kit) {
            const std::string k = "_KIT" + std::to_string(kit);
            CarOptions options;
            options.paint = "METALLIC_L1_COLOR02";
            options.rim = kit == 1 ? "DEEPDISH_17_24" : "SPOKE5_18_25";
            options.brakeLightsLit = kit == 2;
            // Names with the car's prefix are hashed per car and kit, for instance RX7_HOOD_KIT1;
            // the plates, vinyls, decals, tint and neon are the same for all.
            options.visualParts = {{1, h(name + "_FRONT_BUMPER" + k)}, {2, h(name + "_REAR_BUMPER" + k)},
                                   {10, h(name + "_SIDE_SKIRTS" + k)}, {11, h(name + "_SPOILER" + k)},
                                   {8, h(name + "_HOOD" + k)},         {7, h(name + "_ROOF_SCOOP")},
                                   {18, h("PLATES_EURO")},             {31, h("VINYL_FLAMES")},
                                   {42, h("GLOSS_L1_COLOR04")},        {43, h("GLOSS_L1_COLOR02")},
                                   {32, h("VINYL_CHECKER")},           {33, h("VINYL_STRIPES")},
                                   {34, h("VINYL_TRIBAL")},            {59, h("DECAL_KALDORA")},
                                   {67, h("DECAL_NUMBER_7")},          {76, h("DECAL_TURBO")},
                                   {115, h("WINDOW_TINT_L2")},         {116, h("NEON_BLUE")}};
            if (kit == 2) options.visualParts.push_back({6, h(name + "_WIDEBODY")});
            const CarAssembly car = buildCar(*catalog_, name, options);
            EXPECT_TRUE(car.warnings.empty()) << car.warnings.front();
            // One for each of the four VINYL_ names in the list above: flames, checker, stripes
            // and tribal.
            EXPECT_EQ(car.parts.vinyls.size(), 4u);
            EXPECT_TRUE(car.neonModel.has_value());
            // The paint chosen above is a METALLIC one, so the skin's material has to follow it,
            // just as the windshield's follows the L2 tint.
            EXPECT_EQ(car.materialRemap.at(h("CARSKIN")), h("METALLIC"));
            EXPECT_EQ(car.materialRemap.at(h("WINDSHIELD")), h("WINDSHIELD_TINT_L2"));
            expectEveryTextureAvailable(car);
            // The decals show: the hood's first and the doors'.
            std::set<std::uint32_t> drawn;
            for (const PartInstance& instance : car.instances)
                for (const SurfaceLook& look : instance.looks) drawn.insert(look.textureHash);
            // The decals were requested by their plain names, but the looks carry the hash of a
            // variant with the shape as suffix, SQUARE for the first and RECT for the other two.
            EXPECT_EQ(drawn.count(h("DECAL_KALDORA_SQUARE")), 1u);
            EXPECT_EQ(drawn.count(h("DECAL_NUMBER_7_RECT")), 1u);
            EXPECT_EQ(drawn.count(h("DECAL_TURBO_RECT")), 1u);
        }
    }
}

TEST_F(DemoCars, EveryRimOfTheUsageTextAndEveryPaintBuilds) {
    for (const char* rim : {"BBS_STYLE01_17_23", "KALDO_STAR_17_21", "MESH_CLASSIC_16_20", "SPOKE5_18_25",
                            "TWIN7_18_22", "DEEPDISH_17_24"}) {
        CarOptions options;
        options.rim = rim;
        options.paint = "GLOSS_L1_COLOR03";
        const CarAssembly car = buildCar(*catalog_, "RX7", options);
        EXPECT_TRUE(car.warnings.empty()) << rim;
        // Goes from the instance at wheel 0 through its model index to the model's name, so
        // SPOKE5_18_25 must have put SPOKE5_18_25_A on the car.
        EXPECT_EQ(car.models[std::find_if(car.instances.begin(), car.instances.end(),
                                          [](const PartInstance& i) { return i.wheel == 0; })
                                 ->model]
                      ->name,
                  std::string(rim) + "_A");
    }
    // Holds whole pixel buffers, so two paints that produce the same skin count once and the size
    // at the end is the number of distinct results.
    std::set<std::vector<std::uint8_t>> skins;
    for (const CarPart& part : catalog_->parts->parts) {
        // Only the parts in slot 30 are tried as paints.
        if (part.slot != 30) continue;
        CarOptions options;
        options.paint = part.name;
        const CarAssembly car = buildCar(*catalog_, "RX7", options);
        EXPECT_TRUE(car.warnings.empty()) << part.name;
        skins.insert(car.skin->pixels);
    }
    EXPECT_GE(skins.size(), 15u);
}

// The cars differ in their proportions and in the accents their door lines carry.
TEST_F(DemoCars, CarTypesLookDifferent) {
    std::set<std::pair<int, int>> sizes;
    std::set<std::vector<std::uint8_t>> skins;
    for (const std::string& name : demoDrivableCars()) {
        const CarAssembly car = buildCar(*catalog_, name, {});
        const Model& body = *car.models[car.instances[0].model];
        // The measurements below take the first instance to be the body; this stops the test if
        // another model stands there.
        ASSERT_EQ(body.name, name + "_BODY_A");
        float length = 0, height = 0;
        for (std::uint32_t v = 0; v < body.vertexCount; ++v) {
            float p[3];
            // A vertex takes 36 bytes and starts with its position as three floats. Copying the 12
            // bytes avoids reading floats through a byte pointer, and the size_t keeps the offset
            // from being computed in 32 bits.
            std::memcpy(p, &body.vertices[std::size_t{v} * 36], 12);
            // The farthest reach from the origin along x, to the front or the back, rather than
            // the full length.
            length = std::max(length, std::abs(p[0]));
            height = std::max(height, p[2]);
        }
        // Times 50 and cut to whole numbers gives steps of 2 cm: 2.13 m becomes 106 and 2.15 m
        // becomes 107. Smaller differences mostly fall into the same step and do not count as
        // another size.
        sizes.insert({static_cast<int>(length * 50), static_cast<int>(height * 50)});
        skins.insert(car.skin->pixels);
        // Low-poly but with some shape: a few hundred triangles for the body.
        EXPECT_GE(body.indices.size() / 3, 150u) << name;
        EXPECT_LE(body.indices.size() / 3, 600u) << name;
    }
    // Lower than the number of cars, so some may share their proportions.
    EXPECT_GE(sizes.size(), 20u);
    EXPECT_GE(skins.size(), 25u);
}

TEST_F(DemoCars, EveryCarFolderHasItsGeometryForTheQuickRaceList) {
    for (const VehicleParams& type : catalog_->carTypes)
        EXPECT_TRUE(platform::fileExists(joinPath(folder_->path(), "Cars\\" + type.name + "\\GEOMETRY.BIN")))
            << type.name;
    // Files that are not checked per car by the loop above: the common textures, the wheels, the
    // plates and one car's vinyls.
    for (const char* file : {"Cars\\TEXTURES.BIN", "Cars\\WHEELS\\GEOMETRY.BIN", "Cars\\PLATES\\GEOMETRY.BIN",
                             "Cars\\RX7\\VINYLS.BIN"})
        EXPECT_TRUE(platform::fileExists(joinPath(folder_->path(), file))) << file;
}

TEST_F(DemoCars, WheelsAreAsLargeAsTheTyresTheCarRollsOn) {
    for (const std::string& name : {std::string("RX7"), std::string("KLEINBUS")}) {
        const CarAssembly car = buildCar(*catalog_, name, {});
        const auto wheel = std::find_if(car.instances.begin(), car.instances.end(),
                                        [](const PartInstance& i) { return i.wheel == 0; });
        // The iterator is dereferenced next, so a car without a wheel 0 must end the test here.
        ASSERT_NE(wheel, car.instances.end());
        const Model& model = *car.models[wheel->model];
        float top = 0;
        for (std::uint32_t v = 0; v < model.vertexCount; ++v) {
            float p[3];
            std::memcpy(p, &model.vertices[std::size_t{v} * 36], 12);
            top = std::max(top, p[2]);
            // Across its width the wheel lies on one side of its origin only, from 0 to 0.184,
            // with a small allowance for rounding.
            EXPECT_GE(p[1], -1e-6f);
            EXPECT_LE(p[1], 0.184f + 1e-6f);
        }
        // The highest vertex above the model's origin is the drawn radius; it may differ by 1 cm
        // from the radius in the car's data.
        EXPECT_NEAR(top, car.carType.wheels[0].tyreRadius, 0.01f) << name;
    }
}

}  // namespace
}  // namespace velk
