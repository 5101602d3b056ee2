/*
 * Derives the strip's lanes once from the grid, then steers each car at a point ahead on its lane
 * and limits its throttle during the launch. Player and computer cars share both steps; they
 * differ in that a player's steering only selects a lane, while a computer driver also decides
 * when to change up. Each car's record carries sums and latches from one step to the next, so a
 * car should be handled once per step under its own index.
 */
#include "engine/race/drag_controller.h"

#include "engine/race/driver_aids.h"
#include "engine/race/driver_geometry.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

// Full throttle falls to the 0.4 floor in 0.2 s of spin and takes 0.4 s of grip to come back.
constexpr float kLaunchEaseRate = 3.0f;     // throttle per second taken while the wheels spin
constexpr float kLaunchRecoverRate = 1.5f;  // ... and given back while they grip
constexpr float kWeakestShiftEarly = 0.7f;  // of 0.95 × the window, for level 0
constexpr float kRedlineMargin = 100.0f;    // rpm below the redline that counts as at it
// A car that keeps sitting beside its lane (the body pulls one way) aims
// beyond it by the error summed over time, this much per metre-second.
constexpr float kLaneIntegralGain = 0.6f;
// Times the gain of 0.6, this limits the aim to 1.5 m beyond the lane.
constexpr float kLaneIntegralMost = 2.5f;   // m·s
constexpr float kLaneIntegralNear = 1.0f;   // m from the lane

}  // namespace

DragCarState dragStateOf(const CarPhysics& car) {
    DragCarState s;
    const CarPose pose = car.pose();
    s.position = car.position();
    s.forward = pose.forward;
    s.velocity = car.velocity();
    s.rpm = car.engineRpm();
    s.gear = car.gear();
    s.targetGear = car.targetGear();
    s.topGear = car.topGear();
    s.clutchEngaged = car.clutchState() == 3 && car.gear() == car.targetGear();
    s.window = car.dragShiftWindow();
    s.redline = car.upShiftRpm(car.topGear());
    s.heat = car.engineHeat();
    // Wheels in the air are skipped, since their free spin would ease the launch for no reason.
    for (int w = 0; w < 4; ++w)
        if (car.wheel(w).contact) s.wheelSlip = std::max(s.wheelSlip, std::fabs(car.wheel(w).slipVelocity));
    return s;
}

DragController::DragController(const Route& route, const std::vector<Vec3>& grid) : route_(route) {
    std::vector<float> offsets;
    for (const Vec3& slot : grid) offsets.push_back(route_.query(slot.x, slot.y).lateral);
    // Sorting a copy leaves `offsets` in participant order, which the car indices rely on.
    std::vector<float> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    // Each offset is compared with the lane's first one: -3, 3 and 3.4 m give lanes at -3 and 3.
    for (const float offset : sorted)
        if (lanes_.empty() || offset - lanes_.back() >= kDragLaneMerge) lanes_.push_back(offset);
    for (const float offset : offsets) {
        Car car;
        float best = 1e30f;
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            // The nearest lane need not be the one an offset was merged into: with lanes 0 and
            // 1.2, a slot at 0.8 takes 1.2.
            if (std::fabs(lanes_[i] - offset) < best) {
                best = std::fabs(lanes_[i] - offset);
                car.lane = static_cast<int>(i);
            }
        }
        cars_.push_back(car);
    }
}

float DragController::laneSteer(Car& car, const DragCarState& state, float dt) {
    const RouteQuery q = route_.query(state.position.x, state.position.y, car.tracker);
    const float u = dot(state.velocity, state.forward);
    const float lookahead = kDragLookaheadBase + kDragLookaheadFactor * std::fabs(u);
    const RoutePose aim = route_.poseAt(q.distance + lookahead);
    const float offset = lanes_.empty() ? 0.0f : lanes_[static_cast<std::size_t>(car.lane)];
    // Only near the lane: crossing to another must not wind the sum up.
    const float error = offset - q.lateral;
    // Farther out the sum is held, not cleared. Starting from zero, 2 s spent 0.5 m right of the
    // lane sum to 1.0 and move the aim 0.6 m left.
    if (std::fabs(error) < kLaneIntegralNear)
        car.drift = std::clamp(car.drift + error * dt, -kLaneIntegralMost, kLaneIntegralMost);
    const Vec3 target = aim.position + leftOf(aim.direction) * (offset + kLaneIntegralGain * car.drift);
    return std::clamp(groundAngleTo(state.position, state.forward, target) / kDragMaxSteerAngle, -1.0f, 1.0f);
}

