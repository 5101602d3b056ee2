// The demo game's city loads as a whole and its selection behaves like a
// city: near things in detail, far things simpler or not at all.
#include "engine/data/file_access.h"
#include "engine/data/track_routes.h"
#include "engine/world/track_collision.h"
#include "engine/world/track_world.h"
#include "engine/world/world_selection.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_city.h"
#include "world/world_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace velk {
namespace {

// Generates the demo game and loads its world once for the whole suite. GoogleTest makes a new
// fixture object for each test, so whatever is to be shared has to be static. The tests use the
// same world and must not leave it changed in a way another test would notice.
class DemoCity : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        // The files must be on disk before TrackWorld is constructed, since it loads from this
        // folder. buildCity() runs separately just for its statistics, which the load test
        // compares with what the world reports.
        gamegen::writeDemoGame(folder_->path());
        stats_ = gamegen::buildCity(gamegen::demoCityOptions()).stats;
        assets_ = new test::RecordingAssets;
        // Capturing starts just before the world is built, so the last line caught is from the
        // load. If nothing was logged, an empty string is kept, because back() on an empty list is
        // undefined.
        test::LogCapture log;
        world_ = new TrackWorld(*assets_, folder_->path(), 1001);
        logLine_ = new std::string(log.lines().empty() ? "" : log.lines().back());
    }
    static void TearDownTestSuite() {
        // The world goes first because it was constructed with the assets and the folder's path;
        // the folder goes last.
        delete world_;
        delete assets_;
        delete logLine_;
        delete folder_;
    }

    // A camera 1.5 above the road looking along `heading`, 90 degrees wide.
    static WorldView camera(float x, float y, float z, float heading) {
        WorldView v;
        v.position = {x, y, z};
        // The heading is in radians and the view is level: 0 looks along +x. Height is the
        // caller's choice, 1.5 for a view from the road and 80 for one from above.
        v.direction = {std::cos(heading), std::sin(heading), 0};
        v.view = lookAlong(v.position, v.direction, {0, 0, 1});
        v.projection = perspective(1, 1.333f, 0.5f, 5000);
        v.viewportWidth = 640;
        return v;
    }

    static std::vector<DrawItem> draw(const WorldView& v) {
        // Selection runs in two steps: first the sections visible to this view, then the draw
        // items within those sections. The level of detail scale comes from the same view's width
        // and projection, so both steps describe one camera.
        const std::vector<std::int16_t> sections = world_->visibleSections(v);
        std::vector<DrawItem> items;
        world_->collectDrawItems(v, sections, v.passFlags, false, frustumFromMatrix(v.view * v.projection), nullptr,
                                 lodScale(v.viewportWidth, v.projection), items);
        return items;
    }

    static test::TempFolder* folder_;
    static test::RecordingAssets* assets_;
    static TrackWorld* world_;
    static std::string* logLine_;
    static gamegen::CityStats stats_;
};

test::TempFolder* DemoCity::folder_ = nullptr;
test::RecordingAssets* DemoCity::assets_ = nullptr;
TrackWorld* DemoCity::world_ = nullptr;
std::string* DemoCity::logLine_ = nullptr;
gamegen::CityStats DemoCity::stats_;

TEST_F(DemoCity, LoadsCompletelyWithItsCountsInTheLog) {
    // The zeros for open formats and missing textures are fixed text, not taken from the
    // statistics, so one model or texture that fails to load breaks the comparison.
    const std::string expected =
        "Stadt NORD (Strecke 1001, " + world_->streamPath(1) + "): " + std::to_string(stats_.blocks) + " Blöcke, " +
        std::to_string(stats_.sections) + " Sektionen, " + std::to_string(stats_.models) +
        " Modelle (0 Formate offen), " + std::to_string(stats_.placements) + " Platzierungen, " +
        std::to_string(stats_.areas) + " Grenzpolygone, 0 Texturen fehlen, Himmel ja, " +
        std::to_string(stats_.lamps) + " Lampen, 1 Texturanimationen";
    EXPECT_EQ(*logLine_, expected);
    EXPECT_GT(stats_.placements, 200u);
    EXPECT_GT(stats_.lamps, 30u);
    EXPECT_EQ(world_->optionalSections(), std::vector<std::uint16_t>{2650});
    EXPECT_TRUE(world_->sections().count(2650));
    EXPECT_FALSE(world_->sections().count(2651));
    // Every lamp hangs over the road and shows in the wet ground below it.
    for (const LampGroup& group : world_->lampGroups())
        for (const LampInstance& lamp : group.flares) {
            EXPECT_TRUE(lamp.mirrored);
            // The road lies at about height 0, so the reflection sits as far below it as the lamp
            // hangs above: a lamp at 6 is expected near -6.
            EXPECT_NEAR(lamp.mirrorHeight, -lamp.flare.position.z, 0.2f);
        }
    EXPECT_EQ(world_->textureScrolls().at(nameHash("CITY_TICKER")).kind, 1);
    EXPECT_EQ(world_->textureScrolls().at(nameHash("CITY_ARROWS")).kind, 2);
}

