// The demo garage's cars driven by the car physics on flat ground: each one
// must launch, reach town and motorway speeds and stay on its wheels.
#include "engine/data/car_tuning.h"
#include "engine/data/car_types.h"
#include "engine/vehicle/car_physics.h"
#include "engine/world/ground_source.h"

#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_database.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velk {
namespace {

// The simulation advances in fixed steps of a sixtieth of a second; the results below depend on
// this step.
constexpr float kStep = 1.0f / 60.0f;

struct DriveRun {
    float secondsTo100 = -1;  // km/h; -1 when never reached
    float topSpeed = 0;       // km/h
    int wheelsOnGround = 0;
    float upright = 0;        // z of the car's up axis at the end
};

// Sets the car down at the origin and holds the throttle fully open, with the other controls at
// their defaults, then samples the speed after each step. 20 seconds are about 1200 steps. Wheels
// and orientation are read once, after the last step.
DriveRun fullThrottle(const VehicleParams& params, float seconds) {
    const FlatGround ground;
    CarPhysics car(params, ground);
    car.place(0, 0, 0, 0);
    DriveControls controls;
    controls.throttle = 1;
    DriveRun run;
    for (float t = kStep; t <= seconds; t += kStep) {
        car.step(controls, kStep);
        // From m/s to km/h: 100 km/h is reached at about 27.8 m/s.
        const float kmh = car.forwardSpeed() * 3.6f;
        // The negative start value marks "not yet", so the first crossing is kept even if the
        // speed later drops and rises again.
        if (run.secondsTo100 < 0 && kmh >= 100) run.secondsTo100 = t;
        run.topSpeed = std::max(run.topSpeed, kmh);
    }
    run.wheelsOnGround = car.wheelsOnGround();
    run.upright = car.orientation().row[2].z;
    return run;
}

std::vector<VehicleParams> demoTypes() {
    gamegen::ChunkWriter w;
    gamegen::writeDemoGlobalTables(w);
    return loadCarTypes(ChunkFile("Global\\GLOBALB.BUN", w.finish()));
}

TEST(DemoGarageDriving, EveryCarAcceleratesLikeARoadCar) {
    for (const VehicleParams& p : demoTypes()) {
        SCOPED_TRACE(p.name);
        const DriveRun run = fullThrottle(p, 20.0f);
        // Also catches a car that never gets to 100 km/h, since its -1 lies below the limit.
        EXPECT_GT(run.secondsTo100, 3.0f);
        EXPECT_LT(run.secondsTo100, 14.0f);
        EXPECT_GT(run.topSpeed, 130.0f);
        EXPECT_LT(run.topSpeed, 320.0f);
        EXPECT_EQ(run.wheelsOnGround, 4);
        // As the cosine of the tilt, 0.99 allows about 8 degrees.
        EXPECT_GT(run.upright, 0.99f);
    }
}

TEST(DemoGarageDriving, FullUpgradesMakeEveryCarQuicker) {
    TuningInput full;
    full.levels.fill(3);
    for (const VehicleParams& p : demoTypes()) {
        SCOPED_TRACE(p.name);
        const DriveRun stock = fullThrottle(p, 15.0f);
        const DriveRun tuned = fullThrottle(tuneCarType(p, full, 0), 15.0f);
        // Without this check a tuned car that never reached 100 km/h would count as quicker,
        // because -1 is less than any real time.
        ASSERT_GT(tuned.secondsTo100, 0.0f);
        EXPECT_LT(tuned.secondsTo100, stock.secondsTo100);
        EXPECT_EQ(tuned.wheelsOnGround, 4);
    }
}

}  // namespace
}  // namespace velk
