#pragma once
// The two ways the player's car drives itself in unattended runs: the
// -autodrive path driver, which follows a path searched for it at set-up with
// a computer driver's controls but without its aids, and the -testpilot,
// which moves the car along the route at a constant speed without physics.
#include "engine/race/computer_driver.h"
#include "engine/race/route.h"
#include "engine/vehicle/car_physics.h"
#include "engine/world/track_collision.h"

#include <memory>

namespace velk {

class PathDriver {
public:
    // Searches its own path, keeping further off the walls than the racing
    // line does. The route and the collision must outlive the driver.
    PathDriver(const Route& route, const TrackCollision& collision, const DriverCapability& capability);

    DriveControls drive(const DriverState& state, float dt, bool running);
    bool wantsReset() const { return driver_->wantsReset(); }
    const std::vector<float>& path() const { return path_; }

private:
    std::vector<float> path_;
    std::unique_ptr<ComputerDriver> driver_;
};

inline constexpr float kTestPilotSpeed = 55.0f;       // m/s
inline constexpr float kTestPilotDriftSpeed = 15.0f;  // m/s, drift races

class TestPilot {
public:
    TestPilot(const Route& route, float speed) : route_(route), speed_(speed) {}

    // One world step while the race runs: the car moves speed / 60 further
    // along the route (from its own route distance on the first step), stands
    // there on the ground below its height + 3 m, heading along the route and
    // rolling at the speed with the clutch engaged. The controls it reports:
    // throttle 1, nothing else.
    DriveControls step(CarPhysics& car, float dt);
    float distance() const { return distance_; }
    // After a reset the pilot carries on from where the car now stands.
    void restart() { started_ = false; }

private:
    const Route& route_;
    float speed_;
    float distance_ = 0;
    bool started_ = false;
    RouteTracker tracker_;
};

}  // namespace velk
