#pragma once
// A computer driver: follows the race's route on its racing line, limits its
// speed to what the curves ahead allow its own car, steers at a point ahead,
// reverses out of a stall and asks for a reset once it has clearly left the
// route. One per computer-driven car, stepped once per 1/60-s world step.
#include "engine/race/driver_capability.h"
#include "engine/race/route.h"
#include "engine/vehicle/drive_controls.h"
#include "engine/world/vec3.h"

#include <vector>

namespace velk {

inline constexpr float kRacingLineSpacing = 2.0f;  // m of route distance between samples

// The driver's own parameters; the defaults follow a line at racing speed,
// reverse out of a stall within a few seconds and ask for a reset only well
// off the route.
struct DriverSettings {
    float lookaheadBase = 7.0f;      // m
    float lookaheadFactor = 0.35f;   // s: metres per m/s of forward speed
    float maxSteerAngle = 0.30f;     // rad: the target angle that gives full steer
    bool smooth = true;
    float laneOffset = 0;            // m, positive to the left
    float stuckSpeed = 1.5f;         // m/s
    float stuckTime = 2.0f;          // s
    float reverseTime = 1.6f;        // s
    float coolDown = 3.0f;           // s
    float offRouteDistance = 30.0f;  // m
    float offRouteTime = 5.0f;       // s
};

// What the driver sees of its car.
struct DriverState {
    Vec3 position;
    Vec3 forward{1, 0, 0};
    Vec3 velocity;
};

// The driver's wish: with `reverse` the value in `throttle` is meant as
// reverse throttle.
struct DriverOutput {
    float steer = 0;
    float throttle = 0;
    float brake = 0;
    bool reverse = false;
};

// The world's mapping: without the reverse flag throttle and brake as given,
// with it throttle 0 and brake = the value (reverse throttle at low speed).
DriveControls toDriveControls(const DriverOutput& output);

class ComputerDriver {
public:
    // `racingLine`: a lateral offset every 2 m of route distance, may be empty
    // (the centre line). The route must outlive the driver.
    ComputerDriver(const Route& route, std::vector<float> racingLine, const DriverCapability& capability,
                   const DriverSettings& settings = {});

    DriverOutput drive(const DriverState& state, float dt, bool running);
    bool wantsReset() const { return offRouteTimer_ >= settings_.offRouteTime; }

    // The racing line at route distance d (nearest sample, or interpolated in
    // smooth mode).
    float racingLineAt(float d) const;
    // The speed allowed now at distance d for speed v by the curves within
    // the braking horizon.
    float speedLimit(float d, float v) const;
    // How far ahead that limit looks.
    float horizon(float v) const;
    // The curvature used by the limit at distance d.
    float curvatureAt(float d) const;

    // Set by avoidance: a lateral shift and, while active, a speed.
    void setAvoidance(float extraOffset, float speed, bool active);
    float extraOffset() const { return extraOffset_; }

    // The free road to either side of the route, sampled like the racing
    // line; without it the driver's road is the line's own width of 4.5 m.
    void setRoad(std::vector<float> right, std::vector<float> left);
    // The driver's road at route distance d, as avoidance sees it: where the
    // driver goes without avoidance (lane offset and racing line) and the
    // free road's edges.
    struct Road {
        float line = 0;
        float right = 0, left = 0;
    };
    Road roadAt(float d) const;

    RouteTracker& tracker() { return tracker_; }
    const DriverCapability& capability() const { return capability_; }
    const DriverSettings& settings() const { return settings_; }
    bool reversing() const { return reverseTimer_ > 0; }
    float lastDistance() const { return lastDistance_; }

private:
    // The sample nearest route distance d: round(d / 2), unwrapped.
    static long nearestSample(float d);
    float sample(const std::vector<float>& values, long index) const;
    float lineSample(long index) const { return sample(line_, index); }
    Vec3 linePoint(float d) const;
    float measureCurvature(float d) const;

    const Route& route_;
    std::vector<float> line_;
    std::vector<float> roadRight_, roadLeft_;
    std::vector<float> curvature_;  // per line sample
    DriverCapability capability_;
    DriverSettings settings_;
    RouteTracker tracker_;
    float extraOffset_ = 0;
    float avoidSpeed_ = 0;
    bool avoiding_ = false;
    float offRouteTimer_ = 0;
    float stuckTimer_ = 0;
    float reverseTimer_ = 0;
    float coolDownTimer_ = 0;
    float reverseSteer_ = 0;
    float lastDistance_ = 0;
};

}  // namespace velk
