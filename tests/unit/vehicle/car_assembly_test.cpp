// Building a car: finding its type, choosing its parts and placing them.
#include "engine/vehicle/car_assembly.h"

#include "support/error_text.h"
#include "support/log_capture.h"
#include "vehicle/car_assembly_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

using test::carPart;
using test::CarWorld;
using test::h;
using test::instancesOf;
using test::triangleModel;

// Each test prepares a CarWorld by changing its parts, geometry or types, calls build, and
// inspects the returned CarAssembly: the part chosen for a slot, the instances placed, the models
// and libraries loaded. Changes must come before the build that should see them, and one world can
// be built again after more changes. Problems that rule out a car are thrown and compared by their
// text, while lesser ones are collected in warnings and the car is still returned. Tests compare
// the whole warnings list where no other warning may occur, and search it for one exact text where
// others may.
bool hasWarning(const CarAssembly& car, const std::string& text) {
    return std::find(car.warnings.begin(), car.warnings.end(), text) != car.warnings.end();
}

TEST(CarAssembly, StockCarHasBodyWheelsPlatesAndRestHeight) {
    CarWorld world;
    const CarAssembly car = world.build();
    EXPECT_EQ(car.carName, "CAR");
    EXPECT_FALSE(car.traffic);
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(car.warnings.empty()) << car.warnings.front();
    // Body, four wheels and plates make six instances of three models, which is why the model
    // count further down is lower than the number of placements.
    ASSERT_EQ(instancesOf(car, 0).size(), 1u);
    EXPECT_EQ(instancesOf(car, 17).size(), 4u);
    ASSERT_EQ(instancesOf(car, 18).size(), 1u);
    EXPECT_EQ(test::modelOf(car, *instancesOf(car, 18)[0]).name, "PLATES_STOCK_A");
    // Models are listed once however often they are placed.
    EXPECT_EQ(car.models.size(), 3u);
    EXPECT_EQ(car.libraries.size(), 2u);  // the car's own and PLATES
    // Mean of radius − axle height: (0.31 − 0.30) + (0.312 − 0.301) + ... over four wheels.
    EXPECT_NEAR(car.restHeight, 0.0115f, 1e-6f);
    EXPECT_EQ(car.shadowInGame, h("CAR_SHADOWIG"));
    EXPECT_EQ(car.shadowFrontEnd, h("CAR_SHADOWFE"));
}

// The lookup is case-sensitive, as "car" fails although "CAR" exists. The message quotes the name
// as it was asked for, so an empty name shows as ''.
TEST(CarAssembly, UnknownCarAndNameInOtherCaseAreNotFound) {
    CarWorld world;
    for (const char* name : {"car", "NOPE", ""})
        EXPECT_EQ(test::errorOf([&] { world.build({}, name); }),
                  std::string("Auto '") + name + "' steht nicht in CarTypeInfo (GLOBALB 0x34600)");
}

// The level is rejected before a car is returned, on both sides of the range. Each value is built
// twice, once to check the exception's type and once to check its text.
TEST(CarAssembly, DetailLevelOutsideZeroToThreeIsOutOfRange) {
    CarWorld world;
    for (int lod : {4, 100, -1}) {
        CarOptions options;
        options.lod = lod;
        EXPECT_THROW(world.build(options), std::out_of_range) << lod;
        EXPECT_EQ(test::errorOf([&] { world.build(options); }), "CarOptions::lod muss 0..3 sein");
    }
}

// The car's own file is required, unlike a shared parts folder, whose absence is only a warning.
// An error inside the file is prefixed with its path and then the model's name, so a bad model can
// be traced from the message alone.
TEST(CarAssembly, OwnGeometryFileMustExistAndErrorsNameTheFile) {
    CarWorld world;
    world.geometry.erase("CAR");
    EXPECT_EQ(test::runtimeErrorOf([&] { world.build(); }), "Datei nicht lesbar: Cars\\CAR\\GEOMETRY.BIN");

    CarWorld broken;
    // The group now asks for six indices where the model has three. It has to be refused while
    // loading, before anything reads past the index data.
    broken.geometry["CAR"][0].groups[0].indexCount = 6;  // beyond the three indices
    EXPECT_EQ(test::runtimeErrorOf([&] { broken.build(); }),
              "Cars\\CAR\\GEOMETRY.BIN: CAR_BODY_A: Gruppe liegt außerhalb der Indexdaten");
}

