/*
 * Produces controls for a car without a player: either a computer driver follows a path searched
 * at construction, or a pilot places the car on the route itself and advances its own distance
 * with each step.
 */
#include "engine/race/path_driver.h"

#include "engine/race/race_line.h"

namespace velk {
namespace {

constexpr float kPathWidest = 3.0f;  // m: the player's car keeps nearer the middle

DriverSettings pathSettings() {
    DriverSettings s;
    s.smooth = true;
    return s;
}

}  // namespace

PathDriver::PathDriver(const Route& route, const TrackCollision& collision, const DriverCapability& capability)
    : path_(racingLine(route, collision, kPathWidest)),
      driver_(std::make_unique<ComputerDriver>(route, path_, capability, pathSettings())) {}

DriveControls PathDriver::drive(const DriverState& state, float dt, bool running) {
    return toDriveControls(driver_->drive(state, dt, running));
}

DriveControls TestPilot::step(CarPhysics& car, float dt) {
    const Vec3 at = car.position();
    if (!started_) {
        distance_ = route_.query(at.x, at.y, tracker_).distance;
        started_ = true;
    }
    // At 55 m/s and 1/60 s this adds about 0.92 m. The car's own position sets the distance only
    // on the first step and after restart().
    distance_ = route_.normalise(distance_ + speed_ * dt);
    const RoutePose pose = route_.poseAt(distance_);
    car.placeMoving(pose.position.x, pose.position.y, pose.heading, at.z + 2.0f, speed_, true);
    DriveControls c;
    c.throttle = 1;
    return c;
}

}  // namespace velk
