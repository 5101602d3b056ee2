/*
 * Simulates one car as a rigid body on four wheels, with momentum, angular momentum, orientation
 * and centre of mass as its basic state. The constructor turns the vehicle record into usable
 * limits, curves and shift points, and a place call then sets the car on the ground. Each step
 * turns the pedals into engine, brake and gear requests, prepares values that hold for the frame
 * and integrates in short substeps. postStep finally derives speeds, slip and wheel outputs from
 * the basic state, and also runs after direct changes such as an impulse.
 */
#include "engine/vehicle/car_physics.h"

#include "engine/data/name_hash.h"
#include "engine/vehicle/car_tables.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velk {

using namespace car_tables;

namespace {

constexpr float kPi = 3.14159265f;
// The steering angle is kept in multiples of this, about 0.0055 degrees, or 65536 steps to a full
// turn.
constexpr float kSteerQuantum = 360.0f / 65536.0f;
// The longest frame a step will simulate; only absurd callers reach it.
constexpr float kLongestStep = 10.0f;

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// NaN needs its own test because clamp would pass it through; infinities end up at 0 or 1.
float unit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// Maps an angle to the range from -pi up to pi, and a non-finite one to 0. fmod keeps the sign of
// its input, hence the correction below zero: 4 becomes about -2.28, and -4 becomes 2.28.
float wrapAngle(float a) {
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    return a - kPi;
}


}  // namespace