// Slot 16 gets an ordinary stock part with a model here, so the null pointer afterwards shows that
// the build clears the slot itself.
TEST(CarAssembly, SlotSixteenIsEmptiedAndUpgradesAreNoStockParts) {
    CarWorld world;
    world.addCarPart("CAR_SIXTEEN", 16);
    // Both bumpers are meant for slot 1, one with carPart's fourth argument set and the other with
    // its fifth. Either flag alone keeps a part out of the stock car, so the slot stays empty.
    world.parts.push_back(carPart("CAR_BUMPER_UPGRADE", "CAR", 1, true));
    world.parts.push_back(carPart("CAR_BUMPER_AFTERMARKET", "CAR", 1, false, true));
    const CarAssembly car = world.build();
    EXPECT_EQ(car.parts.slots[16], nullptr);
    EXPECT_EQ(car.parts.slots[1], nullptr);
    EXPECT_TRUE(instancesOf(car, 16).empty());
}

// The world already has CAR_BODY in slot 0. A second unflagged part for the same car and slot
// leaves no rule for choosing, so the build throws and names both in database order instead of
// silently taking one.
TEST(CarAssembly, TwoStockPartsOfOneSlotAreTheDatabasesError) {
    CarWorld world;
    world.parts.push_back(carPart("CAR_BODY2", "CAR", 0));
    EXPECT_EQ(test::runtimeErrorOf([&] { world.build(); }),
              "Teile-Datenbank: zwei Serienteile für Slot 0 (CAR_BODY, CAR_BODY2)");
}

// A rim is chosen by the hash of its name plus "_A", compared with models[0] of the slot 17 parts.
// The part's own name plays no role: neither FIRST nor SECOND resembles the option.
TEST(CarAssembly, RimIsFoundByItsLevelZeroModelAndTheLastOneWins) {
    CarWorld world;
    gamegen::CarPartEntry first = carPart("FIRST", "WHEELS", 17, false, true);
    gamegen::CarPartEntry second = carPart("SECOND", "WHEELS", 17, false, true);
    first.models[0] = second.models[0] = h("BBS_STYLE01_17_23_A");
    // Only the second entry differs at level 1. The match still succeeds, so the other levels take
    // no part in the comparison.
    second.models[1] = h("SECOND_MODEL");
    world.parts.push_back(first);
    world.parts.push_back(second);
    // The rim's model comes from the folder named in its part entry, so WHEELS has to appear among
    // the loaded libraries even though the car has a folder of its own.
    world.geometry["WHEELS"] = {triangleModel("BBS_STYLE01_17_23_A", {h("RIM")})};
    CarOptions options;
    options.rim = "BBS_STYLE01_17_23";
    const CarAssembly car = world.build(options);
    ASSERT_NE(car.parts.slots[17], nullptr);
    EXPECT_EQ(car.parts.slots[17]->name, "SECOND");
    ASSERT_EQ(instancesOf(car, 17).size(), 4u);
    EXPECT_EQ(test::modelOf(car, *instancesOf(car, 17)[0]).name, "BBS_STYLE01_17_23_A");
    EXPECT_EQ(car.libraries.count(h("WHEELS")), 1u);

    // The start of a rim's name is not enough. This option leads to "BBS_STYLE01_17_A", which no
    // part has as its level 0 model.
    options.rim = "BBS_STYLE01_17";
    EXPECT_EQ(test::runtimeErrorOf([&] { world.build(options); }),
              "Felge 'BBS_STYLE01_17' nicht in der Teile-Datenbank");
}

TEST(CarAssembly, UnknownPaintFailsForRoadCarsButTrafficNeverLooksItUp) {
    CarWorld world;
    CarOptions options;
    options.paint = "GLOSS_L9_COLOR99";
    EXPECT_EQ(test::runtimeErrorOf([&] { world.build(options); }),
              "Lack 'GLOSS_L9_COLOR99' nicht in der Teile-Datenbank");
    // The same options that just failed for CAR succeed here. A traffic car ends up with neither
    // paint nor skin, so code using the result must allow for both being absent.
    const CarAssembly traffic = world.build(options, "TRAF");
    EXPECT_TRUE(traffic.traffic);
    EXPECT_EQ(traffic.parts.paint, nullptr);
    EXPECT_FALSE(traffic.skin.has_value());
    // Traffic cars get no stock plates.
    EXPECT_EQ(traffic.parts.slots[18], nullptr);
}

