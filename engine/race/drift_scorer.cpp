#include "engine/race/drift_scorer.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

constexpr float kMinSlip = 0.08726647f;  // 5 degrees
// The least speed for points per level, and while counter-steering or in a running drift.
constexpr float kMinSpeed[4] = {12.5f, 11.111f, 9.722f, 8.333f};
constexpr float kMinSpeedHeld[4] = {13.944f, 12.778f, 10.083f, 12.5f};
constexpr float kCounterYaw = 0.1f;
constexpr float kPointSpeed = 10.083333f;
// The speed each multiplier 1..5 needs, with hysteresis either way.
constexpr float kMultiplierSpeed[5] = {0.0f, 8.333f, 11.111f, 13.889f, 16.667f};
constexpr float kHysteresis = 1.388889f;
// Points of the running drift that raise multiplier 1..4, per level.
constexpr double kStepPoints[4][4] = {
    {350, 1400, 4200, 11200}, {300, 1200, 3600, 9600}, {250, 1000, 3000, 8000}, {200, 800, 2400, 6400}};
constexpr float kMultiplierDrop = 1.5f;
// A drift without points for this long is over and banked.
constexpr float kDriftPause = 1.0f;
constexpr float kOffRouteWarning = 1.0f;
constexpr float kOffRouteEnd = 4.0f;
constexpr float kCrashImpact = 5.0f;
constexpr float kCrashFollowImpact = 0.2f;
constexpr float kCrashWindow = 0.5f;

float sane(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

DriftScorer::DriftScorer(int level, float topSpeed)
    : level_(std::clamp(level, 0, 3)), topSpeed_(std::isfinite(topSpeed) && topSpeed > 0 ? topSpeed : 0.0f) {}

void DriftScorer::bank() {
    if (run_ > 0) {
        total_ += run_ * multiplier_;
        ++drifts_;
    }
    run_ = 0;
    stepPoints_ = 0;
    drifting_ = false;
    idle_ = 0;
}

void DriftScorer::lose() {
    run_ = 0;
    stepPoints_ = 0;
    drifting_ = false;
    idle_ = 0;
    multiplier_ = 1;
    holdLost_ = 0;
}

void DriftScorer::step(const DriftInput& in, float dt) {
    dt = std::isfinite(dt) && dt > 0 ? dt : 0.0f;
    if (in.raceDone) {
        bank();
        warning_ = 0;
        return;
    }
    const float time = sane(in.time);
    const float speed = std::fabs(sane(in.speed));
    const float slip = sane(in.slipAngle);
    const float yaw = sane(in.yawRate);
    const float impact = sane(in.impact);

    if (in.offRoute || in.backwards) {
        offRoute_ += dt;
        if (offRoute_ > kOffRouteEnd) {
            lose();
            warning_ = 0;
        } else if (offRoute_ >= kOffRouteWarning) {
            warning_ = std::clamp(3 - static_cast<int>(offRoute_ - kOffRouteWarning), 1, 3);
        }
    } else {
        offRoute_ = 0;
        warning_ = 0;
    }
    const bool ended = offRoute_ > kOffRouteEnd;

    const bool counterSteering = (slip > 0 ? -yaw : yaw) > kCounterYaw;
    // A raised multiplier asks for the higher speed, as counter-steering does.
    const float minSpeed = counterSteering || multiplier_ > 1 ? kMinSpeedHeld[level_] : kMinSpeed[level_];
    if (!ended && std::fabs(slip) > kMinSlip && speed > minSpeed && in.wheelsOnGround > 0) {
        const double ratio = speed / kPointSpeed;
        double points = ratio * ratio * std::fabs(slip);
        if (in.wheelsSliding > 1 && speed > topSpeed_ / 4) points *= std::min(in.wheelsSliding, 4);
        run_ += points;
        stepPoints_ += points;
        drifting_ = true;
        idle_ = 0;
    } else if (drifting_) {
        idle_ += dt;
        if (idle_ >= kDriftPause) bank();
    }

    // A hard hit, and any touch shortly after it, costs the running drift.
    if (impact >= kCrashImpact) crashTime_ = time;
    if (impact > kCrashFollowImpact && time >= crashTime_ && time - crashTime_ <= kCrashWindow) lose();

    if (multiplier_ < 5 && drifting_ && stepPoints_ >= kStepPoints[level_][multiplier_ - 1] &&
        speed > kMultiplierSpeed[multiplier_] + kHysteresis) {
        ++multiplier_;
        stepPoints_ = 0;
        holdLost_ = 0;
    }
    if (multiplier_ > 1 && speed < kMultiplierSpeed[multiplier_ - 1] - kHysteresis) {
        holdLost_ += dt;
        if (holdLost_ >= kMultiplierDrop) {
            --multiplier_;
            holdLost_ = 0;
        }
    } else {
        holdLost_ = 0;
    }
}

}  // namespace velk