// The ground is kept by address and must outlive the car. The order below matters: radii and the
// box come before inertia, engine speeds before the curves, and the curves before shift points and
// performance class.
CarPhysics::CarPhysics(const VehicleParams& params, const GroundSource& ground) : params_(params), ground_(&ground) {
    // Written as a negated comparison so that NaN is refused too. Six gears put the top gear at
    // index 7, the last one the shift tables hold.
    if (!(params.mass > 0) || !std::isfinite(params.mass) || params.gearCount < 1 || params.gearCount > 6)
        throw std::runtime_error("Auto " + params.name + ": Masse oder Gangzahl unplausibel");
    invMass_ = 1 / params.mass;

    // Wheels and geometry. A tyre without a radius would turn every wheel
    // speed into a division by zero; it counts as a small wheel instead.
    float rest = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const WheelParams& w = params.wheels[i];
        radius_[i] = std::max(finiteOr(w.tyreRadius, 0.3f), 0.05f);
        // The floor on the inertia takes effect for radii below about 0.16; a radius of 0.3 gives
        // 0.0018.
        wheelInertia_[i] = std::max(0.02f * radius_[i] * radius_[i], 0.0005f);
        // Sums how high the car's origin stands above the ground when each tyre just touches it
        // with no compression; the mean becomes the rest height used by place.
        rest += radius_[i] - finiteOr(w.position.z, 0);
    }
    restHeight_ = rest / 4;
    frontAxleX_ = finiteOr((params.wheels[0].position.x + params.wheels[1].position.x) / 2, 1.3f);
    rearAxleX_ = finiteOr((params.wheels[2].position.x + params.wheels[3].position.x) / 2, -1.3f);
    wheelBase_ = std::fabs(frontAxleX_ - rearAxleX_);
    frontTrack_ = std::fabs(finiteOr(params.wheels[0].position.y - params.wheels[1].position.y, 0));

    // Collision box: the tuning's box dimensions when the record has them,
    // else the wheel footprint with some body around it.
    const Vec3& box = params.inertiaBox;
    // NaN fails these comparisons, so a damaged box also takes the fallback.
    if (box.x > 0.5f && box.y > 0.5f && box.z > 0.3f && box.x < 30 && box.y < 10 && box.z < 10) {
        halfBox_ = box * 0.5f;
    } else {
        // These are half sizes: a wheelbase of 2.6 gives 2.2 along the car, and a track of 1.5
        // gives 0.9 across it.
        halfBox_ = {std::clamp(wheelBase_ / 2 + 0.9f, 1.0f, 10.0f),
                    std::clamp(frontTrack_ / 2 + 0.15f, 0.6f, 3.0f), 0.7f};
    }

    // Inertia. A tensor that cannot be inverted (zeros in a hand-made or
    // damaged record) is replaced by that of the collision box.
    Mat3 tensor;
    for (std::size_t r = 0; r < 3; ++r)
        tensor.row[r] = {params.inertia[r * 4], params.inertia[r * 4 + 1], params.inertia[r * 4 + 2]};
    Mat3 boxTensor;
    {
        const float m = params.mass;
        const float a = halfBox_.x * 2, b = halfBox_.y * 2, h = halfBox_.z * 2;
        boxTensor.row[0] = {m * (b * b + h * h) / 12, 0, 0};
        boxTensor.row[1] = {0, m * (a * a + h * h) / 12, 0};
        boxTensor.row[2] = {0, 0, m * (a * a + b * b) / 12};
    }
    // The diagonal is tested first, since a matrix can be invertible and still have a negative or
    // zero moment there.
    bool ok = tensor.row[0].x > 0 && tensor.row[1].y > 0 && tensor.row[2].z > 0;
    if (ok) invInertia_ = inverse(tensor, ok);
    if (!ok) {
        tensor = boxTensor;
        invInertia_ = inverse(tensor, ok);
    }
    const float scale = params.inertiaScale > 0 && std::isfinite(params.inertiaScale) ? params.inertiaScale : 1.0f;
    // Only the diagonal is scaled. The unscaled inverse is kept beside this one because
    // angularVelocity uses it.
    Mat3 scaled = tensor;
    scaled.row[0].x *= scale;
    scaled.row[1].y *= scale;
    scaled.row[2].z *= scale;
    invInertiaScaled_ = inverse(scaled, ok);
    if (!ok) invInertiaScaled_ = invInertia_;

    const float share = params.rearDriveShare;
    // Shares of exactly 0.2 and 0.8 count as all-wheel. NaN fails both tests and gives rear drive,
    // matching the fallback share of 1 used elsewhere.
    driveClass_ = share < 0.2f ? DriveClass::Front : share <= 0.8f ? DriveClass::AllWheel : DriveClass::Rear;

    // Engine speeds. The car's own check only covers mass and gears, so a
    // hand-made record may still have them out of order; the curves then
    // keep a usable range.
    idleRpm_ = params.idleRpm > 0 && std::isfinite(params.idleRpm) ? params.idleRpm : 800.0f;
    // Keeps idle below redline and redline at or below the maximum. With idle at 800 and no
    // redline or maximum in the record, both become 900, so no curve has an empty range.
    redlineRpm_ = std::max(finiteOr(params.redlineRpm, 0), idleRpm_ + 100);
    maxRpm_ = std::max(finiteOr(params.maxRpm, 0), redlineRpm_);
    idleSpeed_ = idleRpm_ * kRadPerSecondPerRpm;
    maxSpeed_ = maxRpm_ * kRadPerSecondPerRpm;
    engineInertia_ = std::max(finiteOr(params.engineInertia, 0), 1e-5f);

    std::vector<float> torque(9);
    for (std::size_t i = 0; i < 9; ++i) torque[i] = params.torque[i] + params.torqueBonus[i];
    torqueCurve_ = SampledCurve(idleRpm_, maxRpm_, std::move(torque));
    engineBrakeCurve_ = SampledCurve(idleRpm_, maxRpm_, {params.engineBrake[0], params.engineBrake[1], params.engineBrake[2]});
    const auto& shape = nitrousShape();
    // This curve ends at the redline, while the other two reach the maximum speed.
    nitrousCurve_ = SampledCurve(idleRpm_, redlineRpm_, std::vector<float>(shape.begin(), shape.end()));

    deriveShiftPoints();
    const float multiplier = driveClassRow(static_cast<int>(driveClass_))[23];
    // Interpolates between idle and redline before the drive class multiplier: 800 and 7000 with a
    // factor of 0.5 give 3900.
    launchRpm_ = (idleRpm_ + (redlineRpm_ - idleRpm_) * params.launchFactor) * multiplier;
    // Seeded from the name, so cars of the same name start with the same value.
    random_ = nameHash(params.name, 720);
    derivePerformanceClass();

    // Nitrous is counted in 4000 units per second of use, so a capacity of 2 becomes 8000.
    nitrousCapacity_ = std::round(std::max(0.0f, finiteOr(params.nitrousCapacity, 0)) * 4000);
    position_ = params.centreOfMass;
    engineSpeed_ = idleSpeed_;
    postStep(0);
}

// ---------------------------------------------------------------------------
// Derived values

float CarPhysics::gearRatio(int gear) const {
    // Neutral and indices outside the table give 0, which callers treat as a gear without drive.
    if (gear == kGearNeutral || gear < 0 || gear > 7) return 0;
    const float r = finiteOr(params_.ratios[static_cast<std::size_t>(gear)], 0);
    // Reverse drives backwards whichever sign the record gives it.
    return gear == kGearReverse ? -std::fabs(r) : r;
}