TEST(CarAssembly, VisualPartsPreferTheCarsOwnPartThenAnyCar) {
    CarWorld world;
    gamegen::CarPartEntry foreign = carPart("SPOILER", "OTHER", 11, false, true);
    gamegen::CarPartEntry own = carPart("SPOILER", "CAR", 11, false, true);
    own.value = 2;  // tells the two apart
    gamegen::CarPartEntry onlyForeign = carPart("SCOOP", "OTHER", 7, false, true);
    // The foreign SPOILER stands before the car's own one, so a search that took the first match
    // would return the wrong part. The value 2 read from slot 11 shows that the own part wins
    // regardless of order.
    world.parts.insert(world.parts.end(), {foreign, own, onlyForeign});
    CarOptions options;
    // Each entry pairs a slot with the hash of a part's name. A hash that matches nothing, as for
    // slot 10, leaves the slot empty and does not stop the build.
    options.visualParts = {{11, h("SPOILER")}, {7, h("SCOOP")}, {10, h("NO_SUCH_PART")}};
    const CarAssembly car = world.build(options);
    ASSERT_NE(car.parts.slots[11], nullptr);
    EXPECT_EQ(car.parts.slots[11]->value, 2u);
    ASSERT_NE(car.parts.slots[7], nullptr);
    EXPECT_EQ(car.parts.slots[7]->name, "SCOOP");
    EXPECT_EQ(car.parts.slots[10], nullptr);
    // A part of another car lives in a folder this game does not have.
    EXPECT_TRUE(hasWarning(car, "SCOOP: Teileordner fehlt"));
}

TEST(CarAssembly, EntryTypesThatAreNoPartsChangeNoSlot) {
    CarWorld world;
    world.parts.push_back(carPart("CAR_SIXTEEN", "CAR", 16, false, true));
    world.parts.push_back(carPart("CAR_CARRIER", "CAR", 19, false, true));
    CarOptions options;
    // Types 16 and 19 have matching parts in the database, so their slots stay empty because of
    // the type and not because the search failed. Types 35 and 117 have no expectation of their
    // own; they show that build accepts such entries without throwing.
    options.visualParts = {{16, h("CAR_SIXTEEN")}, {19, h("CAR_CARRIER")}, {35, h("CAR_BODY")}, {117, h("CAR_BODY")}};
    const CarAssembly car = world.build(options);
    EXPECT_EQ(car.parts.slots[16], nullptr);
    EXPECT_EQ(car.parts.slots[19], nullptr);
}

TEST(CarAssembly, PaintTintAndNeonEntriesReplaceOrClear) {
    CarWorld world;
    world.parts.push_back(test::paintPart("RED", 200, 10, 10, 50, "METALLIC"));
    gamegen::CarPartEntry tint = carPart("TINT", "", 115, true);
    // The attribute names the material that takes the place of WINDSHIELD in materialRemap.
    tint.attributes = {{kMaterialAttribute, h("DARK_GLASS")}};
    world.parts.push_back(tint);
    world.parts.push_back(carPart("NEON", "", 116, true));
    CarOptions options;
    options.visualParts = {{30, h("RED")}, {115, h("TINT")}, {116, h("NEON")}};
    const CarAssembly car = world.build(options);
    ASSERT_NE(car.parts.paint, nullptr);
    EXPECT_EQ(car.parts.paint->name, "RED");
    ASSERT_NE(car.parts.windowTint, nullptr);
    EXPECT_EQ(car.materialRemap.at(h("WINDSHIELD")), h("DARK_GLASS"));
    EXPECT_NE(car.parts.neon, nullptr);

    // The earlier tint and neon entries are still in the list. Entries are applied in order, so a
    // later one that finds nothing clears what an earlier one of the same type had set.
    options.visualParts.push_back({115, 12345});
    options.visualParts.push_back({116, 12345});
    const CarAssembly cleared = world.build(options);
    EXPECT_EQ(cleared.parts.windowTint, nullptr);
    EXPECT_EQ(cleared.parts.neon, nullptr);
    // Without a tint the material maps to itself instead of being missing from the map; at() would
    // throw if the key were absent.
    EXPECT_EQ(cleared.materialRemap.at(h("WINDSHIELD")), h("WINDSHIELD"));
}

