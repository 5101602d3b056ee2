// The demo game's race tracks hold what the race rules read: track 1001 its
// markers both ways and zones of every kind, track 1002 routes without any
// marker, so its races take their lines and grid from the route.
#include "common/paths.h"
#include "engine/data/file_access.h"
#include "engine/race/race.h"
#include "engine/world/track_collision.h"
#include "support/temp_folder.h"
#include "tools/gamegen/city_generator.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/demo_tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace velk {
namespace {

// Builds both demo tracks on disk once, loads them back through the normal file path and runs the
// race rules on the result. The loaded tracks are shared by the tests, which only read them, while
// each test makes its own Race from a track's routes and collision. Expected lines, grid slots,
// zones and resets are compared with the race's own route. Whole races are driven without car
// physics: a pose is moved along the route at constant speed and handed to update frame by frame.
class DemoTracks : public ::testing::Test {
protected:
    struct Track {
        // Declared first, so it is destroyed last, after the collision and routes that were built
        // from it.
        std::unique_ptr<ChunkFile> bundle;
        std::unique_ptr<TrackCollision> collision;
        RouteNetwork routes;
    };

    // GoogleTest runs this once before the first test. The folder must exist before the writers
    // run, and both writers must be done before load reads the bundles from it.
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder;
        gamegen::writeDemoCity(folder_->path());
        gamegen::writeDemoTrack1002(folder_->path());
        track1001_ = load("TRACKB1001.lzc");
        track1002_ = load("TRACKB1002.lzc");
    }
    static void TearDownTestSuite() {
        delete track1001_;
        delete track1002_;
        delete folder_;
    }
    // The caller owns the returned Track; TearDownTestSuite deletes both.
    static Track* load(const char* name) {
        auto* t = new Track;
        t->bundle = std::make_unique<ChunkFile>(loadChunkFile(joinPath(joinPath(folder_->path(), "Tracks"), name)));
        t->collision = std::make_unique<TrackCollision>(*t->bundle);
        t->routes = loadRoutes(*t->bundle);
        return t;
    }

    // Route percent of `at` relative to the line at `line`, wrapped into -50..50.
    static float fromLine(const Race& race, const Vec3& at, float line) {
        // Progress runs from 0 to 1 while lines are in percent, hence the factor 100.
        float d = race.route().query(at.x, at.y).progress * 100 - line;
        // The 150 is 100 to keep fmod's argument positive plus 50 to centre the range. A slot at
        // 99 % with the line at 2 % has d = 97; 247 mod 100 is 47, less 50 gives -3, so it counts
        // as 3 % behind and not 97 % ahead.
        d = std::fmod(d + 150.0f, 100.0f) - 50.0f;
        return d;
    }

    // Static because GoogleTest creates a new fixture object for each test, and the tracks have to
    // outlive it.
    static inline test::TempFolder* folder_ = nullptr;
    static inline Track* track1001_ = nullptr;
    static inline Track* track1002_ = nullptr;
};

TEST_F(DemoTracks, Track1001LinesAndGridComeFromItsMarkersBothWays) {
    for (bool reverse : {false, true}) {
        RaceOptions options;
        options.laps = 2;
        options.reverse = reverse;
        const Race race(track1001_->routes, options, *track1001_->collision);
        EXPECT_TRUE(race.route().closed());
        // Driven in reverse, the later lines mirror: 100 - 80 = 20, 100 - 66 = 34 and 100 - 33 =
        // 67. The first line stays at 2 both ways.
        const std::vector<float> expected = reverse ? std::vector<float>{2, 20, 34, 67} : std::vector<float>{2, 33, 66, 80};
        ASSERT_EQ(race.timingLines().size(), expected.size()) << reverse;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(race.timingLines()[i], expected[i], 0.6f) << reverse;

        const auto grid = race.startingGrid(6);
        ASSERT_EQ(grid.size(), 6u);
        for (const GridSlot& slot : grid) {
            // Behind the line, so the first crossing starts lap 1.
            const float behind = fromLine(race, slot.position, race.timingLines()[0]);
            EXPECT_LT(behind, 0.0f) << reverse;
            EXPECT_GT(behind, -3.0f) << reverse;
            EXPECT_NEAR(slot.position.z, 0.0f, 0.05f);
            // Facing the way of the race.
            const Vec3 dir = race.route().query(slot.position.x, slot.position.y).direction;
            // The dot product of the slot's heading with the route's direction; above 0.99 means
            // within about 8 degrees.
            EXPECT_GT(std::cos(slot.heading) * dir.x + std::sin(slot.heading) * dir.y, 0.99f) << reverse;
        }
        EXPECT_GT(std::fabs(grid[0].position.y - grid[1].position.y), 5.0f);  // two columns
    }
}