float CarPhysics::finalDriveOf(int axle) const { return finiteOr(params_.finalDrive[static_cast<std::size_t>(axle)], 0); }

// Leaves out the final drive, which scales all gears alike and so cannot change which of two gears
// pulls harder.
float CarPhysics::wheelTorqueAt(int gear, float rpm) const { return torqueCurve_(rpm) * gearRatio(gear); }

// Searches upward from the middle of the rev range in steps of 50 for the first speed at which the
// next gear would put more torque on the wheels. Without such a point the car shifts 100 below the
// redline.
void CarPhysics::deriveShiftPoints() {
    const int top = params_.gearCount + 1;
    const float middle = (idleRpm_ + redlineRpm_) / 2;
    for (int g = kGearFirst; g < top; ++g) {
        const float here = gearRatio(g);
        const float next = gearRatio(g + 1);
        float point = redlineRpm_ - 100;
        if (here > 0 && next > 0 && middle < redlineRpm_) {
            for (float rpm = middle; rpm < redlineRpm_; rpm += 50) {
                // At the same road speed the next gear turns the engine slower by the quotient of
                // the ratios: from 3 to 2, 6000 becomes 4000.
                if (wheelTorqueAt(g + 1, rpm * next / here) > wheelTorqueAt(g, rpm)) {
                    point = rpm;
                    break;
                }
            }
        }
        upShift_[static_cast<std::size_t>(g)] = point;
        // The down shift point is the up shift point of the gear below, seen at the same road
        // speed: 6000 with ratios 3 and 2 gives 4000.
        downShift_[static_cast<std::size_t>(g + 1)] = here > 0 ? point * (next / here) : 0;
    }
    upShift_[static_cast<std::size_t>(top)] = redlineRpm_;
    downShift_[kGearFirst] = idleRpm_;
}

// Adds up the acceleration left after drag at 74 evenly spaced speeds, taking the best gear at
// each, and sorts the total into four classes.
void CarPhysics::derivePerformanceClass() {
    // The driven wheels' radius and final drive, weighted by the torque split.
    const float share = std::clamp(finiteOr(params_.rearDriveShare, 1), 0.0f, 1.0f);
    const float radius = (radius_[0] + radius_[1]) / 2 * (1 - share) + (radius_[2] + radius_[3]) / 2 * share;
    const float finalDrive = finalDriveOf(0) * (1 - share) + finalDriveOf(1) * share;
    const float drag = std::max(0.0f, finiteOr(params_.dragCoefficient, 0));
    float sum = 0;
    for (int k = 0;; ++k) {
        const float v = 1.341082f * static_cast<float>(k);
        if (v > 98.346f) break;
        float best = 0;
        for (int g = kGearFirst; g <= params_.gearCount + 1; ++g) {
            const float ratio = gearRatio(g) * finalDrive;
            if (!(ratio > 0)) continue;
            // Below idle the clutch slips and the engine stays at idle.
            const float rpm = std::max(v / radius * ratio * kRpmPerRadPerSecond, idleRpm_);
            // A gear that would pass the redline cannot be used at this speed. If that holds for
            // all of them, the best force stays 0.
            if (rpm > redlineRpm_) continue;
            best = std::max(best, torqueCurve_(rpm) * ratio / radius);
        }
        const float surplus = (best - drag * v * v) * invMass_;
        // Speeds at which drag wins add nothing, rather than lowering the score.
        if (surplus > 0) sum += surplus;
    }
    performanceScore_ = sum;
    // The limits belong to the higher class: 120 gives class 1 and 240 gives class 3.
    performanceClass_ = sum < 120 ? 0 : sum < 180 ? 1 : sum < 240 ? 2 : 3;
}

float CarPhysics::upShiftRpm(int gear) const {
    return gear >= 0 && gear < 8 ? upShift_[static_cast<std::size_t>(gear)] : 0;
}

float CarPhysics::downShiftRpm(int gear) const {
    return gear >= 0 && gear < 8 ? downShift_[static_cast<std::size_t>(gear)] : 0;
}

DragShiftWindow CarPhysics::dragShiftWindow() const {
    DragShiftWindow w;
    if (gear_ < kGearFirst) return w;
    w.point = upShiftRpm(gear_);
    const float cls = static_cast<float>(std::clamp(performanceClass_, 0, 3));
    // A tenth of the shift speed, growing to double with the class and divided by the gear index.
    // At 7000, class 3 and factor 1 the width is 700 at index 2 and 350 at index 4.
    w.width = w.point * 0.1f * (cls / 3 + 1) / static_cast<float>(gear_) * dragWindowFactor_;
    return w;
}