TEST(CarAssembly, PaintEntryThatFindsNothingFallsBackToTheDefaultPaint) {
    CarWorld world;
    // RED has a material of its own so that the remap of CARSKIN reveals which paint was used:
    // RED_MATERIAL for RED, METALLIC for the default.
    world.parts.push_back(test::paintPart("RED", 200, 10, 10, 50, "RED_MATERIAL"));
    CarOptions options;
    options.paint = "RED";
    // The unknown type 30 entry overrides options.paint even though RED exists. The fallback is
    // kDefaultCarPaint, not the paint named in the options, and the skin's name follows the paint
    // finally chosen.
    options.visualParts = {{30, 0xDEADBEEF}};
    const CarAssembly car = world.build(options);
    ASSERT_NE(car.parts.paint, nullptr);
    EXPECT_EQ(car.parts.paint->name, kDefaultCarPaint);
    EXPECT_EQ(car.materialRemap.at(h("CARSKIN")), h("METALLIC"));
    ASSERT_TRUE(car.skin.has_value());
    EXPECT_EQ(car.skin->name, std::string("CAR_SKIN1_") + kDefaultCarPaint);
}

// Which body slots a car places, by wide body and detail level.
struct PlacementCase {
    // When set, slot 6 is filled through a visual part; otherwise it stays empty.
    bool wide;
    int lod;
    // The order counts, because the test compares this list with the instances in the order the
    // build appended them.
    std::vector<int> placed;
};

class BodyPlacement : public ::testing::TestWithParam<PlacementCase> {};

// Nearly every slot is filled, so a slot missing from the result was left out by the placement
// rules and not for want of a part. Slot 0 comes from the world itself, and 6, 16, 17 and 18 are
// skipped in the loop.
TEST_P(BodyPlacement, FollowsTheWideBodyAndDetailRules) {
    CarWorld world;
    for (int slot = 1; slot <= 29; ++slot)
        if (slot != 6 && slot != 17 && slot != 18 && slot != 16)
            world.addCarPart("CAR_SLOT" + std::to_string(slot), static_cast<std::uint8_t>(slot));
    if (GetParam().wide) {
        // The set fifth argument keeps this from being a stock part, so it reaches slot 6 only
        // through the visualParts entry further down.
        world.parts.push_back(carPart("CAR_WIDE", "CAR", 6, false, true));
        world.geometry["CAR"].push_back(triangleModel("CAR_WIDE_A", {1}));
        world.geometry["CAR"].push_back(triangleModel("CAR_WIDE_B", {1}));
    }
    // Levels 1..3 fall back to the level-1 model name.
    for (int slot = 0; slot <= 29; ++slot) world.geometry["CAR"].push_back(triangleModel("CAR_SLOT" + std::to_string(slot) + "_B", {1}));
    // These three parts do not follow the CAR_SLOT naming, so the loop above gives them no level 1
    // model. Without CAR_BODY_B, slot 0 would drop out of the cases with a level above 0.
    world.geometry["CAR"].push_back(triangleModel("CAR_BODY_B", {1}));
    world.geometry["CAR"].push_back(triangleModel("CAR_WHEEL_B", {1}));
    world.geometry["PLATES"].push_back(triangleModel("PLATES_STOCK_B", {1}));
    CarOptions options;
    options.lod = GetParam().lod;
    if (GetParam().wide) options.visualParts = {{6, h("CAR_WIDE")}};
    const CarAssembly car = world.build(options);
    std::vector<int> placed;
    // Exhaust tips, wheels and plates are placed at markers or axles and may occur several times
    // or not at all, so they are left out of the comparison.
    for (const PartInstance& instance : car.instances)
        if (instance.partType != 17 && instance.partType != 18 && instance.partType != 15) placed.push_back(instance.partType);
    EXPECT_EQ(placed, GetParam().placed);
}

// Without a wide body, slots 26 to 29 are left out. With one, slots 1, 2, 5, 10 and 22 to 25
// disappear, and 6 and 26 to 29 appear. Independently of that, slots 3 and 4 are placed at levels
// 0 and 1 but not at 2 and 3. Slot 16 is in no list.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyPlacement,
    ::testing::Values(
        PlacementCase{false, 0, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25}},
        PlacementCase{false, 1, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25}},
        PlacementCase{false, 2, {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25}},
        PlacementCase{false, 3, {0, 1, 2, 5, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23, 24, 25}},
        PlacementCase{true, 0, {0, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 19, 20, 21, 26, 27, 28, 29}},
        PlacementCase{true, 3, {0, 6, 7, 8, 9, 11, 12, 13, 14, 19, 20, 21, 26, 27, 28, 29}}));

