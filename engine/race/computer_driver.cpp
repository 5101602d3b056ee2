/*
 * Turns a car's position, heading and velocity into steering, throttle and brake along a route.
 * The constructor measures curvature over the whole route into a table, which speedLimit() scans
 * from the car out to the braking horizon. Each drive() call finds the car on the route, steers at
 * a point ahead, sets the pedals from the allowed speed and lastly lets stall recovery override
 * them. The timers add up dt, so it must run once per step.
 */
#include "engine/race/computer_driver.h"

#include "engine/race/driver_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace velk {
namespace {

// 1/m: at or below this a stretch counts as straight, which also keeps speedLimit() from dividing
// by zero.
constexpr float kStraight = 0.0001f;
constexpr float kHorizonExtra = 30.0f;
constexpr float kLongestHorizon = 220.0f;
constexpr float kLimitStep = 5.0f;
constexpr float kChord = 12.0f;
constexpr float kReverseThrottle = 0.6f;
constexpr float kDefaultRoadSide = 4.5f;  // m: as wide as the line search goes

}  // namespace

DriveControls toDriveControls(const DriverOutput& output) {
    DriveControls c;
    c.steer = std::clamp(output.steer, -1.0f, 1.0f);
    if (output.reverse) {
        c.throttle = 0;
        // The 0.6 that drive() puts in `throttle` while reversing leaves here as brake 0.6.
        c.brake = output.throttle;
    } else {
        c.throttle = output.throttle;
        c.brake = output.brake;
    }
    c.automatic = true;
    return c;
}

ComputerDriver::ComputerDriver(const Route& route, std::vector<float> racingLine, const DriverCapability& capability,
                               const DriverSettings& settings)
    : route_(route), line_(std::move(racingLine)), capability_(capability), settings_(settings) {
    // The curvature every line sample sees, worked out once: the speed limit
    // asks for dozens of them per step.
    const float length = route_.length();
    // One sample past the rounded-up length, so the far end has its own: 101 m gives 52 samples,
    // the last at 102 m.
    const auto samples = static_cast<std::size_t>(std::max(1.0f, std::ceil(length / kRacingLineSpacing) + 1));
    curvature_.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) curvature_[i] = measureCurvature(static_cast<float>(i) * kRacingLineSpacing);
}

// Rounds with floor, since a cast would go wrong below zero: -3.5 m gives -2, not -1.
long ComputerDriver::nearestSample(float d) { return static_cast<long>(std::floor(d / kRacingLineSpacing + 0.5f)); }

float ComputerDriver::sample(const std::vector<float>& values, long index) const {
    if (values.empty()) return 0;
    const long n = static_cast<long>(values.size());
    if (route_.closed()) {
        index %= n;
        // % keeps the sign of the index: with 50 samples, -1 stays -1 and becomes 49 here.
        if (index < 0) index += n;
    } else {
        index = std::clamp(index, 0L, n - 1);
    }
    return values[static_cast<std::size_t>(index)];
}

float ComputerDriver::racingLineAt(float d) const {
    if (!settings_.smooth) return lineSample(nearestSample(d));
    const float cell = std::floor(d / kRacingLineSpacing);
    const float t = d / kRacingLineSpacing - cell;
    const long i = static_cast<long>(cell);
    return lineSample(i) + (lineSample(i + 1) - lineSample(i)) * t;
}

Vec3 ComputerDriver::linePoint(float d) const {
    const RoutePose pose = route_.poseAt(d);
    return pose.position + leftOf(pose.direction) * racingLineAt(d);
}

// Turn angle over distance, in 1/m: 0.12 rad across 12 m is 0.01, a 100 m radius. Smooth mode
// measures the racing line itself, the other mode only the route's heading.
float ComputerDriver::measureCurvature(float d) const {
    if (settings_.smooth) {
        const Vec3 a = linePoint(d - kChord), b = linePoint(d), c = linePoint(d + kChord);
        const float first = std::hypot(b.x - a.x, b.y - a.y), second = std::hypot(c.x - b.x, c.y - b.y);
        const float mean = (first + second) / 2;
        // Points this close together give no dependable direction.
        if (mean < 1.0f) return 0;
        const float turn = wrapAngle(std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x));
        return std::fabs(turn) / mean;
    }
    const RoutePose before = route_.poseAt(d - kChord / 2), after = route_.poseAt(d + kChord / 2);
    const float turn = wrapAngle(after.heading - before.heading);
    return std::fabs(turn) / kChord;
}

float ComputerDriver::curvatureAt(float d) const {
    long index = static_cast<long>(std::floor(route_.normalise(d) / kRacingLineSpacing + 0.5f));
    index = std::clamp(index, 0L, static_cast<long>(curvature_.size()) - 1);
    return curvature_[static_cast<std::size_t>(index)];
}

float ComputerDriver::horizon(float v) const {
    return std::min(v * v / (2 * capability_.deceleration) + kHorizonExtra, kLongestHorizon);
}

