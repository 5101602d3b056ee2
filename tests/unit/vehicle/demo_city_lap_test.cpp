// Cars of the demo garage drive a whole lap of the demo city on its collision,
// from the start of the track's route, with a plain pursuit driver: each must
// come round in a sensible time, on the road, clear of the walls and upright.
#include "engine/data/car_types.h"
#include "engine/data/file_access.h"
#include "engine/data/track_routes.h"
#include "engine/vehicle/car_physics.h"
#include "engine/world/track_collision.h"

#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/city_layout.h"
#include "tools/gamegen/collision_writer.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/demo_database.h"
#include "tools/gamegen/demo_garage.h"
#include "vehicle/circuit_driver.h"
#include "vehicle/test_car.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk {
namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool kQuickBuild = false;
#else
constexpr bool kQuickBuild = true;
#endif

constexpr float kLapLimit = 240.0f;  // s; the run stops here without a lap

struct LapRun {
    float lapTime = -1;       // s; -1 when the lap was not completed
    float meanSpeed = 0;      // km/h over the lap
    float topSpeed = 0;       // km/h
    float worstOffRoad = 0;   // m beyond the road's edge (negative: always on it)
    int wallTouches = 0;      // frames in which the car's outline crossed a wall
    float lowestUp = 1;       // smallest z of the car's up axis
    int firstNonFinite = -1;  // frame
    int framesOffGround = 0;  // frames without a wheel on the ground
};

class DemoCityLap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const gamegen::CityFiles city = gamegen::buildCity(gamegen::demoCityOptions());
        gamegen::ChunkWriter track;
        gamegen::writeCollision(track, city.collision);
        collision_ = std::make_unique<TrackCollision>(makeChunkFile("Tracks\\TRACKB1001.lzc", track.finish()));

        gamegen::ChunkWriter routes;
        gamegen::writeDemoTrack1001Routes(routes);
        routes_ = std::make_unique<RouteNetwork>(loadRoutes(makeChunkFile("Tracks\\TRACKB1001.lzc", routes.finish())));

        gamegen::ChunkWriter global;
        gamegen::writeDemoGlobalTables(global);
        cars_ = std::make_unique<std::vector<VehicleParams>>(
            loadCarTypes(makeChunkFile("Global\\GLOBALB.BUN", global.finish())));
    }
    static void TearDownTestSuite() {
        collision_.reset();
        routes_.reset();
        cars_.reset();
    }

    static const VehicleParams* car(const std::string& name) {
        for (const VehicleParams& p : *cars_)
            if (p.name == name) return &p;
        return nullptr;
    }

    static const RouteNode& routeStart() {
        return routes_->nodes.at(static_cast<std::size_t>(routes_->routes.at(0).firstNode));
    }

    // The circuit's centre line, a metre or so between points.
    static std::vector<test::PathPoint> centreLine() {
        const gamegen::CityLayout layout = gamegen::demoCityLayout();
        const float length = layout.circuitLength();
        const int n = static_cast<int>(std::lround(length));
        std::vector<test::PathPoint> points;
        for (int i = 0; i < n; ++i) {
            const gamegen::CircuitPoint p =
                gamegen::circuitPointAt(layout, length * static_cast<float>(i) / static_cast<float>(n));
            points.push_back({p.x, p.y});
        }
        return points;
    }

    // Whether an edge of the car's outline, at axle or at door height, runs
    // into a wall; the bumpers reach beyond the tyres.
    static bool touchesWall(const CarPhysics& c) {
        float front = -1e9f, back = 1e9f, side = 0, axle = 0;
        for (const WheelParams& w : c.params().wheels) {
            front = std::max(front, w.position.x + w.tyreRadius + 0.7f);
            back = std::min(back, w.position.x - w.tyreRadius - 0.7f);
            side = std::max(side, std::fabs(w.position.y) + w.tyreWidth / 2);
            axle = w.position.z;
        }
        const Mat4 m = c.poseMatrix();
        for (float z : {axle, axle + 0.6f}) {
            const Vec3 k[4] = {transformPoint(m, {front, side, z}), transformPoint(m, {back, side, z}),
                               transformPoint(m, {back, -side, z}), transformPoint(m, {front, -side, z})};
            for (int i = 0; i < 4; ++i) {
                SegmentHit hit;
                if (collision_->segmentHit(k[i], k[(i + 1) % 4], kKindWall, hit)) return true;
            }
        }
        return false;
    }

    static LapRun driveLap(const VehicleParams& params) {
        CarPhysics c(params, *collision_);
        test::CircuitDriver driver(centreLine());
        driver.start(c, routeStart().distance);
        const float roadHalfWidth = gamegen::demoCityLayout().roadHalfWidth;
        LapRun run;
        run.worstOffRoad = -roadHalfWidth;
        const int frames = static_cast<int>(kLapLimit / test::kFrame);
        for (int frame = 1; frame <= frames; ++frame) {
            c.step(driver.controls(c), test::kFrame);
            if (!test::carIsFinite(c)) {
                run.firstNonFinite = frame;
                break;
            }
            run.topSpeed = std::max(run.topSpeed, c.speed() * 3.6f);
            run.worstOffRoad = std::max(run.worstOffRoad, std::fabs(driver.offset()) - roadHalfWidth);
            run.lowestUp = std::min(run.lowestUp, c.pose().up.z);
            if (c.wheelsOnGround() == 0) ++run.framesOffGround;
            if (touchesWall(c)) ++run.wallTouches;
            if (driver.progress() >= driver.length()) {
                run.lapTime = static_cast<float>(frame) * test::kFrame;
                run.meanSpeed = driver.length() / run.lapTime * 3.6f;
                break;
            }
        }
        return run;
    }

    static std::unique_ptr<TrackCollision> collision_;
    static std::unique_ptr<RouteNetwork> routes_;
    static std::unique_ptr<std::vector<VehicleParams>> cars_;
};

