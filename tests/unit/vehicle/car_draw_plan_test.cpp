// What a pass of a car draws: the groups it leaves out, the culling that
// follows the part's handedness, the environment on the body and the neon.
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_draw_plan.h"

#include <gtest/gtest.h>

#include <set>

namespace velk {
namespace {

// Offsets go in row 3, the row that transformPoint() adds to a point at the origin. The other
// elements stay as a default Mat4 leaves them.
Mat4 translation(float x, float y, float z) {
    Mat4 t;
    t.at(3, 0) = x;
    t.at(3, 1) = y;
    t.at(3, 2) = z;
    return t;
}

Mat4 scale(float x, float y, float z) {
    Mat4 t;
    t.at(0, 0) = x;
    t.at(1, 1) = y;
    t.at(2, 2) = z;
    return t;
}

// The pass and the blended flag are separate fields. A test that wants a look to be both in the
// blended pass and drawn blended has to set both.
SurfaceLook look(const char* texture, CarDrawPass pass = CarDrawPass::opaque) {
    SurfaceLook l;
    l.textureHash = nameHash(texture);
    l.pass = pass;
    return l;
}

// A wheel of -1 marks a part that is not a wheel. From 0 up it is an index into
// CarDrawInput::wheels.
PartInstance part(std::size_t model, std::vector<SurfaceLook> looks, int wheel = -1, Mat4 transform = {}) {
    PartInstance p;
    p.model = model;
    p.wheel = wheel;
    p.transform = transform;
    p.looks = std::move(looks);
    return p;
}

// DEFAULTALPHA is in the store on purpose, so a group left out for that name cannot have been left
// out for a missing texture. NOT_IN_STORE is the name used for that other case.
const std::set<std::uint32_t> kStore = {nameHash("BODY"), nameHash("GLASS"), nameHash("RIM"), nameHash("LIGHT"),
                                        nameHash("HIDDEN"), nameHash("DEFAULTALPHA")};

// The input keeps a pointer to the instances, so the vector passed in must outlive the input and
// every planCarDraw() call made with it. Don't pass a temporary.
CarDrawInput input(const std::vector<PartInstance>& instances, CarDrawPass pass) {
    CarDrawInput in;
    in.instances = &instances;
    in.pass = pass;
    in.hasTexture = [](std::uint32_t hash) { return kStore.count(hash) != 0; };
    return in;
}

std::vector<std::uint32_t> textures(const CarPartDraw& part) {
    std::vector<std::uint32_t> out;
    for (const CarGroupDraw& g : part.groups) out.push_back(g.texture);
    return out;
}

// Six looks on one part, each with its own reason to stay or go. In order they are groups 0 BODY,
// 1 hidden, 2 DEFAULTALPHA, 3 not in the store, 4 glass and 5 light, so the opaque pass keeps 0
// and 5 and the blended pass keeps 4.
TEST(CarDrawPlan, LeavesOutHiddenDefaultAlphaMissingAndOtherPassGroups) {
    SurfaceLook hidden = look("HIDDEN");
    hidden.hidden = true;
    SurfaceLook glass = look("GLASS", CarDrawPass::blended);
    glass.blended = true;
    SurfaceLook light = look("LIGHT");
    light.alphaTested = true;
    const std::vector<PartInstance> instances = {
        part(0, {look("BODY"), hidden, look("DEFAULTALPHA"), look("NOT_IN_STORE"), glass, light})};

    const CarDrawPlan opaque = planCarDraw(input(instances, CarDrawPass::opaque));
    ASSERT_EQ(opaque.parts.size(), 1u);
    EXPECT_EQ(textures(opaque.parts[0]), (std::vector<std::uint32_t>{nameHash("BODY"), nameHash("LIGHT")}));
    EXPECT_EQ(opaque.parts[0].groups[0].group, 0u);
    // The group number is the index in the part's looks, not the position in the filtered list:
    // the light is drawn second but is still group 5.
    EXPECT_EQ(opaque.parts[0].groups[1].group, 5u);
    EXPECT_FALSE(opaque.parts[0].groups[0].alphaTested);
    EXPECT_TRUE(opaque.parts[0].groups[1].alphaTested);

    const CarDrawPlan blended = planCarDraw(input(instances, CarDrawPass::blended));
    ASSERT_EQ(blended.parts[0].groups.size(), 1u);
    EXPECT_EQ(blended.parts[0].groups[0].group, 4u);
    EXPECT_TRUE(blended.parts[0].groups[0].blended);
}

TEST(CarDrawPlan, CullingFollowsTheHandednessOfPartAndWorld) {
    // The pass stays opaque while blended is set, so the glass lands in the same plan as the body
    // and both culling rules can be checked at once.
    SurfaceLook glass = look("GLASS");
    glass.blended = true;
    // A marker whose axes are swapped and one of them negated mirrors the part.
    Mat4 swapped;
    // The x and y rows trade places, which gives a determinant of -1.
    swapped.m = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<PartInstance> instances = {part(0, {look("BODY"), glass}), part(1, {look("BODY")}, -1, swapped)};

    struct Case {
        const char* what;
        Mat4 world;
        CarCull body, mirroredPart;
    };
    // The winding follows the sign of the part's determinant times the world's. Reflected in the
    // road, the body gets 1 * -1 and flips, while the mirrored part gets -1 * -1 and is back to
    // clockwise. Scaling by 2 gives 8, which is still positive, so size does not matter.
    const Case cases[] = {
        {"upright", translation(5, 6, 0), CarCull::clockwise, CarCull::counterClockwise},
        {"reflected in the road", scale(1, 1, -1), CarCull::counterClockwise, CarCull::clockwise},
        {"scaled evenly", scale(2, 2, 2), CarCull::clockwise, CarCull::counterClockwise},
    };
    for (const Case& c : cases) {
        CarDrawInput in = input(instances, CarDrawPass::opaque);
        in.world = c.world;
        const CarDrawPlan plan = planCarDraw(in);
        ASSERT_EQ(plan.parts.size(), 2u) << c.what;
        EXPECT_EQ(plan.parts[0].groups[0].cull, c.body) << c.what;
        EXPECT_EQ(plan.parts[0].groups[1].cull, CarCull::none) << c.what << ": blended shows both sides";
        EXPECT_EQ(plan.parts[1].groups[0].cull, c.mirroredPart) << c.what;
    }
}

TEST(CarDrawPlan, WheelsTakeTheirTransformBeforeTheWorld) {
    // The three translations lie on separate axes, so each coordinate of the wheel tells whether
    // one of them was applied, and applied once: 100 from the world, 1 from the part and 0.3 from
    // the wheel.
    const std::vector<PartInstance> instances = {part(0, {look("BODY")}), part(1, {look("RIM")}, 2, translation(0, 1, 0))};
    CarDrawInput in = input(instances, CarDrawPass::opaque);
    in.world = translation(100, 0, 0);
    in.wheels[2] = translation(0, 0, 0.3f);
    const CarDrawPlan plan = planCarDraw(in);
    ASSERT_EQ(plan.parts.size(), 2u);
    const Vec3 body = transformPoint(plan.parts[0].transform, {0, 0, 0});
    const Vec3 wheel = transformPoint(plan.parts[1].transform, {0, 0, 0});
    EXPECT_FLOAT_EQ(body.x, 100);
    EXPECT_FLOAT_EQ(wheel.x, 100);
    EXPECT_FLOAT_EQ(wheel.y, 1);
    EXPECT_FLOAT_EQ(wheel.z, 0.3f);
}

TEST(CarDrawPlan, EnvironmentOnTheBodyOnlyInTheOpaquePass) {
    SurfaceLook glass = look("GLASS", CarDrawPass::blended);
    // Both parts have an opaque and a blended look, so each pass has a group to draw for either
    // part and the plan keeps two parts.
    const std::vector<PartInstance> instances = {part(0, {look("BODY"), glass}), part(1, {look("RIM"), glass}, 0)};
    for (bool environment : {false, true})
        for (CarDrawPass pass : {CarDrawPass::opaque, CarDrawPass::blended}) {
            CarDrawInput in = input(instances, pass);
            in.environment = environment;
            const CarDrawPlan plan = planCarDraw(in);
            ASSERT_EQ(plan.parts.size(), 2u);
            EXPECT_EQ(plan.parts[0].environment, environment && pass == CarDrawPass::opaque);
            EXPECT_FALSE(plan.parts[1].environment) << "wheels never reflect";
        }
}

TEST(CarDrawPlan, NeonGlowsInTheBlendedPassAtTheCar) {
    // The one look is opaque, so in the blended pass the neon has to appear without any body group
    // beside it.
    const std::vector<PartInstance> instances = {part(0, {look("BODY")})};
    for (CarDrawPass pass : {CarDrawPass::opaque, CarDrawPass::blended}) {
        CarDrawInput in = input(instances, pass);
        in.world = translation(7, 8, 9);
        in.neonModel = 3;
        const CarDrawPlan plan = planCarDraw(in);
        EXPECT_EQ(plan.neonModel.has_value(), pass == CarDrawPass::blended);
        if (plan.neonModel) {
            EXPECT_EQ(*plan.neonModel, 3u);
            EXPECT_FLOAT_EQ(transformPoint(plan.neonTransform, {0, 0, 0}).y, 8);
        }
    }
    // With no neon model set, even the pass that would draw it must leave the plan's model empty.
    CarDrawInput without = input(instances, CarDrawPass::blended);
    EXPECT_FALSE(planCarDraw(without).neonModel.has_value());
}

}  // namespace
}  // namespace velk