// Each curve ahead allows its own corner speed plus what braking can shed before it. With 9 m/s²
// lateral, 8 m/s² braking and curvature 0.01, the corner takes 30 m/s; 50 m before it, sqrt(900 +
// 800), about 41 m/s, is allowed.
float ComputerDriver::speedLimit(float d, float v) const {
    const float h = horizon(v);
    float limit = capability_.topSpeed;
    for (float s = 0; s <= h; s += kLimitStep) {
        const float kappa = curvatureAt(d + s);
        const float corner = kappa > kStraight ? std::sqrt(capability_.lateralAcceleration / kappa)
                                               : capability_.topSpeed;
        limit = std::min(limit, std::sqrt(corner * corner + 2 * capability_.deceleration * s));
    }
    return limit;
}

void ComputerDriver::setRoad(std::vector<float> right, std::vector<float> left) {
    roadRight_ = std::move(right);
    roadLeft_ = std::move(left);
}

ComputerDriver::Road ComputerDriver::roadAt(float d) const {
    Road road;
    road.line = settings_.laneOffset + racingLineAt(d);
    const long index = nearestSample(d);
    road.right = roadRight_.empty() ? -kDefaultRoadSide : sample(roadRight_, index);
    road.left = roadLeft_.empty() ? kDefaultRoadSide : sample(roadLeft_, index);
    return road;
}

// The shift applies even when `active` is false; only the speed depends on it.
void ComputerDriver::setAvoidance(float extraOffset, float speed, bool active) {
    extraOffset_ = extraOffset;
    avoidSpeed_ = speed;
    avoiding_ = active;
}

DriverOutput ComputerDriver::drive(const DriverState& state, float dt, bool running) {
    const RouteQuery q = route_.query(state.position.x, state.position.y, tracker_);
    const float d = q.distance;
    lastDistance_ = d;

    const float lineHere = racingLineAt(d);
    // Both distances must be exceeded, and one step within either clears the timer.
    if (q.offset > settings_.offRouteDistance &&
        std::fabs(q.lateral - lineHere - extraOffset_) > settings_.offRouteDistance)
        offRouteTimer_ += dt;
    else
        offRouteTimer_ = 0;

    const float u = dot(state.velocity, state.forward);
    const float lookahead = std::fabs(u) * settings_.lookaheadFactor + settings_.lookaheadBase;

    float lateralTarget = 0;
    if (settings_.smooth) {
        lateralTarget = racingLineAt(d + lookahead);
    } else {
        for (float s = 0; s <= lookahead; s += kRacingLineSpacing) {
            const float value = racingLineAt(d + s);
            // Keeps the sign of the widest offset up to the lookahead; on a tie the nearer sample
            // stays.
            if (std::fabs(value) > std::fabs(lateralTarget)) lateralTarget = value;
        }
    }

    const float targetSpeed = running && avoiding_ ? avoidSpeed_ : capability_.topSpeed;

    const RoutePose aim = route_.poseAt(d + lookahead);
    const Vec3 target =
        aim.position + leftOf(aim.direction) * (settings_.laneOffset + lateralTarget + extraOffset_);
    const float angle = groundAngleTo(state.position, state.forward, target);

    DriverOutput out;
    out.steer = std::clamp(angle / settings_.maxSteerAngle, -1.0f, 1.0f);
    if (running) {
        const float allowed = std::min(speedLimit(d, std::fabs(u)), targetSpeed);
        out.throttle = std::clamp((allowed - u) * 0.5f, 0.0f, 1.0f);
        // Between 0 and 0.5 m/s too fast the car coasts, so the pedals don't flutter; 1 m/s over
        // brakes at 0.3.
        out.brake = u - allowed > 0.5f ? std::clamp((u - allowed) * 0.3f, 0.0f, 1.0f) : 0.0f;
    } else {
        out.throttle = 0;
        out.brake = 1;
    }
    if (settings_.smooth && std::fabs(angle) > settings_.maxSteerAngle && u > 10) out.throttle = 0;

    // Stuck recovery.
    coolDownTimer_ -= dt;
    // The steer stored when the stall was detected is held throughout, whatever the target angle
    // does meanwhile.
    if (reverseTimer_ > 0) {
        out.reverse = true;
        out.throttle = kReverseThrottle;
        out.brake = 0;
        out.steer = reverseSteer_;
        reverseTimer_ -= dt;
    } else if (running && out.throttle > 0.5f && std::fabs(u) < settings_.stuckSpeed) {
        stuckTimer_ += dt;
        if (stuckTimer_ > settings_.stuckTime && coolDownTimer_ <= 0) {
            // Takes effect from the next step, as this step's output is already set. The cool-down
            // runs during the reversing too: with the defaults, 1.4 s of its 3 s remain
            // afterwards.
            reverseTimer_ = settings_.reverseTime;
            reverseSteer_ = -out.steer;
            coolDownTimer_ = settings_.coolDown;
            stuckTimer_ = 0;
        }
    } else {
        // Moving again (or waiting at the start): a stall is counted afresh.
        stuckTimer_ = 0;
    }
    return out;
}

}  // namespace velk