std::unique_ptr<TrackCollision> DemoCityLap::collision_;
std::unique_ptr<RouteNetwork> DemoCityLap::routes_;
std::unique_ptr<std::vector<VehicleParams>> DemoCityLap::cars_;

TEST_F(DemoCityLap, TheRouteStartsOnTheCircuitsRoad) {
    const RouteNode& first = routeStart();
    const gamegen::CircuitPoint p = gamegen::circuitPointAt(gamegen::demoCityLayout(), first.distance);
    EXPECT_LT(std::hypot(first.x - p.x, first.y - p.y), 0.5f);
    const std::optional<float> ground = collision_->groundHeight(first.x, first.y);
    ASSERT_TRUE(ground.has_value());
    EXPECT_NEAR(*ground, 0.0f, 0.01f);
}

TEST_F(DemoCityLap, CarsDriveAWholeLapOnTheRoad) {
    // Rear, front and all-wheel drive, the weakest and the strongest; every
    // car the player can drive where the build is quick.
    std::vector<std::string> names = {"RX7", "WIESEL", "KESTREL", "TAIFUN", "TEMPEST", "DRACHE"};
    if (kQuickBuild) names = gamegen::demoDrivableCars();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const VehicleParams* params = car(name);
        ASSERT_NE(params, nullptr);
        const LapRun run = driveLap(*params);
        std::printf("[   lap    ] %-8s lap %6.1f s, mean %5.1f km/h, top %5.1f km/h, worst %5.1f m from the road's edge\n",
                    name.c_str(), run.lapTime, run.meanSpeed, run.topSpeed, run.worstOffRoad);
        EXPECT_EQ(run.firstNonFinite, -1);
        EXPECT_GT(run.lapTime, 0.0f) << "no lap within " << kLapLimit << " s";
        if (run.lapTime < 0) continue;
        // About 1.9 km with four tight bends, from a standing start.
        EXPECT_GT(run.lapTime, 45.0f);
        EXPECT_LT(run.lapTime, 120.0f);
        EXPECT_GT(run.meanSpeed, 60.0f);
        EXPECT_LT(run.meanSpeed, 150.0f);
        EXPECT_GT(run.topSpeed, 120.0f);
        EXPECT_LT(run.worstOffRoad, 2.0f);
        EXPECT_EQ(run.wallTouches, 0);
        EXPECT_GT(run.lowestUp, 0.95f);
        EXPECT_EQ(run.framesOffGround, 0);
    }
}

// A hard stop from 145 km/h with a small twitch of the wheel at its start:
// the car must stay pointing the way it goes and still stop hard. Rear
// brakes stronger than the rear axle's share of the load lock those wheels
// first, and the car turns round.
TEST_F(DemoCityLap, EveryCarBrakesStraightAfterASteeringTwitch) {
    const FlatGround ground;
    for (const VehicleParams& params : *cars_) {
        for (float pedal : {0.6f, 0.8f, 1.0f}) {
            SCOPED_TRACE(params.name + " brake " + std::to_string(pedal));
            CarPhysics c(params, ground);
            c.placeMoving(0, 0, 0, 0, 40, true);
            float worstSlip = 0;
            float speedAfterOneSecond = 0;
            for (int frame = 0; frame < 240 && c.speed() > 5; ++frame) {
                DriveControls controls;
                controls.brake = pedal;
                controls.steer = frame >= 6 && frame < 8 ? 0.2f : 0.0f;
                c.step(controls, test::kFrame);
                worstSlip = std::max(worstSlip, std::fabs(c.slipAngle()));
                if (frame == 59) speedAfterOneSecond = c.speed();
            }
            EXPECT_LT(worstSlip, 0.06f);  // 3.4 degrees
            if (pedal == 1.0f) {
                EXPECT_LT(speedAfterOneSecond, 40 - 6.5f);
            }
        }
    }
}

}  // namespace
}  // namespace velk