// ---------------------------------------------------------------------------
// Settings

void CarPhysics::setMode(HandlingMode mode, int level) {
    mode_ = mode;
    level_ = std::clamp(level, 0, 2);
}

void CarPhysics::holdAtStart(bool held) {
    // Letting go puts the car in gear at once instead of waiting for the
    // driver's next request.
    if (held_ && !held) request_ = automatic_ ? kGearAutomatic : kGearFirst;
    held_ = held;
}

void CarPhysics::setTorqueMultiplier(float multiplier) {
    torqueMultiplier_ = std::isfinite(multiplier) ? std::max(1.0f, multiplier) : 1.0f;
}

void CarPhysics::setDragWindowFactor(float factor) {
    dragWindowFactor_ = std::isfinite(factor) && factor > 0 ? factor : 1.0f;
}

// ---------------------------------------------------------------------------
// Placing

void CarPhysics::place(float x, float y, float heading, float zHint) {
    if (!std::isfinite(heading)) heading = 0;
    const float c = std::cos(heading), s = std::sin(heading);
    orientation_.row[0] = {c, s, 0};
    orientation_.row[1] = {-s, c, 0};
    orientation_.row[2] = {0, 0, 1};
    GroundContact contact;
    float groundZ = zHint;
    // Looks for ground from one unit above the hint; if none is found, the hint itself serves as
    // ground height.
    if (ground_->groundAt({x, y, zHint + 1}, contact)) groundZ = contact.height;
    position_ = Vec3{x, y, groundZ + restHeight_} + carToWorld(params_.centreOfMass);

    momentum_ = angularMomentum_ = velocity_ = omega_ = force_ = torque_ = Vec3{};
    settle_ = 0;
    for (Wheel& w : wheels_) {
        w.spin = 0;
        w.direction = 0;
        w.compression = 0;
        w.compressionRate = 0;
        w.driveTorque = 0;
        w.excessTorque = 0;
        w.locked = false;
        w.force = Vec3{};
    }
    engineSpeed_ = idleSpeed_;
    gear_ = kGearNeutral;
    targetGear_ = kGearNeutral;
    clutchState_ = 1;
    clutch_ = 0;
    request_ = kGearAutomatic;
    shiftPending_ = false;
    limiterEnd_ = 0;
    shiftQuality_ = 0;
    engagedAt_ = -1;
    nitrousStart_ = 0;
    steerAngle_ = 0;
    lastSteer_ = 0;
    counterSteer_ = false;
    handbrakeRecovery_ = 1;
    reverseLatch_ = false;
    driftHandbrake_ = false;
    in_ = FrameInputs{};
    for (Wheel& w : wheels_) w.steer = 0;
    // Nitrous is filled on the first placing only, so putting the car back later keeps what is
    // left.
    if (!placedOnce_) {
        placedOnce_ = true;
        nitrousRemaining_ = nitrousCapacity_;
        const float capacity = std::max(0.0f, finiteOr(params_.nitrousCapacity, 0));
        nitrousCost_ = params_.nitrousShots > 0 ? capacity / static_cast<float>(params_.nitrousShots) * 4000 : 0;
    }
    frameSetup(0);
    wheelContacts();
    forwardSpeed_ = 0;
    // postStep with a zero dt leaves the acceleration and previous slip as they are, so the old
    // values must be cleared here.
    longitudinalAcceleration_ = 0;
    slipAngle_ = previousSlip_ = 0;
    postStep(0);
}

