/*
 * Covers the choice of what a world draws, from single rules up to whole passes. The first tests
 * call free functions for polygons, projected size, detail level, texture scrolling, animation and
 * frustum planes with hand-made values. The later ones write a WorldFolder, load it as a
 * TrackWorld and ask for visible sections, draw items or a scenery height. In those, all blocks
 * and extra chunks must be in place before the folder is written, and the view's position decides
 * the current area and its section list.
 */
#include "engine/world/world_selection.h"

#include "engine/world/track_world.h"
#include "world/world_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

using test::RecordingAssets;
using test::WorldFolder;

TEST(PolygonContains, EvenOddRule) {
    const std::vector<std::pair<float, float>> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The corner at (5, 2) cuts a notch into the top. A horizontal line from (5, 6) to the right
    // crosses the outline at x = 7.5 and x = 10, an even count, so the point is outside; (5, 1)
    // lies below the notch and (1, 5) in its left arm.
    const std::vector<std::pair<float, float>> concave{{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}};
    struct Case {
        const std::vector<std::pair<float, float>>* polygon;
        float x, y;
        bool inside;
    } cases[] = {{&square, 5, 5, true},   {&square, -1, 5, false}, {&square, 11, 5, false},
                 {&square, 5, 10.5f, false}, {&concave, 5, 1, true}, {&concave, 5, 6, false},
                 {&concave, 1, 5, true}};
    for (const Case& c : cases) EXPECT_EQ(polygonContains(*c.polygon, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(polygonContains({}, 0, 0));
}

TEST(ProjectedSize, BehindInsideAndFar) {
    // The numbers below fit a sphere whose radius is enlarged by 4: radius 5 counts as 9, so a
    // centre 8 behind still encloses the camera and yields the full scale. For radius 6 at
    // distance 100 the size is 10 * 1000 / (100 - 10), cut to 111.
    const Vec3 camera{0, 0, 0}, ahead{1, 0, 0};
    EXPECT_EQ(projectedSize(camera, ahead, {-20, 0, 0}, 5, 1000), 0);    // behind by more than 9
    EXPECT_EQ(projectedSize(camera, ahead, {-8, 0, 0}, 5, 1000), 1000);  // the sphere holds the camera
    EXPECT_EQ(projectedSize(camera, ahead, {3, 0, 0}, 1, 500.9f), 500);
    EXPECT_EQ(projectedSize(camera, ahead, {100, 0, 0}, 6, 1000), 111);  // 10 * 1000 / 90
    // 2147483520 is the largest float below 2^31. Capping there keeps the conversion to int
    // defined for huge sizes.
    EXPECT_EQ(projectedSize(camera, ahead, {100, 0, 0}, 1e30f, 1e30f), 2147483520);
    EXPECT_EQ(projectedSize(camera, ahead, {100, 0, 0}, -1e30f, 1e30f), 0);
}

TEST(ChooseLod, ThresholdsAndPresentLevels) {
    const std::array<std::int16_t, 6> thresholds{40, 20, 8, 2, 10, 30};
    // Only levels 0, 2 and 4 exist. With flags 0x1A, size 30 misses the 40 of level 0, passes over
    // the absent level 1 and lands on level 2. Size 5 would satisfy only the absent level 3, so
    // nothing is drawn. A size equal to the threshold is enough, as 40 shows.
    const std::array<bool, 6> present{true, false, true, false, true, false};
    struct Case {
        std::uint32_t flags;
        int size, level;
    } cases[] = {{0x1A, 30, 2}, {0x1A, 5, -1}, {0x1A, 40, 0}, {0x1A, 1, -1}, {0x858, 10, 4},
                 {0x858, 9, -1}, {0x1000, 50, -1}, {0x858, 100, 4}};
    // With 0x858 only level 4 is chosen: size 100 would satisfy level 0 as well, yet still gives
    // 4, and size 9 misses the threshold of 10.
    for (const Case& c : cases) EXPECT_EQ(chooseLod(c.flags, thresholds, present, c.size), c.level) << c.size;
}

TEST(ScrollOffset, KindsOverTime) {
    TextureScroll smooth;
    smooth.kind = 1;
    // A speed of 16384 moves half a texture a second, as 32768 stands for one whole texture. The
    // offset wraps at 1, so it is back at 0 after two seconds.
    smooth.uSpeed = 16384;
    const double times[] = {1, 2, 3};
    const float expected[] = {0.5f, 0.0f, 0.5f};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(scrollOffset(smooth, times[i]).first, expected[i]);

    TextureScroll fixed;
    fixed.kind = 3;
    fixed.uOffset = 16384;
    fixed.vOffset = -16384;
    // Kind 3 ignores time, and its stored offsets come out with the opposite sign.
    for (double t : {0.0, 7.5}) EXPECT_EQ(scrollOffset(fixed, t), (std::pair{-0.5f, 0.5f}));

    TextureScroll stepped = smooth;
    stepped.kind = 2;
    stepped.stepTime = 256;  // whole seconds
    // Time is cut to whole steps first: 1.7 s counts as 1 s and gives 0.5, while 0.9 s counts as
    // 0.
    EXPECT_FLOAT_EQ(scrollOffset(stepped, 1.7).first, 0.5f);
    EXPECT_FLOAT_EQ(scrollOffset(stepped, 0.9).first, 0.0f);
    // A step time of zero or less cannot divide the time, so the texture stays still.
    for (std::int16_t bad : {0, -5}) {
        stepped.stepTime = bad;
        EXPECT_EQ(scrollOffset(stepped, 3.3), (std::pair{0.0f, 0.0f}));
    }
    EXPECT_EQ(scrollOffset(TextureScroll{}, 3.3), (std::pair{0.0f, 0.0f}));
}

TEST(AnimationSubstitutions, RotateFramesByTheCurrentOne) {
    TextureAnimation a;
    a.frameRate = 2;
    a.frames = {10, 11, 12};
    TextureAnimation empty;
    // The old entry 99 must be gone afterwards, since the map is rebuilt on each call. The
    // animation without frames adds nothing and must not cause a modulo by zero.
    std::unordered_map<std::uint32_t, std::uint32_t> map{{99, 98}};
    animationSubstitutions({a, empty}, 1.2, map);  // frame trunc(2.4) mod 3 = 2
    EXPECT_EQ(map, (std::unordered_map<std::uint32_t, std::uint32_t>{{10, 12}, {11, 10}, {12, 11}}));
}

// A camera at the origin looking along +x with z up, 90 degrees wide.
Mat4 lookAlongX() {
    Mat4 view;  // world x -> view z, world y -> view -x, world z -> view y
    view.m = {0, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    Mat4 projection;
    const float zn = 1, zf = 1000;
    // The two leading ones make the side planes run at 45 degrees, so a point is in view sideways
    // while |y| <= x. Depth goes from 0 at zn to 1 at zf after the divide by w.
    projection.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0};
    return view * projection;
}

TEST(Frustum, BoxesInsideAndOutside) {
    const Frustum f = frustumFromMatrix(lookAlongX());
    EXPECT_FALSE(boxOutside(f, {10, -1, -1}, {12, 1, 1}));
    EXPECT_TRUE(boxOutside(f, {-12, -1, -1}, {-10, 1, 1}));   // behind
    EXPECT_TRUE(boxOutside(f, {10, 30, -1}, {12, 32, 1}));    // far to the left
    // At x from 10 to 12 the left plane lies at y = x, so a box with y from 9 to 11 is partly
    // visible. Only boxes wholly beyond one plane are rejected.
    EXPECT_FALSE(boxOutside(f, {10, 9, -1}, {12, 11, 1}));    // straddles the left plane
    EXPECT_TRUE(boxOutside(f, {2000, -1, -1}, {2001, 1, 1})); // beyond the far plane
}

// Sections 101..104 in areas: 101 sees 102 and a hidden 103; 102's list has
// no polygon.
class SectionSelection : public ::testing::Test {
protected:
    void SetUp() override {
        folder.extra = [](gamegen::ChunkWriter& w) {
            gamegen::writeBoundaries(w, {{101, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
                                         {104, {{100, 0}, {200, 0}, {200, 100}, {100, 100}}}});
            // Bit 0x8000 marks the hidden entry 103, and 999 names a section that no block
            // supplies. Neither may appear among the visible sections.
            gamegen::writeVisibilityLists(w, {{101, {101, 102, 0x8000 | 103, 999}}, {102, {102}}, {104, {104, 101}}});
        };
        for (std::int16_t n : {101, 102, 103, 104, 115, 2600})
            folder.addBlock(2, n, {{}, {}, {}, {test::sectionWith(n, "M", {50, 50, 0})}});
        // The model sits in the shared stream while the sections using it are in the track's own,
        // so placements have to find it across blocks.
        folder.addBlock(1, 1, {{}, {}, {test::triangleModel("M")}, {}});
        // Comes last because write() calls extra and stores the blocks added above.
        world = std::make_unique<TrackWorld>(assets, folder.write(), 7);
    }
    // Moves the view and selects anew. currentSection() and currentArea() are checked after this
    // call because they describe the latest selection.
    const std::vector<std::int16_t>& at(float x, float y) {
        view.position = {x, y, 2};
        return world->visibleSections(view);
    }

    WorldFolder folder;
    // Declared ahead of world and therefore destroyed after it; the world is given this object by
    // reference.
    RecordingAssets assets;
    std::unique_ptr<TrackWorld> world;
    WorldView view;
};

TEST_F(SectionSelection, AreasListsAndFallback) {
    EXPECT_EQ(world->areas().size(), 2u);
    // Section 2600 is in no list, yet it is selected along with each area's own and comes first.
    EXPECT_EQ(at(50, 50), (std::vector<std::int16_t>{2600, 101, 102}));
    EXPECT_EQ(world->currentSection(), 101);
    EXPECT_EQ(at(150, 50), (std::vector<std::int16_t>{2600, 104, 101}));
    // An index into areas(), not a section number: 104 has the second boundary.
    EXPECT_EQ(world->currentArea(), 1);
    // Outside every area: the loaded sections whose number modulo 100 is below 10.
    EXPECT_EQ(at(500, 50), (std::vector<std::int16_t>{101, 102, 103, 104, 2600}));
    EXPECT_EQ(world->currentSection(), -1);
}

TEST_F(SectionSelection, DrawItemsFollowPassFlagsLodFrustumAndDistance) {
    view.position = {0, 50, 2};
    view.direction = {1, 0, 0};
    Frustum everything;  // no planes reject anything: all zero with d = 1
    // Each point gives 0 * x + 0 * y + 0 * z + 1 = 1, which is on the inner side of each plane.
    for (Plane& p : everything.planes) p = {0, 0, 0, 1};
    std::vector<DrawItem> items;
    world->collectDrawItems(view, {101, 102}, 0x1A, false, everything, nullptr, 1000, items);
    ASSERT_EQ(items.size(), 2u);
    // Items point at the transform inside the world's own placement, so addresses are compared,
    // not values.
    EXPECT_EQ(items[0].transform, &world->sections().at(101).placements[0].transform);
    EXPECT_FALSE(items[0].headlight);

    items.clear();
    // The true argument selects the mirrored transform, and the second frustum, which holds the
    // box, sets the headlight mark.
    world->collectDrawItems(view, {101}, 0x1A, true, everything, &everything, 1000, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].transform, &world->sections().at(101).placements[0].reflected);
    EXPECT_TRUE(items[0].headlight);

    items.clear();
    world->collectDrawItems(view, {101}, reflectionPassFlags(0x1A), true, everything, nullptr, 1000, items);
    EXPECT_TRUE(items.empty());  // neither flagged for the reflection nor with a level-4 model

    items.clear();
    view.maxDistance = 10;
    world->collectDrawItems(view, {101}, 0x1A, false, everything, nullptr, 1000, items);
    EXPECT_TRUE(items.empty());  // the box is 49 away

    items.clear();
    // Zero means no distance limit, so the empty result below is due to the frustum alone.
    view.maxDistance = 0;
    Frustum nothing = everything;
    nothing.planes[0] = {0, 0, 0, -1};
    world->collectDrawItems(view, {101}, 0x1A, false, nothing, nullptr, 1000, items);
    EXPECT_TRUE(items.empty());
}

TEST(PassFilter, PlacementFlagsAgainstPasses) {
    WorldFolder f;
    gamegen::ScenerySectionSpec s;
    s.number = 101;
    gamegen::SlotSpec slot;
    // Levels 0 and 4 both have the model, so a missing item is due to the placement's flags and
    // not to a missing level.
    slot.models = {nameHash("M"), 0, 0, 0, nameHash("M"), 0};
    slot.radius = 2;
    s.slots.push_back(slot);
    for (std::uint16_t flags : {0x00, 0x02, 0x10, 0x04, 0x08, 0x40})
        s.placements.push_back(gamegen::placeModel(0, {10, 0, 0}, 0, {-1, -1, 0}, {1, 1, 1}, flags));
    f.addBlock(2, 101, {{}, {}, {test::triangleModel("M")}, {s}});
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    Frustum everything;
    for (Plane& p : everything.planes) p = {0, 0, 0, 1};
    auto drawn = [&](std::uint32_t passFlags) {
        std::vector<DrawItem> items;
        WorldView view;
        world.collectDrawItems(view, {101}, passFlags, false, everything, nullptr, 1000, items);
        std::vector<std::uint16_t> flags;
        for (const DrawItem& item : items)
            for (const Placement& p : world.sections().at(101).placements)
                if (&p.transform == item.transform) flags.push_back(p.flags);
        return flags;
    };
    // A placement is left out when it shares a bit with the pass. 0x1A contains 0x02, 0x10 and
    // 0x08, so those three drop out; with 0x16 it is 0x04 in place of 0x08.
    EXPECT_EQ(drawn(0x12 | 0x08), (std::vector<std::uint16_t>{0x00, 0x04, 0x40}));
    EXPECT_EQ(drawn(0x12 | 0x04), (std::vector<std::uint16_t>{0x00, 0x08, 0x40}));
    EXPECT_EQ(drawn(reflectionPassFlags(0x12 | 0x08)), (std::vector<std::uint16_t>{0x40}));
}

TEST(SceneryHeight, LowestFlatIdentityBoxElseNearestPlacement) {
    WorldFolder f;
    gamegen::ScenerySectionSpec s = test::sectionWith(101, "M", {100, 100, 7});
    auto box = [](std::array<std::int16_t, 3> lo, std::array<std::int16_t, 3> hi) {
        gamegen::PlacementSpec p;
        // This flag marks the placements whose boxes can serve as ground.
        p.flags = 0x0200;
        p.boxMin = lo;
        p.boxMax = hi;
        return p;
    };
    // Both boxes cover (5, 5). The height is a box's top, and the lower of 4 and 2 wins.
    s.placements.push_back(box({0, 0, 0}, {10, 10, 4}));
    s.placements.push_back(box({0, 0, 0}, {10, 10, 2}));
    s.placements.push_back(box({0, 0, -10}, {10, 10, 30}));  // too high to be ground
    s.placements.push_back(gamegen::placeModel(0, {-50, 0, 3}, 0, {-1, -1, 0}, {1, 1, 1}));
    f.addBlock(2, 101, {{}, {}, {test::triangleModel("M")}, {s}});
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    EXPECT_EQ(world.sceneryHeight(5, 5), 2.0f);
    EXPECT_EQ(world.sceneryHeight(10, 10), 2.0f);  // bounds count
    // No box covers this point, so the nearest placement decides: (-50, 0, 3) is 10 away and gives
    // its z. At (90, 90) it is the one at (100, 100, 7).
    EXPECT_EQ(world.sceneryHeight(-40, 0), 3.0f);
    EXPECT_EQ(world.sceneryHeight(90, 90), 7.0f);

    WorldFolder none;
    RecordingAssets noAssets;
    // Without any placement the height falls back to 0.
    EXPECT_EQ(TrackWorld(noAssets, none.write(), 7).sceneryHeight(5, 5), 0.0f);
}

}  // namespace
}  // namespace velk