TEST_F(DemoTracks, Track1001HasZonesOfEveryKindAndResetPointsOutsideTheirZones) {
    const std::vector<RaceZone> zones = raceZones(track1001_->routes);
    // Indexed by the enum's value, so the size here and the bound of the last loop go with kinds
    // numbered 0 to 3.
    int kinds[4] = {};
    for (const RaceZone& z : zones) {
        ++kinds[static_cast<int>(z.kind)];
        // Skips after counting: zones of every kind are tallied, but only this kind has a reset
        // point to check.
        if (z.kind != ZoneKind::ResetToPoint) continue;
        // A point inside its own zone would put the car straight back where it is reset from.
        EXPECT_FALSE(z.contains(z.resetPoint.x, z.resetPoint.y));
        EXPECT_TRUE(z.hasDirection());
        EXPECT_TRUE(track1001_->collision->heightBelow(z.resetPoint.x, z.resetPoint.y, 100).has_value());
    }
    for (int kind = 0; kind < 4; ++kind) EXPECT_GE(kinds[kind], 1) << kind;
}

TEST_F(DemoTracks, Track1001ResetZonesPutCarsBackFacingTheRace) {
    for (bool reverse : {false, true}) {
        RaceOptions options;
        options.reverse = reverse;
        Race race(track1001_->routes, options, *track1001_->collision);
        race.addParticipant("Spieler", 0);
        race.addParticipant("KI", 1);
        race.start();
        // One car in the strip beyond the bottom straight, one beyond the left-hand one.
        const std::vector<ParticipantState> states{{{0, -260, 0}, {1, 0, 0}, {}}, {{-360, 0, 0}, {0, -1, 0}, {}}};
        // One long step instead of a frame loop; both cars stand still, so their resets must come
        // from position alone.
        race.update(3.0f, states);
        std::vector<RaceEvent> resets;
        for (const RaceEvent& e : race.takeEvents())
            if (e.type == RaceEventType::Reset) resets.push_back(e);
        ASSERT_EQ(resets.size(), 2u) << reverse;
        EXPECT_EQ(resets[0].value, 2);
        EXPECT_NEAR(resets[0].position.y, -200.0f, 1.0f);  // a node of the bottom straight
        EXPECT_EQ(resets[1].value, 3);
        EXPECT_FLOAT_EQ(resets[1].position.x, -300.0f);
        // The left-hand straight is driven towards -y forwards and +y in reverse, so the heading
        // is -90 or +90 degrees.
        EXPECT_NEAR(resets[1].heading, (reverse ? 1 : -1) * std::numbers::pi_v<float> / 2, 1e-5f);
        for (const RaceEvent& e : resets) {
            const Vec3 dir = race.route().query(e.position.x, e.position.y).direction;
            EXPECT_GT(std::cos(e.heading) * dir.x + std::sin(e.heading) * dir.y, 0.9f);
        }
    }
}

TEST_F(DemoTracks, Track1001LapsStartAtTheLineAheadOfTheGrid) {
    RaceOptions options;
    options.laps = 2;
    Race race(track1001_->routes, options, *track1001_->collision);
    race.addParticipant("Spieler", 0);
    race.start();
    const Route& route = race.route();
    const GridSlot slot = race.startingGrid(1)[0];
    float d = route.query(slot.position.x, slot.position.y).distance;
    std::vector<RaceEvent> events;
    constexpr float kSpeed = 40;
    // The frame limit, 120 s of race, ends the loop even if the race never does; the assertion
    // after it tells the two apart.
    for (int frame = 0; frame < 60 * 120 && race.state() != RaceState::Over; ++frame) {
        // The car holds its grid slot until the race is running. From then on d is not wrapped, so
        // poseAt is asked for distances beyond the circuit's length.
        if (race.state() == RaceState::Running) d += kSpeed / 60;
        const RoutePose pose = route.poseAt(d);
        race.update(1.0f / 60, std::vector<ParticipantState>{{pose.position, pose.direction, pose.direction * kSpeed}});
        for (const RaceEvent& e : race.takeEvents()) events.push_back(e);
    }
    ASSERT_EQ(race.state(), RaceState::Over);
    std::vector<float> laps;
    for (const RaceEvent& e : events) {
        EXPECT_NE(e.type, RaceEventType::WrongWay);
        if (e.type == RaceEventType::Lap) laps.push_back(e.time);
    }
    ASSERT_EQ(laps.size(), 2u);
    // Lap 1 runs from the grid over the whole circuit, lap 2 is one circuit.
    EXPECT_GT(laps[0], route.length() / kSpeed);
    // The 30 m allow for the stretch from the grid slot to the line, 0.75 s at 40 m/s.
    EXPECT_LT(laps[0], (route.length() + 30) / kSpeed);
    // The tolerance is three frames of 1/60 s.
    EXPECT_NEAR(laps[1], route.length() / kSpeed, 0.05f);
    EXPECT_TRUE(race.participant(0).finished());
}