void CarPhysics::placeMoving(float x, float y, float heading, float zHint, float speed, bool engaged) {
    // Must come first, because it resets the motion, gears and wheels that are then set below.
    place(x, y, heading, zHint);
    if (!std::isfinite(speed)) speed = 0;
    speed = std::clamp(speed, -200.0f, 200.0f);
    momentum_ = orientation_.row[0] * (speed * params_.mass);
    velocity_ = orientation_.row[0] * speed;
    if (engaged) {
        const float share = std::clamp(finiteOr(params_.rearDriveShare, 1), 0.0f, 1.0f);
        const float radius = (radius_[0] + radius_[1]) / 2 * (1 - share) + (radius_[2] + radius_[3]) / 2 * share;
        const float finalDrive = finalDriveOf(0) * (1 - share) + finalDriveOf(1) * share;
        const int top = topGear();
        int chosen = top;
        float rpm = 0;
        // Takes the lowest gear whose up shift point lies above the engine speed, else the top
        // gear. At speed 30 with radius 0.3 and final drive 4, ratios 3, 2 and 1.4 give about
        // 11460, 7640 and 5350; with shift points at 6900 the third is chosen.
        for (int g = kGearFirst; g <= top; ++g) {
            rpm = speed / radius * gearRatio(g) * finalDrive * kRpmPerRadPerSecond;
            if (upShiftRpm(g) > rpm) {
                chosen = g;
                break;
            }
        }
        rpm = speed / radius * gearRatio(chosen) * finalDrive * kRpmPerRadPerSecond;
        gear_ = targetGear_ = chosen;
        clutchState_ = 3;
        clutch_ = 1;
        engineSpeed_ = std::clamp(rpm, idleRpm_, redlineRpm_) * kRadPerSecondPerRpm;
        for (std::size_t i = 0; i < 4; ++i) {
            // Spinning the wheels at road speed lets them start without slip along the car.
            wheels_[i].spin = speed / radius_[i];
            wheels_[i].direction = speed > 0 ? 1 : speed < 0 ? -1 : 0;
        }
    }
    forwardSpeed_ = speed;
    postStep(0);
}

// ---------------------------------------------------------------------------
// The frame

void CarPhysics::step(const DriveControls& controls, float dt) {
    // Zero, negative and non-finite times leave the car and its clock untouched, so later
    // divisions by dt are valid.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    dt = std::min(dt, kLongestStep);
    time_ += dt;
    float throttle = unit(controls.throttle);
    float brake = unit(controls.brake);
    float handbrake = unit(controls.handbrake);
    const float steer = std::isnan(controls.steer) ? 0.0f : std::clamp(controls.steer, -1.0f, 1.0f);
    automatic_ = controls.automatic;

    driftHandbrake_ = mode_ == HandlingMode::Drift && handbrake > 0.6f;

    // The second test wins, so the latch can only hold while rolling backwards at 2 or faster. It
    // then outlasts the pedal, making the throttle act as a brake until the car has slowed.
    if (brake > 0.6f) reverseLatch_ = true;
    if (forwardSpeed_ > -2) reverseLatch_ = false;

    // The brake pedal brakes while rolling forward and is the reverse pedal
    // when slow; rolling backwards fast, the throttle pedal brakes.
    const float v = forwardSpeed_;
    float wheelBrake = 0;
    float reverse = 0;
    if (v > 0.5f) {
        wheelBrake = brake;
    } else {
        reverse = brake;
        if (v < -30 || (reverseLatch_ && v < -2)) {
            wheelBrake = throttle;
            throttle = 0;
        }
    }
    // Half the reverse pedal already gives full reverse throttle. It must beat the throttle by
    // 0.2: brake 0.3 against throttle 0.5 gives 0.6 against 0.7, so the car stays out of reverse.
    const float reverseThrottle = std::min(1.0f, 2 * reverse);
    float engineThrottle = throttle;
    if (reverseThrottle > throttle + 0.2f) {
        engineThrottle = reverseThrottle;
        request_ = kGearReverse;
    } else {
        if (request_ == kGearReverse) request_ = controls.automatic ? kGearAutomatic : kGearFirst;
        // The pedal that is not driving backwards still holds the car (a
        // burnout brakes the front wheels at a standstill).
        wheelBrake = std::max(wheelBrake, reverse);
    }

    if (!controls.automatic) {
        if (request_ == kGearAutomatic) {
            // Switching to manual carries on from the current gear. Each step then moves the
            // request by at most one gear, between neutral and top.
            request_ = gear_;
            if (mode_ == HandlingMode::Drag && request_ < kGearFirst) request_ = kGearFirst;
        }
        if (controls.shift != 0 && request_ != kGearReverse)
            request_ = std::clamp(request_ + (controls.shift > 0 ? 1 : -1), kGearNeutral, topGear());
    } else if (request_ >= kGearFirst) {
        request_ = kGearAutomatic;
    }

    // Overrides whatever was requested above but leaves the engine throttle, so the engine can be
    // revved on the start line with at least half throttle.
    if (held_) {
        request_ = kGearNeutral;
        wheelBrake = 1;
    }

    updateSteering(steer, throttle, brake, handbrake, dt);
    updateNitrous(controls.nitrous);

    // When engine and brakes compete, the weaker side is dropped if below half: throttle 0.8 with
    // brake 0.3 releases the brake. A light throttle on its own is kept.
    if (!(engineThrottle > wheelBrake && engineThrottle > handbrake)) {
        if (engineThrottle < 0.5f) engineThrottle = 0;
    } else {
        if (wheelBrake < 0.5f) wheelBrake = 0;
        if (handbrake < 0.5f) handbrake = 0;
    }
    in_.throttle = engineThrottle;
    in_.brake = wheelBrake;
    in_.handbrake = handbrake;

    gearbox(request_);
    frameSetup(dt);

    // Adding one keeps each substep shorter than the limit even if dt is an exact multiple: twice
    // the limit gives three substeps.
    const int n = 1 + static_cast<int>(std::floor(dt / kLongestSubStep));
    const float h = dt / static_cast<float>(n);
    now_ = time_ - dt;
    for (int i = 0; i < n; ++i) {
        now_ += h;
        integrate(h);
        if (mode_ == HandlingMode::Drag) dragLaunch();
    }
    // Adding h repeatedly gathers rounding errors, so the clock is set back to the exact frame
    // time.
    now_ = time_;
    postStep(dt);
}