TEST_F(DemoCity, CircuitIsLongerThanAKilometreAndItsRouteLiesOnTheRoad) {
    const gamegen::CityLayout layout = gamegen::demoCityLayout();
    EXPECT_GT(layout.circuitLength(), 1000.0f);
    const ChunkFile bundle = loadChunkFile(joinPath(joinPath(folder_->path(), "Tracks"), "TRACKB1001.lzc"));
    const TrackCollision collision(bundle);
    const RouteNetwork routes = loadRoutes(bundle);
    // Without this an empty route would skip the loop and pass.
    ASSERT_FALSE(routes.nodes.empty());
    for (const RouteNode& node : routes.nodes) {
        // Searches downwards from height 10, so the ground is found from above the road.
        const auto ground = collision.heightBelow(node.x, node.y, 10);
        ASSERT_TRUE(ground.has_value()) << node.x << "," << node.y;
        EXPECT_NEAR(ground->height, 0.0f, 0.01f);
        EXPECT_LT(layout.streetDistance(node.x, node.y), 0.5f);
    }
    // Walls stand around the map and along the buildings.
    std::size_t walls = 0;
    // The comparison yields 0 or 1, so the sum counts the polygons with the wall flag.
    for (const CollisionPolygon& p : collision.polygons()) walls += (p.flags & kCollisionWall) != 0;
    EXPECT_GT(walls, 100u);
}

TEST_F(DemoCity, SelectionDependsOnWhereTheCameraIs) {
    const gamegen::CircuitPoint start = gamegen::circuitPointAt(gamegen::demoCityLayout(), 0);
    const WorldView onRoad = camera(start.x, start.y, 1.5f, start.heading);
    const std::vector<DrawItem> items = draw(onRoad);
    const std::size_t visible = world_->visibleSections(onRoad).size();
    // Read only after visibleSections() has run for this camera.
    EXPECT_GE(world_->currentSection(), 101);
    EXPECT_GT(visible, 3u);
    EXPECT_LT(visible, world_->sectionCount());  // far sections are not even considered
    EXPECT_FALSE(items.empty());
    EXPECT_LT(items.size(), world_->counts().placements);

    // Looking the other way draws different things.
    const std::vector<DrawItem> back = draw(camera(start.x, start.y, 1.5f, start.heading + 3.14159f));
    // Sets of transform addresses ignore drawing order and repeats, so they differ only if the two
    // views draw different transforms.
    std::set<const Mat4*> front, behind;
    for (const DrawItem& i : items) front.insert(i.transform);
    for (const DrawItem& i : back) behind.insert(i.transform);
    EXPECT_NE(front, behind);
}

TEST_F(DemoCity, FarBuildingsUseTheirSimplerModel) {
    // From high above one corner of the city, looking across it.
    const gamegen::CityLayout layout = gamegen::demoCityLayout();
    // Heading 0 from 50 units outside the smallest x puts the near and the far side of the city
    // into one view.
    const WorldView high = camera(layout.minX() - 50, 0, 80, 0);
    std::set<std::uint32_t> models;
    // A draw item's mesh is an index into the recorder's list, which gives back the model's hash.
    for (const DrawItem& item : draw(high)) models.insert(assets_->meshes[static_cast<std::size_t>(item.mesh)]);
    bool nearModel = false, farModel = false;
    for (const auto& [hash, mesh] : world_->models()) {
        if (!models.count(hash)) continue;
        for (const auto& [number, section] : world_->sections())
            for (const ScenerySlot& slot : section.slots) {
                // Slot entry 0 is the detailed model and entry 1 the simpler one, 0 if there is
                // none. A detailed model counts only if its slot has a simpler one; otherwise
                // objects that never switch would satisfy the test.
                nearModel |= slot.modelHashes[0] == hash && slot.modelHashes[1] != 0;
                farModel |= slot.modelHashes[1] == hash;
            }
    }
    EXPECT_TRUE(nearModel);
    EXPECT_TRUE(farModel);
}

}  // namespace
}  // namespace velk