float DragController::launchThrottle(Car& car, float throttle, const DragCarState& state, float raceTime, bool running,
                                     float dt) {
    if (!running) {
        // Waiting at the start rearms the launch, so it begins with full throttle allowed.
        car.launch = 1;
        return throttle;
    }
    if (raceTime >= kDragLaunchTime) return throttle;
    if (state.wheelSlip > kDragLaunchSlip)
        car.launch = std::max(kDragLaunchLeast, car.launch - kLaunchEaseRate * dt);
    else
        car.launch = std::min(1.0f, car.launch + kLaunchRecoverRate * dt);
    // The launch only ever lowers the throttle, so a lighter foot is kept.
    return std::min(throttle, car.launch);
}

DriveControls DragController::player(int index, const DriveControls& input, const DragCarState& state, float raceTime,
                                     bool running, float dt) {
    Car& car = at(index);
    const float push = std::fabs(input.steer);
    // One push moves one lane however long it is held; steer must drop below 0.3 before another
    // counts.
    if (push >= kDragLanePush && !car.pushed) {
        car.pushed = true;
        const int next = car.lane + (input.steer > 0 ? 1 : -1);
        car.lane = std::clamp(next, 0, std::max(0, static_cast<int>(lanes_.size()) - 1));
        // The sum corrected for the old lane and would pull the car off the new one.
        car.drift = 0;
    } else if (push < kDragLaneRelease) {
        car.pushed = false;
    }
    DriveControls c = input;
    c.steer = laneSteer(car, state, dt);
    c.throttle = launchThrottle(car, input.throttle, state, raceTime, running, dt);
    return c;
}

float DragController::shiftAim(const DragShiftWindow& window, int level) {
    const float weakness = static_cast<float>(9 - DriverAids::clampLevel(level)) / 9.0f;
    // With the point at 7000 rpm and a width of 1000, level 9 aims at 7000, level 3 at about 6557
    // and level 0 at 6335.
    return window.point - weakness * kWeakestShiftEarly * 0.95f * window.width;
}

DriveControls DragController::computer(int index, int level, const DragCarState& state, float raceTime, bool running,
                                       float dt) {
    Car& car = at(index);
    DriveControls c;
    c.automatic = false;
    c.steer = laneSteer(car, state, dt);
    c.throttle = launchThrottle(car, running ? 1.0f : 0.0f, state, raceTime, running, dt);
    const float rise = car.lastRpm > 0 ? std::max(0.0f, state.rpm - car.lastRpm) : 0.0f;
    // Stored before the early return, so the first running step already has a true rise.
    car.lastRpm = state.rpm;
    if (!running) return c;
    if (state.gear >= kGearFirst && state.gear < state.topGear && state.clutchEngaged && state.window.width > 0) {
        // Change up at the aim, or now when the next step would already
        // overshoot the narrow band above it that rates a change perfect.
        const float aim = shiftAim(state.window, level);
        // With aim 7000 and width 1000 the band ends at 7050: at 6980 rpm, rising 80 a step,
        // waiting would land on 7060, so it shifts now.
        if (state.rpm >= aim || state.rpm + rise >= aim + kDragPerfectShare * state.window.width) c.shift = 1;
    }
    // Comes after the launch limit so that the lift wins; throttle returns once the revs fall
    // below the margin.
    if (state.heat >= kDragHotEngine && state.rpm >= state.redline - kRedlineMargin) c.throttle = 0;
    return c;
}

// The lane is kept. A stale lastRpm would fake a rise and could trigger a shift.
void DragController::restart(int index) {
    Car& car = at(index);
    car.tracker.clear();
    car.lastRpm = 0;
    car.drift = 0;
}

}  // namespace velk