void CarPhysics::updateSteering(float steer, float throttle, float brake, float handbrake, float dt) {
    const float v = std::fabs(forwardSpeed_);
    const float size = std::fabs(steer);
    const float speedFactor = steerSpeedFactor()(v);
    // Braking widens the steering limit. With a speed factor of 1 the bracket is 1 at full
    // throttle, 1.4 when coasting and 1.8 with brake and handbrake fully applied.
    float limit = steerInputShape()(size) * maximumSteer()(v) *
                  (speedFactor * (1 - (throttle + 1 - (handbrake + brake) / 2) / 2) * 0.8f + 1);

    const float slip = forwardSpeed_ >= 1 ? slipAngle_ * kDegreesPerRadian : 0.0f;
    // Two thresholds prevent flicker: at a speed of 20 this turns on above 7 degrees of slip and
    // off below 5, so at 6 it keeps its state.
    if (!counterSteer_) {
        if (std::fabs(slip) > 7 && forwardSpeed_ >= 13.4108f) counterSteer_ = true;
    } else if (std::fabs(slip) < 5 || forwardSpeed_ < 17.8811f) {
        counterSteer_ = false;
    }
    // Opposite signs mean the driver steers against the slide. The limit then follows the slip, so
    // 20 degrees with a factor of 1.2 allow 24.
    if (steer * slip < 0 && (counterSteer_ || limit < std::fabs(slip))) {
        const float k = mode_ == HandlingMode::Drift ? counterSteerDrift()(size) : counterSteerOther()(size);
        limit = std::min(k * std::fabs(slip), k * 45);
    }
    const float target =
        std::clamp(std::min(45.0f, limit) * steer * finiteOr(params_.steeringFactor, 1), -45.0f, 45.0f);

    const float inputSpeed = std::fabs(steer - lastSteer_) / dt;
    // The largest change in degrees for this frame; scaling by dt keeps the steering rate
    // independent of frame length.
    const float most = steerRateByInputSpeed()(inputSpeed) * speedFactor * steerRateByInput()(size) * 110 * dt;
    float angle = steerAngle_ + std::clamp(target - steerAngle_, -most, most);
    if (std::fabs(angle) <= 1) angle = 0;
    steerAngle_ = std::round(angle / kSteerQuantum) * kSteerQuantum;
    lastSteer_ = steer;

    // Ackermann: the inner wheel turns by the angle, the outer one about the
    // same turning centre.
    const float inner = steerAngle_ / kDegreesPerRadian;
    float outer = inner;
    // An angle of 0 would divide by a zero tangent. With wheelbase 2.6, track 1.5 and 30 degrees
    // inside, the turning centre lies 4.5 away and the outer wheel gets about 23.4 degrees.
    if (inner != 0 && wheelBase_ > 0.1f && frontTrack_ > 0) {
        const float centre = wheelBase_ / std::tan(std::fabs(inner));
        outer = std::copysign(std::atan(wheelBase_ / (centre + frontTrack_)), inner);
    }
    // Steering left, the left wheel (0) is the inner one.
    wheels_[0].steer = inner > 0 ? inner : outer;
    wheels_[1].steer = inner > 0 ? outer : inner;
}