TEST_F(DemoTracks, Track1002RacesFallBackToTheRoute) {
    const RouteNetwork& n = track1002_->routes;
    EXPECT_TRUE(n.markers.empty());
    EXPECT_TRUE(n.zones.empty());

    RaceOptions sprint;
    sprint.pointToPoint = true;
    const Race drag(n, sprint, *track1002_->collision);
    EXPECT_FALSE(drag.route().closed());
    EXPECT_GT(drag.route().length(), 402.0f + 100.0f);  // a quarter mile from the grid
    ASSERT_EQ(drag.timingLines().size(), 4u);
    EXPECT_FLOAT_EQ(drag.timingLines()[0], 5);
    // An open route has its finish as the last line, at its very end; the circuit below has only
    // three lines, as its first one also ends the lap.
    EXPECT_FLOAT_EQ(drag.timingLines()[3], 100);
    const auto grid = drag.startingGrid(4);
    ASSERT_EQ(grid.size(), 4u);
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const RouteQuery q = drag.route().query(grid[k].position.x, grid[k].position.y);
        // Integer division pairs the slots into rows: k = 0 and 1 stand at 100 m, k = 2 and 3 at
        // 117 m.
        EXPECT_NEAR(q.distance, 100.0f + 17.0f * static_cast<float>(k / 2), 0.5f);
        EXPECT_NEAR(q.offset, 3.0f, 0.01f);
        EXPECT_NEAR(grid[k].position.z, 0.0f, 0.05f);  // on the city's ground
    }
    for (const Vec3& node : drag.route().nodes())
        EXPECT_TRUE(track1002_->collision->heightBelow(node.x, node.y, 100).has_value());

    // Both cars of a sprint reach the finish at the end of the straight.
    Race race(n, sprint, *track1002_->collision);
    race.addParticipant("Spieler", 0);
    race.addParticipant("KI", 1);
    race.start();
    // Both cars start level with the grid's front row, 100 m along the route.
    std::vector<float> distance{100, 100};
    const float speeds[2] = {40, 35};
    for (int frame = 0; frame < 60 * 60 && race.state() != RaceState::Over; ++frame) {
        std::vector<ParticipantState> states;
        for (int k = 0; k < 2; ++k) {
            if (race.state() == RaceState::Running) distance[static_cast<std::size_t>(k)] += speeds[k] / 60;
            const RoutePose pose = race.route().poseAt(distance[static_cast<std::size_t>(k)]);
            states.push_back({pose.position, pose.direction, pose.direction * speeds[k]});
        }
        // Both states go in together, in the order the participants were added.
        race.update(1.0f / 60, states);
    }
    ASSERT_EQ(race.state(), RaceState::Over);
    EXPECT_EQ(race.participant(0).finalPlace, 1);
    EXPECT_EQ(race.participant(1).finalPlace, 2);
    // Race time counts from the start signal, so it is the distance left from 100 m divided by 40
    // m/s.
    EXPECT_NEAR(race.participant(0).finishTime, (race.route().length() - 100) / 40, 0.05f);

    RaceOptions circuit;
    circuit.laps = 3;
    circuit.reverse = true;
    const Race lapRace(n, circuit, *track1002_->collision);
    EXPECT_TRUE(lapRace.route().closed());
    EXPECT_EQ(lapRace.startingGrid(2).size(), 2u);
    EXPECT_EQ(lapRace.timingLines(), (std::vector<float>{5, 38, 71}));
}

}  // namespace
}  // namespace velk
