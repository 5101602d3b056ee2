// The demo game's cars as the engine reads them back from its global bundle.
#include "engine/data/car_materials.h"
#include "engine/data/car_parts.h"
#include "engine/data/car_tuning.h"
#include "engine/data/car_types.h"
#include "engine/data/career_events.h"
#include "engine/data/name_hash.h"
#include "engine/data/opponent_presets.h"

#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_database.h"
#include "tools/gamegen/demo_garage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velk {
namespace {

// Works with any callable that takes a ChunkWriter, so the demo's table writers can be passed by
// name. It has to end each container it begins, as finish throws while one is open.
template <class Write>
ChunkFile fileOf(const std::string& path, Write&& write) {
    gamegen::ChunkWriter w;
    write(w);
    return ChunkFile(path, w.finish());
}

// The members are initialised in the order they are declared, and types is read out of global, so
// global has to stay first.
class DemoGarage : public ::testing::Test {
protected:
    const ChunkFile global = fileOf("Global\\GLOBALB.BUN", gamegen::writeDemoGlobalTables);
    const std::vector<VehicleParams> types = loadCarTypes(global);
};

TEST_F(DemoGarage, EveryCarPassesThePlausibilityCheckAndRX7IsAmongThem) {
    EXPECT_GE(types.size(), 35u);
    EXPECT_EQ(findCarType(types, gamegen::kDemoDefaultCar).name, "RX7");
    // Names have to be unique because cars are looked up by them; insert reports in second whether
    // the name was new.
    std::set<std::string> names;
    for (const VehicleParams& p : types) {
        EXPECT_TRUE(isPlausibleCarType(p)) << p.name;
        EXPECT_TRUE(names.insert(p.name).second) << "twice: " << p.name;
    }
    EXPECT_EQ(loadCarTypeSummaries(global).size(), 35u);
}

TEST_F(DemoGarage, PhysicsBlocksLookLikeRoadCars) {
    // Pairs of mass and peak torque: two cars may share one of the values but not both, so no car
    // is a plain copy of another.
    std::set<std::pair<float, float>> massAndTorque;
    for (const VehicleParams& p : types) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(massAndTorque.insert({p.mass, *std::max_element(p.torque.begin(), p.torque.end())}).second);
        // Cars with usage 2, counted as traffic further down, are exempt from the mass range but
        // not from the other checks.
        if (p.usage != 2) {
            EXPECT_GE(p.mass, 1.0f);
            EXPECT_LE(p.mass, 1.65f);
        }
        const float peak = *std::max_element(p.torque.begin(), p.torque.end());
        EXPECT_GT(peak, 0.1f);  // kN·m
        EXPECT_LT(peak, 0.5f);
        // x forward, y left: front wheels ahead of the centre of mass, left
        // wheels on the positive side, axles at tyre height above the ground.
        EXPECT_GT(p.wheels[0].position.x, p.centreOfMass.x);
        EXPECT_LT(p.wheels[2].position.x, p.centreOfMass.x);
        // Wheels 0 and 2 differ in x, so their distance is the wheelbase; wheels 0 and 1 are told
        // apart by the sign of y.
        const float wheelbase = p.wheels[0].position.x - p.wheels[2].position.x;
        EXPECT_GT(wheelbase, 2.2f);
        EXPECT_LT(wheelbase, 3.2f);
        EXPECT_GT(p.wheels[0].position.y, 0.0f);
        EXPECT_LT(p.wheels[1].position.y, 0.0f);
        // A wheel centre exactly one tyre radius up puts the bottom of the tyre at z = 0.
        for (const WheelParams& w : p.wheels) EXPECT_FLOAT_EQ(w.position.z, w.tyreRadius);
        EXPECT_GT(p.centreOfMass.z, 0.35f);
        EXPECT_LT(p.centreOfMass.z, 0.75f);
        EXPECT_EQ(p.ratios[0] < 0.0f, true);
        // Forward gears start at index 2, behind the negative ratio at index 0. With gearCount 5,
        // g runs from 0 to 3 and compares indices 2 and 3 up to 5 and 6; each ratio must be
        // strictly larger than the next.
        for (int g = 0; g + 1 < p.gearCount; ++g)
            EXPECT_GT(p.ratios[static_cast<std::size_t>(2 + g)], p.ratios[static_cast<std::size_t>(3 + g)]);
        EXPECT_GT(p.finalDrive[1], 3.0f);
    }
}