void CarPhysics::updateNitrous(bool request) {
    // A start time of 0 means nitrous is off. The caller must have advanced time_ first, so that a
    // real start is never 0.
    if (request && nitrousStart_ == 0 && nitrousRemaining_ > 0) {
        nitrousStart_ = time_;
        nitrousRemaining_ = std::max(0.0f, nitrousRemaining_ - nitrousCost_);
    }
    // Releasing the button does not end it here: 8000 remaining units last two seconds.
    if (nitrousStart_ != 0 && (time_ - nitrousStart_) * 4000 > nitrousRemaining_) endNitrous();
}

void CarPhysics::endNitrous() {
    if (nitrousStart_ == 0) return;
    const float elapsed = (time_ - nitrousStart_) * 4000;
    // Charges the time used, so stopping early keeps the rest.
    nitrousRemaining_ = std::max(0.0f, nitrousRemaining_ - elapsed);
    nitrousCost_ = 0;
    nitrousStart_ = 0;
}

void CarPhysics::stopNitrous() { endNitrous(); }

// Computes the loads, brake inputs and grip that hold for all substeps of a frame. It reads in_,
// which step must have filled before.
void CarPhysics::frameSetup(float dt) {
    const Vec3& com = params_.centreOfMass;
    const float span = frontAxleX_ - rearAxleX_;
    // A record with both axles at one x has no weight split; share it evenly.
    const float d = std::fabs(span) > 1e-3f ? (frontAxleX_ - com.x) / span * 0.5f : 0.25f;
    const float load =
        (params_.downforce[0] + params_.downforce[1]) * std::max(0.0f, forwardSpeed_) * params_.downforceFactor +
        params_.mass * kGravity;
    const float e = finiteOr(load, params_.mass * kGravity);
    wheels_[0].preload = wheels_[1].preload = (0.5f - d) * e;
    wheels_[2].preload = wheels_[3].preload = d * e;

    // Settling is ruled out above 0.3 throttle, or with four wheels down and the nose raised by
    // more than about 8.6 degrees.
    settleAllowed_ = !(in_.throttle > 0.3f || (wheelsOnGround_ == 4 && orientation_.row[0].z > 0.15f));

    // Grip recovery falls from 1 to 0.5 within 0.025 seconds of handbrake use and takes half a
    // second to return.
    if (in_.handbrake < 0.5f) handbrakeRecovery_ = std::min(1.0f, handbrakeRecovery_ + dt);
    else handbrakeRecovery_ = std::max(0.5f, handbrakeRecovery_ - 20 * dt);

    const float balance = finiteOr(params_.brakeBalance, 0.5f);
    const float front = 2 * (1 - balance) * in_.brake;
    float rear = 2 * balance * in_.brake;
    const float mph = speed_ / kMph;
    // For a burnout the rear brakes almost let go: at 5 mph their input is 0.25, and at rest 0.
    if (in_.throttle > 0.8f && in_.brake > 0.5f && mph < 10) rear = mph * 0.05f;
    const float handbrake = in_.handbrake + (in_.handbrake > 0.2f ? 0.5f : 0.0f);
    for (std::size_t i = 0; i < 4; ++i) {
        wheels_[i].brakeInput = i < 2 ? front : rear;
        wheels_[i].handbrakeInput = i < 2 ? 0 : handbrake;
    }

    const bool drift = mode_ == HandlingMode::Drift;
    float rearGrip = drift ? 1.0f : 0.85f;
    if (!drift) {
        const float slip = std::fabs(slipAngle_);
        float a = 1 + std::fabs(orientation_.row[0].z);
        // Slip adds up to 0.35 of rear grip to catch a slide. It is withheld under handbrake while
        // slip is below about 20 degrees, so that the handbrake can start one.
        if (!(in_.handbrake > 0.5f && slip < 0.349f))
            a += std::min(0.35f, speed_ / 30 * (params_.rearSlide[0] + params_.rearSlide[1]) * slip);
        rearGrip = ((finiteOr(a, 1) - 1) * handbrakeRecovery_ + 1) * 0.85f;
    }
    const float frontGrip = drift ? 1.0f : 0.85f;
    float boost = 1;
    if (mode_ == HandlingMode::Drag && nitrousStart_ != 0 && time_ - nitrousStart_ < 0.5f) boost = 0.6f;
    for (std::size_t i = 0; i < 4; ++i) {
        wheels_[i].grip = (i < 2 ? frontGrip : rearGrip) * boost;
        wheels_[i].lateralGrip = 1;
    }
}