TEST(CarAssembly, ModelFallsBackToLevelOneAndWarnsWhenBothAreMissing) {
    CarWorld world;
    world.addCarPart("CAR_SPOILER", 11);  // only _A exists
    gamegen::CarPartEntry noLevelZero = carPart("CAR_SCOOP", "CAR", 7);
    noLevelZero.models[0] = 0;  // level 0 takes level 1's name
    world.parts.push_back(noLevelZero);
    world.geometry["CAR"].push_back(triangleModel("CAR_SCOOP_B", {1}));
    // Body, wheel and plates need a level 1 model too, or the level 2 build below would warn about
    // them as well and the comparison of the whole list would fail.
    world.geometry["CAR"].push_back(triangleModel("CAR_BODY_B", {1}));
    world.geometry["CAR"].push_back(triangleModel("CAR_WHEEL_B", {1}));
    world.geometry["PLATES"].push_back(triangleModel("PLATES_STOCK_B", {1}));

    const CarAssembly fine = world.build();
    ASSERT_EQ(instancesOf(fine, 7).size(), 1u);
    EXPECT_EQ(test::modelOf(fine, *instancesOf(fine, 7)[0]).name, "CAR_SCOOP_B");
    EXPECT_EQ(instancesOf(fine, 11).size(), 1u);

    CarOptions coarse;
    coarse.lod = 2;  // CAR_SPOILER_C is missing and so is CAR_SPOILER_B
    const CarAssembly car = world.build(coarse);
    EXPECT_TRUE(instancesOf(car, 11).empty());
    // The warning gives the part and its slot once, not each model name that was tried. Since it
    // is the only one, body, wheels, plates and scoop all fell back to level 1 silently.
    EXPECT_EQ(car.warnings, std::vector<std::string>{"CAR_SPOILER (Slot 11)"});
    EXPECT_EQ(test::modelOf(car, *instancesOf(car, 0)[0]).name, "CAR_BODY_B");
}

TEST(CarAssembly, ModelsWithoutDrawable36ByteVerticesAreWarnedAboutAndLeftOut) {
    CarWorld world;
    world.parts.push_back(carPart("CAR_SKIRT", "CAR", 10));
    // The last argument makes the vertices 24 bytes wide, so this model has a triangle but not in
    // the format that can be drawn.
    world.geometry["CAR"].push_back(triangleModel("CAR_SKIRT_A", {1}, {}, {}, 24));
    // This model fails for another reason, having nothing to draw, yet it is reported with the
    // same text as a wrong vertex size.
    gamegen::ModelSpec empty = triangleModel("CAR_HOOD_A", {});
    world.parts.push_back(carPart("CAR_HOOD", "CAR", 8));
    world.geometry["CAR"].push_back(empty);
    const CarAssembly car = world.build();
    EXPECT_TRUE(instancesOf(car, 10).empty());
    EXPECT_TRUE(instancesOf(car, 8).empty());
    EXPECT_TRUE(hasWarning(car, "CAR_SKIRT_A: Vertexformat nicht 36 Byte"));
    EXPECT_TRUE(hasWarning(car, "CAR_HOOD_A: Vertexformat nicht 36 Byte"));
}

TEST(CarAssembly, SharedFolderIsLoadedOnFirstUseAndAMissingOneIsAWarning) {
    CarWorld world;
    // Plates are a stock part, so the default build asks for this folder. The failed load leaves
    // no entry in libraries, where only the car's own remains.
    world.geometry.erase("PLATES");
    const CarAssembly car = world.build();
    EXPECT_EQ(car.warnings, std::vector<std::string>{"PLATES_STOCK: Teileordner fehlt"});
    EXPECT_EQ(car.libraries.size(), 1u);
}