// Runs levels 1 to 3 without switches, then level 3 with all switches on. Lower mass and a higher
// redline are required at every level, so even the first upgrade must have an effect on each car.
TEST_F(DemoGarage, EveryUpgradeOfEveryCarStaysPlausible) {
    TuningInput full;
    full.levels.fill(3);
    full.switches.fill(1);
    for (const VehicleParams& p : types) {
        SCOPED_TRACE(p.name);
        for (int level = 1; level <= 3; ++level) {
            TuningInput input;
            input.levels.fill(level);
            const VehicleParams tuned = tuneCarType(p, input, 0);
            EXPECT_LT(tuned.mass, p.mass);
            EXPECT_GT(tuned.redlineRpm, p.redlineRpm);
            // For the drift kind the values are not compared; the tuning just has to go through
            // without an exception.
            EXPECT_NO_THROW(tuneCarType(p, input, kDriftRaceKind));
        }
        // Six gears and a nitrous supply are demanded only here, with the switches set as well,
        // and for traffic cars too.
        const VehicleParams tuned = tuneCarType(p, full, 0);
        EXPECT_EQ(tuned.gearCount, 6);
        EXPECT_GT(tuned.nitrousCapacity, 0.0f);
        EXPECT_NO_THROW(tuneCarType(p, full, kDriftRaceKind));
    }
}

TEST_F(DemoGarage, CareerStartCarIsAffordableAndPresetsDriveGarageCars) {
    const std::vector<CarTypeSummary> summaries = loadCarTypeSummaries(global);
    const ChunkFile frontEnd = fileOf("FrontEnd\\FrontB.lzc", gamegen::writeDemoFrontEndTables);
    const std::vector<CareerEvent> events = loadCareerEvents(frontEnd);
    // Searched by number, so this test does not rely on event 0 being the first record.
    const auto first = std::find_if(events.begin(), events.end(), [](const CareerEvent& e) { return e.number == 0; });
    ASSERT_NE(first, events.end());
    EXPECT_EQ(summaries[2].usage, 0);
    // Measured against the smallest of the event's three cash amounts, so whichever of them is
    // paid covers the price.
    EXPECT_LE(static_cast<float>(summaries[2].price), *std::min_element(first->cash.begin(), first->cash.end()));
    // Each preset's car type must be found among the garage's types; the lookup throws otherwise,
    // and the name of the type is printed.
    for (const Preset& preset : loadPresets(frontEnd)) EXPECT_NO_THROW(findCarType(types, preset.carType)) << preset.carType;
    std::size_t traffic = 0;
    for (const VehicleParams& p : types) traffic += p.usage == 2 ? 1 : 0;
    EXPECT_GE(traffic, 3u);
    // Everything that isn't usage 2. The two minimums add up to 33, so they leave the mix open
    // within the 35 or more types required above.
    EXPECT_GE(types.size() - traffic, 30u);
}

TEST_F(DemoGarage, PartDatabaseServesEveryCarAndTheDefaults) {
    const CarPartDatabase db = loadCarPartDatabase(global);
    for (const VehicleParams& p : types) {
        SCOPED_TRACE(p.name);
        const std::uint32_t car = nameHash(p.name);
        // Asking for any of the slots 0 to 29 must not throw, but a null result is allowed here.
        // The lines below name the slots that have to hold a part.
        for (std::uint8_t slot = 0; slot < 30; ++slot) EXPECT_NO_THROW(db.stockPart(car, slot));
        EXPECT_NE(db.stockPart(car, 0), nullptr);
        EXPECT_NE(db.stockPart(car, 17), nullptr);
        if (p.usage != 2) {
            EXPECT_NE(db.stockPart(car, 13), nullptr);
            EXPECT_EQ(db.stockPart(car, 6), nullptr);  // the wide body is the garage's
        }
    }
    // Found under the hash of "PLATES" instead of a car's name, which is why it stands outside the
    // loop.
    EXPECT_NE(db.stockPart(nameHash("PLATES"), 18), nullptr);

    const std::vector<CarMaterial> materials = loadCarMaterials(global);
    // A linear search by key, which is enough for the demo's tables.
    auto hasMaterial = [&](std::uint32_t key) {
        return std::any_of(materials.begin(), materials.end(), [&](const CarMaterial& m) { return m.key == key; });
    };
    EXPECT_TRUE(hasMaterial(nameHash("DEFAULT")));
    EXPECT_TRUE(hasMaterial(nameHash("WINDSHIELD")));
    const CarPart* paint = db.findPart(30, gamegen::kDemoDefaultPaint);
    ASSERT_NE(paint, nullptr);
    // Parts in slots 30 and 115 refer to a material by key, and each key must exist in the
    // material table loaded from the same bundle. The part's name is printed for a dangling one.
    for (const CarPart& part : db.parts) {
        if (part.slot == 30 || part.slot == 115) {
            EXPECT_TRUE(hasMaterial(partAttribute(part, gamegen::kPartMaterialAttribute, 0))) << part.name;
        }
    }
    EXPECT_NE(partAttribute(*paint, nameHash("BLUE"), 0), 0u);

    // Looks for the rim by slot and first model name, not by car, and then checks that it is filed
    // under the shared key "WHEELS".
    const auto rim = std::find_if(db.parts.begin(), db.parts.end(), [](const CarPart& p) {
        return p.slot == 17 && p.models[0] == nameHash("BBS_STYLE01_17_23_A");
    });
    ASSERT_NE(rim, db.parts.end());
    EXPECT_EQ(rim->carKey, nameHash("WHEELS"));
}

}  // namespace
}  // namespace velk