// Reads the momentum instead of velocity_, which may be stale. Almost at rest the direction of
// travel means nothing and the slip is 0. Wrapping matters near pi: nose at 3 and travel at -3
// give about -0.28, not 6.
float CarPhysics::yawSlip() const {
    const Vec3 v = momentum_ * invMass_;
    if (v.x * v.x + v.y * v.y < 1e-4f) return 0;
    const Vec3& f = orientation_.row[0];
    return wrapAngle(std::atan2(f.y, f.x) - std::atan2(v.y, v.x));
}

// With a dt of 0 it refreshes the derived values but keeps acceleration and previous slip, so a
// push or a shift of position is not measured as driving.
void CarPhysics::postStep(float dt) {
    velocity_ = momentum_ * invMass_;
    omega_ = angularVelocity();
    const float forward = dot(velocity_, orientation_.row[0]);
    if (dt > 0) {
        // Needs the old forward speed, so it must run before the assignment below.
        longitudinalAcceleration_ = (forward - forwardSpeed_) / dt;
        previousSlip_ = slipAngle_;
    }
    forwardSpeed_ = forward;
    speed_ = length(velocity_);
    slipAngle_ = yawSlip();
    const Vec3& up = orientation_.row[2];
    wheelsOnGround_ = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Wheel& w = wheels_[i];
        WheelState& out = wheelOut_[i];
        // Wheels 0 and 1 use the front suspension, 2 and 3 the rear.
        const SuspensionParams& s = params_.suspension[i / 2];
        out.contact = w.contact;
        out.surface = w.surface;
        out.skid = w.contact ? std::min(1.0f, std::fabs(w.slipVelocity) / 6) : 0.0f;
        out.normalForce = w.contact ? w.normalForce : 0.0f;
        // A wheel in the air hangs at full extension, and its contact values below read as zero.
        out.compression = w.contact ? w.compression : finiteOr(s.fullExtension, 0);
        out.position = position_ + carToWorld(params_.wheels[i].position - params_.centreOfMass) + up * out.compression;
        out.groundNormal = w.normal;
        out.spin = w.spin;
        out.spinAngle = w.spinAngle;
        out.steerAngle = w.steer;
        out.slipVelocity = w.contact ? w.slipVelocity : 0.0f;
        out.sideVelocity = w.contact ? w.sideVelocity : 0.0f;
        out.slipAngle = w.contact ? w.slipAngle : 0.0f;
        out.locked = w.locked;
        out.tyreForce = w.contact ? w.force : Vec3{};
        if (w.contact) ++wheelsOnGround_;
    }
}

// ---------------------------------------------------------------------------
// Outputs

Vec3 CarPhysics::worldInverseInertia(const Mat3& inverseBody, const Vec3& v) const {
    // Turns the vector into car axes, applies the inverse inertia there and turns the result back
    // to world axes.
    return transposeTimes(orientation_, inverseBody * (orientation_ * v));
}

Vec3 CarPhysics::angularVelocity() const { return worldInverseInertia(invInertia_, angularMomentum_); }

CarPose CarPhysics::pose() const {
    CarPose p;
    p.forward = orientation_.row[0];
    p.left = orientation_.row[1];
    p.up = orientation_.row[2];
    // position_ is the centre of mass, so the rotated offset is taken off to get the car's origin.
    p.origin = position_ - carToWorld(params_.centreOfMass);
    return p;
}

Mat4 CarPhysics::poseMatrix() const {
    const CarPose p = pose();
    Mat4 m;
    // Each group of four holds one car axis, and the origin comes last.
    m.m = {p.forward.x, p.forward.y, p.forward.z, 0, p.left.x, p.left.y, p.left.z, 0,
           p.up.x,      p.up.y,      p.up.z,      0, p.origin.x, p.origin.y, p.origin.z, 1};
    return m;
}

void CarPhysics::applyImpulse(const Vec3& point, const Vec3& impulse) {
    // The whole impulse is ignored if any value is not finite, since NaN would stay in the
    // momentum for good.
    if (!std::isfinite(impulse.x) || !std::isfinite(impulse.y) || !std::isfinite(impulse.z)) return;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return;
    momentum_ = momentum_ + impulse;
    // The lever arm starts at the centre of mass, so an impulse through that point causes no
    // rotation.
    angularMomentum_ = angularMomentum_ + cross(point - position_, impulse);
    postStep(0);
}

// Shifts the car without touching momentum, so speed and spin carry on unchanged.
void CarPhysics::moveBy(const Vec3& offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) return;
    position_ = position_ + offset;
    postStep(0);
}

}  // namespace velk