TEST(CarAssembly, WarningsAreCollectedOnce) {
    CarWorld world;
    world.parts.push_back(carPart("SCOOP", "OTHER", 7, false, true));
    world.parts.push_back(carPart("SCOOP", "OTHER", 11, false, true));
    CarOptions options;
    // Both slots take a part from the same missing folder and would produce identical texts, which
    // are stored once. The slots stay filled, so a part in a slot does not guarantee an instance.
    options.visualParts = {{7, h("SCOOP")}, {11, h("SCOOP")}};
    const CarAssembly car = world.build(options);
    EXPECT_NE(car.parts.slots[7], nullptr);
    EXPECT_NE(car.parts.slots[11], nullptr);
    EXPECT_EQ(car.warnings, std::vector<std::string>{"SCOOP: Teileordner fehlt"});
}

// Builds the expected transform from the tyre width and the sign of the wheel's sideways offset.
// Width is scaled relative to 0.184, and the wheel is moved by half its width. On the positive
// side x and y are both negated, which is a half turn about z and not a mirroring. For a width of
// 0.205 the y scale is about 1.114 and the shift -0.1025, or -1.114 and +0.1025 on the positive
// side.
Mat4 expectedWheel(float w, float side) {
    Mat4 t;
    t.at(1, 1) = w / 0.184f;
    t.at(3, 1) = -w / 2;
    if (side > 0) {
        t.at(0, 0) = -1;
        t.at(1, 1) = -t.at(1, 1);
        t.at(3, 1) = w / 2;
    }
    return t;
}

// Allows a small tolerance because the scale comes from a division, and names the element that
// differs.
void expectMatrix(const Mat4& actual, const Mat4& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
}

TEST(CarAssembly, WheelsAreScaledAcrossTurnedForTheLeftSideAndAnchoredAtTheTyresMiddle) {
    CarWorld world;
    world.types[0].params.wheels[1].tyreWidth = 0;  // taken as 0.184 m: not scaled
    const CarAssembly car = world.build();
    const std::vector<const PartInstance*> wheels = instancesOf(car, 17);
    ASSERT_EQ(wheels.size(), 4u);
    // Wheel 1 has 0.184 here because its width was set to zero above; the world's own value is
    // 0.215, as the wide body test shows.
    const float widths[4] = {0.205f, 0.184f, 0.225f, 0.235f};
    // The sign decides the side: wheels 0 and 2 are turned, 1 and 3 are not.
    const float offsets[4] = {0.75f, -0.749f, 0.752f, -0.747f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const float side = offsets[k] >= 0 ? 1.0f : -1.0f;
        EXPECT_EQ(wheels[static_cast<std::size_t>(k)]->wheel, k);
        expectMatrix(wheels[static_cast<std::size_t>(k)]->transform, expectedWheel(widths[k], side));
        const WheelAnchor& a = car.wheelAnchors[static_cast<std::size_t>(k)];
        EXPECT_FLOAT_EQ(a.x, k < 2 ? 1.3f : -1.2f);
        EXPECT_EQ(a.zero, 0.0f);
        EXPECT_FLOAT_EQ(a.z, 0.30f + 0.001f * static_cast<float>(k));
        // The anchor lies half a tyre width inside the offset, opposite to the shift in the
        // wheel's transform. For wheel 0 that is 0.75 - 0.1025 = 0.6475, and adding the
        // transform's 0.1025 gives 0.75 again.
        EXPECT_NEAR(a.y, offsets[k] - side * widths[k] / 2, 1e-6f);
    }
    // A check with plain numbers that does not depend on expectedWheel: a scale of 1 and a shift
    // of -0.184 / 2.
    Mat4 unscaled;
    unscaled.at(3, 1) = -0.092f;
    expectMatrix(wheels[1]->transform, unscaled);
    // The rest transform carries the wheel's anchor in its last row, for wheel 2 a y of 0.752 -
    // 0.1125 = 0.6395.
    const Mat4 rest = car.wheelRestTransform(2);
    EXPECT_FLOAT_EQ(rest.at(3, 0), -1.2f);
    EXPECT_NEAR(rest.at(3, 1), 0.752f - 0.225f / 2, 1e-6f);
}

TEST(CarAssembly, WideBodyUsesTheWideOffsets) {
    CarWorld world;
    world.parts.push_back(carPart("CAR_WIDE", "CAR", 6, false, true));
    world.geometry["CAR"].push_back(triangleModel("CAR_WIDE_A", {1}));
    CarOptions options;
    options.visualParts = {{6, h("CAR_WIDE")}};
    const CarAssembly car = world.build(options);
    // The offsets are now 0.80 and -0.801 instead of 0.75 and -0.749, while the tyre widths stay
    // the same. The anchors become 0.6975 and -0.6935.
    EXPECT_NEAR(car.wheelAnchors[0].y, 0.80f - 0.205f / 2, 1e-6f);
    EXPECT_NEAR(car.wheelAnchors[1].y, -0.801f + 0.215f / 2, 1e-6f);
}

