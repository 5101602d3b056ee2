// Engine, clutch, gearbox and the way their torque reaches the wheels.
#include "engine/vehicle/car_physics.h"
#include "engine/vehicle/car_tables.h"

#include <algorithm>
#include <cmath>

namespace velk {

using namespace car_tables;

namespace {

// How fast a gripping tyre's small slip fades, per second.
constexpr float kGripSlipDecay = 20;

// Zero for a standing wheel, so the brake term in updateWheelSpins doesn't push it either way.
float signOf(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

// Full torque up to 0.7, then a step down to about 0.91 and a straight fall to 0 at heat 1. At
// 0.85 it gives 0.5 / 1.1, about 0.45.
float heatTorqueFactor(float heat) {
    if (!(heat > 0.7f)) return 1;
    return std::max(0.0f, (1 - (heat - 0.7f) / 0.3f) / 1.1f);
}

// Wheels 0 and 1 are the front axle, 2 and 3 the rear, the same order that the axle * 2 indexing
// below relies on.
bool CarPhysics::driven(int wheel) const {
    switch (driveClass_) {
    case DriveClass::Front: return wheel < 2;
    case DriveClass::Rear: return wheel >= 2;
    case DriveClass::AllWheel: break;
    }
    return true;
}

// The engine speed the driven wheels would turn the engine at through the
// current gear.
float CarPhysics::wheelSideEngineSpeed() const {
    const float ratio = gearRatio(gear_);
    const float front = ratio * finalDriveOf(0) * (wheels_[0].spin + wheels_[1].spin) / 2;
    const float rear = ratio * finalDriveOf(1) * (wheels_[2].spin + wheels_[3].spin) / 2;
    switch (driveClass_) {
    case DriveClass::Front: return front;
    case DriveClass::Rear: return rear;
    case DriveClass::AllWheel: break;
    }
    return (front + rear) / 2;
}

// ---------------------------------------------------------------------------
// Gearbox

float CarPhysics::nextRandom() {
    // Each call scrambles the stored state and keeps it, so the same starting state gives the same
    // series. The mask drops the top bit, which keeps the result within 0 to 1.
    std::uint32_t x = random_ ^ 0x1D872B41u;
    x = (((x >> 5) ^ x) << 27) ^ (x >> 5);
    random_ = x;
    return static_cast<float>(x & 0x7FFFFFFFu) / static_cast<float>(0x7FFFFFFF);
}

// Only records the wish: gear_ itself changes in clutchStep once the clutch is fully out. An
// upshift in drag mode is also graded by how close the revs are to the shift point.
void CarPhysics::startShift(int target) {
    if (mode_ == HandlingMode::Drag && target > gear_ && gear_ >= kGearFirst) {
        const DragShiftWindow window = dragShiftWindow();
        const float rpm = engineRpm();
        if (rpm >= window.point) {
            // With a point of 7000 and a width of 400, revs from 7000 to just under 7020 score 1
            // and anything later -1.
            shiftQuality_ = rpm - window.point < 0.05f * window.width ? 1.0f : -1.0f;
        } else {
            // Too early: with the same window, b falls from 1 at 7000 to 0 at 6620. So 6810 gives
            // 0.5 and scores 0.85, 6700 scores 0.5 and 6600 scores 0.
            const float b = window.width > 0 ? 1 - (window.point - rpm) / (0.95f * window.width) : 0.0f;
            shiftQuality_ = b >= 0.5f ? 0.85f : b > 0 ? 0.5f : 0.0f;
        }
    }
    targetGear_ = target;
    shiftPending_ = true;
    // Drawn anew for each shift, between -100 and 0 rpm, so the automatic shift points vary a
    // little.
    upJitter_ = -100 * nextRandom();
    downJitter_ = -100 * nextRandom();
}

void CarPhysics::gearbox(int request) {
    if (request >= 0) {
        // Repeating a request that is already under way must not start the shift again, which
        // would grade it and draw the jitter a second time.
        if (request != gear_ && request != targetGear_) startShift(request);
        return;
    }
    // Automatic from here on. At or below neutral it heads for first; while the clutch is still
    // moving, only the target is changed.
    if (gear_ <= kGearNeutral) {
        if (clutchState_ == 3) {
            if (targetGear_ != kGearFirst || !shiftPending_) startShift(kGearFirst);
        } else {
            targetGear_ = kGearFirst;
        }
        return;
    }
    // Waits for an engaged clutch and a finished shift, so decisions aren't made on revs that are
    // still settling.
    if (clutchState_ != 3 || targetGear_ != gear_) return;

    const int g = gear_;
    const float rpm = engineRpm();
    const float upLimit = mode_ == HandlingMode::Drag ? maxRpm_ : redlineRpm_;
    const float upPoint = upShiftRpm(g) + upJitter_;
    float down = 0;
    float downLower = 1e30f;
    if (g == kGearFirst) {
        // With the throttle at 0.2 or more the limit is 0, which keeps the car in first.
        down = in_.throttle >= 0.2f ? 0.0f : idleRpm_ + 100;
    } else {
        down = downShiftRpm(g) + downJitter_;
        const float lowerRatio = gearRatio(g - 1);
        // Keeps a downshift from landing at the lower gear's own upshift point, which would make
        // the box hunt. With that point at 6000 below the redline and ratios of 1.5 over 2.0, the
        // limit is 5900 * 0.75 - 200 = 4225 rpm.
        if (g >= kGearFirst + 1 && lowerRatio > 0)
            downLower = std::min(upShiftRpm(g - 1) - 100, redlineRpm_) * gearRatio(g) / lowerRatio - 200;
    }
    if (rpm < std::min(upLimit, upPoint) || g == topGear()) {
        if (rpm <= down && rpm <= downLower) startShift(g - 1);
        return;
    }
    // Revs from an airborne or sliding wheel say little about road speed, so a single one holds
    // the upshift back.
    for (const Wheel& w : wheels_)
        if (!w.contact || std::fabs(w.slipVelocity) >= 4) return;
    startShift(g + 1);
}

// ---------------------------------------------------------------------------
// Clutch

void CarPhysics::clutchStep(float h, float c) {
    const bool neutral = gear_ == kGearNeutral;
    const float throttle = in_.throttle;
    const bool pulled = driftHandbrake_;
    // States: 0 opening, 1 open, 2 closing, 3 engaged. This first switch moves between them; the
    // second sets the throttle for the state just reached.
    switch (clutchState_) {
    case 0:
        if (clutch_ <= 0) clutchState_ = 1;
        break;
    case 1:
        // Gears change only here, with the clutch open. `c` is worked out again because the tests
        // below need the wheel side in the new gear.
        if (gear_ != targetGear_) {
            gear_ = targetGear_;
            c = wheelSideEngineSpeed();
        }
        // Without a pending shift, throttle or enough wheel speed the clutch stays open, so the
        // engine can idle at a standstill.
        if (!pulled && (shiftPending_ || throttle >= 0.3f || c > idleSpeed_)) {
            clutchState_ = 2;
            shiftPending_ = false;
        }
        break;
    case 2:
        // Closing fully isn't enough: the two sides must also be within 50 rad/s, since in state 3
        // the engine speed is taken from the wheels. Neutral has no wheel side to match.
        if (clutch_ >= 1 && (std::fabs(engineSpeed_ - c) <= 50 || neutral)) {
            clutchState_ = 3;
            engagedAt_ = now_;
        } else if (throttle < 0.3f && c <= idleSpeed_ && !neutral) {
            clutchState_ = 0;
        }
        // Comes last so that the handbrake overrides whatever was chosen above.
        if (pulled) clutchState_ = 1;
        break;
    default:
        if (throttle < 0.3f && c <= idleSpeed_) clutchState_ = 0;
        if (targetGear_ != gear_) {
            // Lets state 1 close the clutch again after the change even when the driver is off the
            // throttle.
            shiftPending_ = true;
            clutchState_ = 0;
        }
        if (pulled) clutchState_ = 1;
        break;
    }

    switch (clutchState_) {
    case 0:
    case 1: throttleMultiplier_ = pulled ? 1.0f : 0.0f; break;
    case 2: throttleMultiplier_ = pulled ? 1.0f : 0.7f; break;
    default: {
        throttleMultiplier_ = 1;
        const float t = now_ - engagedAt_;
        if (mode_ == HandlingMode::Drag && engagedAt_ >= 0 && t < 0.5f) {
            // A clean drag shift lifts the torque for half a second: quality 1 gives 3 times at
            // once, 2.6 times after 0.1 s and 1 at the end. Negative quality falls below 1 and is
            // ignored here.
            const float raised = 1 + 2 * 2 * (0.5f - t) * shiftQuality_;
            if (raised > 1) throttleMultiplier_ = raised;
        }
        break;
    }
    }

    // A record without a clutch rate would leave the clutch where it is
    // forever, and the car in its gear change.
    const float rate = params_.clutchRate > 0 && std::isfinite(params_.clutchRate) ? params_.clutchRate : 10.0f;
    float factor = 1;
    // A good shift moves the clutch up to twice as fast; a late one slows it to 0.35 above first
    // gear.
    if (shiftQuality_ > 0) factor = shiftQuality_ + 1;
    else if (shiftQuality_ < 0 && gear_ > kGearFirst) factor = 0.35f;
    const float direction = clutchState_ >= 2 ? 1.0f : -1.0f;
    // At a rate of 10 and steps of 0.01 s the clutch moves 0.1 a step, so a full stroke takes ten
    // steps.
    clutch_ = std::clamp(clutch_ + h * rate * direction * factor, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Engine

float CarPhysics::engineTorque() const {
    const float rpm = engineRpm();
    const bool cutting = now_ < limiterEnd_;
    // During a limiter cut the throttle counts as closed, so the engine brake below acts in full.
    const float throttle = cutting ? 0.0f : in_.throttle;
    float t = torqueCurve_(rpm) * throttle * throttleMultiplier_ * torqueMultiplier_;
    if (params_.hasExtra) t *= 1.05f;
    if (nitrousStart_ != 0) {
        // Added after the throttle factors, so neither the pedal nor the clutch state scales it;
        // only heat does.
        float boost = nitrousCurve_(rpm) * params_.nitrousTorque;
        if (mode_ == HandlingMode::Drag && now_ - nitrousStart_ < 0.5f) boost *= 1.5f;
        t += boost;
    }
    // Applied before the braking is subtracted: a hot engine loses pull but none of its drag.
    t *= heatTorqueFactor(heat_);
    float braking = engineBrakeCurve_(rpm) * (1 - throttle);
    if (cutting && gear_ != kGearNeutral) braking *= 4;
    t -= braking;
    if (gear_ == kGearNeutral && t < 0) t *= 0.85f;
    return finiteOr(t, 0);
}

void CarPhysics::engineHeat(float h) {
    // Heats at 0.35 a second, about 2.7 s from cold to 0.95, and cools at 0.1. Dropping below 0.95
    // restarts the one second that leads to `blown_`.
    if (engineRpm() >= redlineRpm_) heat_ = std::min(1.0f, heat_ + 0.35f * h);
    else heat_ = std::max(0.0f, heat_ - 0.1f * h);
    if (heat_ >= 0.95f) {
        hotTime_ += h;
        if (hotTime_ > 1) blown_ = true;
    } else {
        hotTime_ = 0;
    }
}

// The inverse of wheelSideEngineSpeed: sets the driven wheels' spin so that they would turn the
// engine at `engineSide`.
void CarPhysics::matchDrivenWheels(float engineSide) {
    const float ratio = gearRatio(gear_);
    for (int axle = 0; axle < 2; ++axle) {
        if (!driven(axle * 2)) continue;
        const float g = ratio * finalDriveOf(axle);
        // Without a usable ratio there is no wheel speed to solve for, and dividing would blow the
        // spin up.
        if (std::fabs(g) < 1e-6f) continue;
        Wheel& a = wheels_[static_cast<std::size_t>(axle * 2)];
        Wheel& b = wheels_[static_cast<std::size_t>(axle * 2 + 1)];
        const float target = engineSide / g;
        if (speed_ < 40 * kMph || a.contact == b.contact) {
            a.spin = b.spin = target;
        } else {
            // With only one wheel on the ground at speed, the difference between the two is kept:
            // 80 and 100 with a target of 85 become 75 and 95.
            const float shift = target - (a.spin + b.spin) / 2;
            a.spin += shift;
            b.spin += shift;
        }
    }
}

void CarPhysics::drivetrain(float h) {
    // Must come first: it may change gear_, and the ratio and wheel-side speed below have to
    // belong to the new gear.
    clutchStep(h, wheelSideEngineSpeed());

    const float ratio = gearRatio(gear_);
    const bool inGear = gear_ != kGearNeutral && ratio != 0;
    const bool coupled = inGear && clutchState_ == 3;
    const bool slipping = inGear && (clutchState_ == 0 || clutchState_ == 2) && clutch_ > 0;
    const float torque = engineTorque();
    const float c = wheelSideEngineSpeed();

    float passed = 0;
    if (coupled) {
        passed = torque;
    } else if (slipping) {
        const float difference = engineSpeed_ - c;
        float capacity = std::max(0.0f, finiteOr(params_.clutchCapacity, 0));
        const float fast = 2000 * kRadPerSecondPerRpm;
        // The difference changed sign since the last slipping step, so the clutch is swinging
        // about the matching speed; less capacity at high revs calms it.
        if (difference * clutchDifference_ < 0 && engineSpeed_ > fast && c > fast) capacity *= 0.3f;
        passed = std::clamp(clutch_ * capacity * difference, -300.0f, 300.0f);
        // Within one sub-step the clutch may at most halve the speed
        // difference; a stiffer clutch from the record would make the engine
        // swing past the wheels and back.
        const float most = std::fabs(difference) * engineInertia_ / h * 0.5f;
        passed = std::clamp(passed, -most, most);
        clutchDifference_ = difference;
    }

    // Torque split between the axles and, per axle, the differential.
    const float share = std::clamp(finiteOr(params_.rearDriveShare, 1), 0.0f, 1.0f);
    for (int axle = 0; axle < 2; ++axle) {
        Wheel& a = wheels_[static_cast<std::size_t>(axle * 2)];
        Wheel& b = wheels_[static_cast<std::size_t>(axle * 2 + 1)];
        const float g = ratio * finalDriveOf(axle);
        const float axleShare = axle == 0 ? 1 - share : share;
        const float threshold = a.contact && b.contact ? 0.35f : 0.5f;
        const float sum = a.spin + b.spin;
        float pa = 0.5f, pb = 0.5f;
        // Torque follows each wheel's part of the summed spin until one falls below the threshold;
        // then the slower wheel gets 0.825. Spins of 30 and 70 give 0.3, under 0.35, so the first
        // wheel gets it. With a wheel in the air the threshold is 0.5 and the smallest difference
        // is enough.
        if (std::fabs(sum) >= 1e-5f) {
            pa = a.spin / sum;
            pb = b.spin / sum;
            if (pa < threshold) {
                pa = 0.825f;
                pb = 0.175f;
            } else if (pb < threshold) {
                pa = 0.175f;
                pb = 0.825f;
            }
        }
        a.driveTorque = passed * g * axleShare * pa;
        b.driveTorque = passed * g * axleShare * pb;
        // Coupled to the engine, a wheel also turns its share of the engine.
        const float coupling = coupled ? engineInertia_ * g * g * axleShare : 0.0f;
        // Inertia seen through gearing grows with the square of the ratio: an engine inertia of
        // 0.2 at g = 10, full axle share and an even split adds 10 to each wheel.
        a.inertia = wheelInertia_[static_cast<std::size_t>(axle * 2)] + coupling * pa;
        b.inertia = wheelInertia_[static_cast<std::size_t>(axle * 2 + 1)] + coupling * pb;
    }

    // Needs the torques and inertias set above; the spins are integrated afterwards and `after` is
    // read from the result.
    tyres(h);
    updateWheelSpins(h);

    const float after = wheelSideEngineSpeed();
    if (coupled) {
        // Engaged, the engine turns with the driven wheels; pushing, it
        // follows them at once, coasting it is dragged up more slowly.
        const bool pushing = in_.throttle > 0.2f && torque > 0;
        if (pushing) engineSpeed_ = after;
        else if (after > engineSpeed_) engineSpeed_ += (after - engineSpeed_) * 0.04f;
        else engineSpeed_ = after;
        const float limited = std::clamp(finiteOr(engineSpeed_, idleSpeed_), idleSpeed_, maxSpeed_);
        // When the engine hits its speed limit under power, the wheels are brought back to it, or
        // they would keep running ahead of the engine.
        if (pushing && limited != engineSpeed_) matchDrivenWheels(limited);
        engineSpeed_ = limited;
    } else {
        // What the clutch passes to the wheels is taken from the engine; with the clutch open
        // `passed` is 0 and it revs freely. The clamp below holds it at idle, so it can't stall.
        engineSpeed_ += h * (torque - passed) / engineInertia_;
        engineSpeed_ = std::clamp(finiteOr(engineSpeed_, idleSpeed_), idleSpeed_, maxSpeed_);
    }

    // A new cut starts only after the last has run out. engineTorque reads limiterEnd_ on later
    // steps.
    if (now_ >= limiterEnd_ && engineRpm() > maxRpm_ - 50) limiterEnd_ = now_ + limiterCut(gear_);
    if (mode_ == HandlingMode::Drag) engineHeat(h);
}

void CarPhysics::updateWheelSpins(float h) {
    for (Wheel& w : wheels_) {
        const float before = w.spin;
        // The index comes from the wheel's address, so `w` must stay a reference into wheels_, not
        // a copy.
        const float r = radius_[static_cast<std::size_t>(&w - wheels_.data())];
        if (w.contact && w.locked) {
            w.spin = 0;
        } else if (w.contact && w.gripping) {
            // A gripping tyre rolls with the ground: its small slip dies away
            // and only the torque it could not pass builds it up, until the
            // tyre lets go and slides.
            const float kept = (w.spin * r - w.forwardVelocity) * std::max(0.0f, 1 - h * kGripSlipDecay);
            // A slip of 0.5 with h = 0.01 keeps 0.8 of itself, 0.4; the rest of the spin is the
            // ground speed over the radius.
            w.spin = (w.forwardVelocity + kept) / r + h * w.excessTorque / w.inertia;
        } else {
            float torque = w.driveTorque - signOf(w.spin) * w.brakeTorque - w.spin * 0.002f;
            // The tyre's force on the road acts back on the wheel through its radius.
            if (w.contact) torque -= w.longitudinal * r;
            const float slipBefore = w.spin * r - w.forwardVelocity;
            w.spin += h * torque / w.inertia;
            // A sliding tyre that catches up with the ground grips again
            // rather than overshooting into a slide the other way.
            if (w.contact && slipBefore * (w.spin * r - w.forwardVelocity) < 0) w.spin = w.forwardVelocity / r;
        }
        // A gripping wheel is left out because it follows the ground and may rightly pass through
        // zero when the car starts to roll the other way.
        if (!(w.contact && w.gripping)) {
            // A brake stops a wheel; it never turns it the other way.
            if ((before > 0 && w.spin < 0) || (before < 0 && w.spin > 0)) w.spin = 0;
        }
        // Done before the angle is advanced, since one bad value added to spinAngle would stay
        // there.
        if (!std::isfinite(w.spin)) w.spin = 0;
        w.direction = w.spin > 0 ? 1 : w.spin < 0 ? -1 : 0;
        w.spinAngle += w.spin * h;
    }
}

}  // namespace velk
