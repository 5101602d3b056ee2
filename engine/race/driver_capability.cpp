/*
 * Drives a simulated car on flat ground in fixed 1/60 s steps to find how hard it can corner and
 * brake. measureCapability runs the cornering and the braking measurement, swaps a cornering value
 * that is not positive for the fallback, and scales both by the safety factor. Every run builds
 * its own CarPhysics, so no run carries state into the next.
 */
#include "engine/race/driver_capability.h"

#include "common/log.h"
#include "engine/race/driver_geometry.h"
#include "engine/world/ground_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velk {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kTestSpeed = 35.0f;
constexpr int kLateralSteps = 150;
constexpr int kLateralFrom = 60;
constexpr float kLateralKeep = 24.5f;
constexpr float kHalfSpeed = 17.5f;
constexpr float kLongestStop = 20.0f;

float heading(const CarPhysics& car) {
    const CarPose pose = car.pose();
    return std::atan2(pose.forward.y, pose.forward.x);
}

}  // namespace

float measureLateralAcceleration(const VehicleParams& params, HandlingMode mode, int level) {
    const FlatGround ground;
    float best = -1;
    for (const float steer : {0.2f, 0.4f, 0.7f, 1.0f}) {
        CarPhysics car(params, ground);
        car.setMode(mode, level);
        car.placeMoving(0, 0, 0, 0, kTestSpeed, true);
        float sum = 0;
        float last = heading(car);
        for (int step = 0; step < kLateralSteps; ++step) {
            DriveControls c;
            c.steer = steer;
            c.throttle = car.speed() < kTestSpeed ? 1.0f : 0.0f;
            car.step(c, kStep);
            const float now = heading(car);
            // Wrapping keeps a step across ±π small: from 3.13 to -3.13 the raw difference is
            // -6.26, wrapped about 0.02. Yaw rate times speed is the lateral acceleration.
            if (step >= kLateralFrom) sum += wrapAngle(now - last) / kStep * car.speed();
            last = now;
        }
        // Steps 60 to 149 are summed, so this is the mean of 90 samples; the first second, while
        // the car turns in, is left out.
        const float result = sum / 90.0f;
        if (car.speed() > kLateralKeep && std::isfinite(result)) best = std::max(best, result);
    }
    return best;
}

float measureDeceleration(const VehicleParams& params, HandlingMode mode, int level) {
    const FlatGround ground;
    CarPhysics car(params, ground);
    car.setMode(mode, level);
    car.placeMoving(0, 0, 0, 0, kTestSpeed, true);
    DriveControls c;
    c.brake = 1;
    c.automatic = true;
    float t = 0;
    while (t < kLongestStop && car.speed() > kHalfSpeed) {
        car.step(c, kStep);
        t += kStep;
    }
    // Slowing from 35 to 17.5 m/s in 1.75 s gives 10 m/s². The lower bound of one step keeps the
    // divisor above zero.
    return kHalfSpeed / std::max(t, kStep);
}

DriverCapability measureCapability(const VehicleParams& params, HandlingMode mode, int level) {
    DriverCapability result;
    float lateral = measureLateralAcceleration(params, mode, level);
    if (!(lateral > 0)) {
        // Zero would stop the car before every bend.
        lateral = kFallbackLateralAcceleration;
        result.lateralMeasured = false;
        logLine("Rennen: %s Querbeschleunigung nicht messbar, nehme %.1f m/s²", params.name.c_str(),
                static_cast<double>(lateral * kCapabilitySafety));
    }
    result.lateralAcceleration = lateral * kCapabilitySafety;
    result.deceleration = measureDeceleration(params, mode, level) * kCapabilitySafety;
    return result;
}

}  // namespace velk