TEST(CarAssembly, NoWheelPartIsAWarning) {
    CarWorld world;
    // Relies on the wheel being the second part in the world's list; changing that order in the
    // fixture would remove another part here.
    world.parts.erase(world.parts.begin() + 1);
    const CarAssembly car = world.build();
    EXPECT_EQ(car.warnings, std::vector<std::string>{"kein Rad-Teil (Slot 17)"});
}

TEST(CarAssembly, ExhaustTipsAndPlatesStandAtTheBodysMarkers) {
    CarWorld world;
    // Replaces all markers of the body model. The part in slot 15 is placed once for each exhaust
    // marker, in marker order, and NOT_A_PIPE gets nothing.
    world.geometry["CAR"][0].markers = {
        test::uprightMarker("EXHAUST_LEFT", -2.0f, 0.4f, 0.25f), test::uprightMarker("NOT_A_PIPE", 1, 1, 1),
        test::uprightMarker("CENTRE_EXHAUST", -2.0f, 0, 0.2f), test::uprightMarker("LICENSE_PLATE_REAR", -2.1f, 0, 0.45f)};
    world.addCarPart("CAR_PIPE", 15);
    const CarAssembly car = world.build();
    const std::vector<const PartInstance*> pipes = instancesOf(car, 15);
    ASSERT_EQ(pipes.size(), 2u);
    // An upright marker comes out as a pure translation, so only the last row is filled in.
    Mat4 first;
    first.at(3, 0) = -2.0f;
    first.at(3, 1) = 0.4f;
    first.at(3, 2) = 0.25f;
    expectMatrix(pipes[0]->transform, first);
    EXPECT_FLOAT_EQ(pipes[1]->transform.at(3, 2), 0.2f);
    // Instances that are not wheels carry -1, because 0 is already a valid wheel index.
    EXPECT_EQ(pipes[0]->wheel, -1);
    ASSERT_EQ(instancesOf(car, 18).size(), 1u);
    EXPECT_FLOAT_EQ(instancesOf(car, 18)[0]->transform.at(3, 2), 0.45f);
    EXPECT_TRUE(car.warnings.empty());
}

TEST(CarAssembly, MarkerAxesAreSwappedAndNegated) {
    CarWorld world;
    gamegen::MarkerSpec marker;
    marker.nameHash = h("EXHAUST");
    // Different numbers in the axes and the position make any misplaced or wrongly signed element
    // visible.
    marker.matrix = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    world.geometry["CAR"][0].markers = {marker};
    world.addCarPart("CAR_PIPE", 15);
    const CarAssembly car = world.build();
    ASSERT_EQ(instancesOf(car, 15).size(), 1u);
    const Mat4& t = instancesOf(car, 15)[0]->transform;
    // The first row is the marker's second row negated and the second its first row negated; the
    // third row and the position are kept. A marker therefore has to start with the rows (0, -1,
    // 0) and (-1, 0, 0) to give an unrotated part.
    const float expected[16] = {-4, -5, -6, 0, -1, -2, -3, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(t.m[i], expected[i]) << i;
}

TEST(CarAssembly, FilledSlotWithoutMarkerWarnsAndAnEmptyOneDoesNot) {
    CarWorld world;
    world.geometry["CAR"][0].markers.clear();
    world.addCarPart("CAR_PIPE", 15);
    const CarAssembly car = world.build();
    // Both parts are in their slots but have nowhere to stand. Slot 15 is handled before slot 18,
    // which fixes the order of the texts.
    EXPECT_EQ(car.warnings, (std::vector<std::string>{"CAR_PIPE: kein passender Marker am Auto",
                                                      "PLATES_STOCK: kein passender Marker am Auto"}));
    const CarAssembly traffic = world.build({}, "TRAF");
    EXPECT_TRUE(traffic.warnings.empty());
}

TEST(CarAssembly, MarkersComeFromTheLevelZeroModelAtEveryDetailLevel) {
    CarWorld world;
    // The body drawn at level 3 has no markers, yet the plates are still placed, so their position
    // has to come from CAR_BODY_A. Wheel and plates have no level 3 model and fall back to level
    // 1.
    world.geometry["CAR"].push_back(triangleModel("CAR_BODY_D", {1}));  // without markers
    world.geometry["CAR"].push_back(triangleModel("CAR_WHEEL_B", {1}));
    world.geometry["PLATES"].push_back(triangleModel("PLATES_STOCK_B", {1}));
    CarOptions options;
    options.lod = 3;
    const CarAssembly car = world.build(options);
    EXPECT_EQ(test::modelOf(car, *instancesOf(car, 0)[0]).name, "CAR_BODY_D");
    EXPECT_EQ(instancesOf(car, 18).size(), 1u);
}

TEST(CarAssembly, NeonNeedsAnUpgradePartAndTheCarsNeonModel) {
    CarWorld world;
    gamegen::CarPartEntry neon = carPart("NEON_BLUE", "", 116, true);
    // Only the low byte of an attribute becomes a colour value: 0x114 is 276 and is stored as
    // 0x14, that is 20.
    neon.attributes = {{h("RED"), 0x114}, {h("GREEN"), 60}, {h("BLUE"), 255}, {h("ALPHA"), 200},
                       {h("RED2"), 1},    {h("GREEN2"), 2}, {h("BLUE2"), 3},   {h("ALPHA2"), 4}};
    world.parts.push_back(neon);
    world.parts.push_back(carPart("NEON_PLAIN", "", 116));
    CarOptions options;
    options.visualParts = {{116, h("NEON_BLUE")}};
    // The colours are read even when the model is missing, so only the optional model tells
    // whether there is neon to draw.
    const CarAssembly missing = world.build(options);
    EXPECT_EQ(missing.warnings, std::vector<std::string>{"CAR_NEON fehlt"});
    EXPECT_FALSE(missing.neonModel.has_value());
    EXPECT_EQ(missing.neonColour, (NeonColour{0x14, 60, 255, 200}));
    EXPECT_EQ(missing.neonColour2, (NeonColour{1, 2, 3, 4}));

    world.geometry["CAR"].push_back(triangleModel("CAR_NEON", {h("GLOW")}));
    const CarAssembly lit = world.build(options);
    EXPECT_TRUE(lit.warnings.empty());
    ASSERT_TRUE(lit.neonModel.has_value());
    EXPECT_EQ(*lit.neonModel, h("CAR_NEON"));
    ASSERT_TRUE(lit.neonModelIndex.has_value());
    // The neon model is listed with the other models and reached by its index.
    EXPECT_EQ(lit.models[*lit.neonModelIndex]->name, "CAR_NEON");

    // CAR_NEON is still in the geometry from the step before, so the missing upgrade flag alone
    // keeps the model unset.
    options.visualParts = {{116, h("NEON_PLAIN")}};
    const CarAssembly plain = world.build(options);
    EXPECT_FALSE(plain.neonModel.has_value());
    EXPECT_EQ(plain.neonColour, (NeonColour{0, 0, 0, 0}));
}

TEST(CarAssembly, FallbackLogsAndBuildsTheStockCar) {
    CarWorld world;
    const CarCatalog catalog = world.catalog();
    CarOptions options;
    options.paint = "PINK";
    options.rim = "";
    test::LogCapture log;
    const CarAssembly car = buildCarWithFallback(catalog, "CAR", options);
    // The log line names the paint and rim that were asked for and includes the text of the first
    // failure.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Rennen: CAR mit Lack 'PINK', Felge '' geht nicht (Lack 'PINK' nicht "
                                                    "in der Teile-Datenbank), nehme Serie"});
    // The result holds the options it was really built with, not the ones passed in.
    EXPECT_EQ(car.options.paint, kDefaultCarPaint);
    // A car that fails with default options too fails.
    EXPECT_THROW(buildCarWithFallback(catalog, "NOPE", options), std::runtime_error);
}

TEST(CarAssembly, WarningsAreLoggedWithTheCarsName) {
    CarWorld world;
    world.geometry.erase("PLATES");
    const CarAssembly car = world.build();
    // Capturing starts after the build, so only the lines from logCarWarnings are compared.
    test::LogCapture log;
    logCarWarnings(car);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Auto CAR: PLATES_STOCK: Teileordner fehlt"});
}

}  // namespace
}  // namespace velk
