#pragma once
// A hand-made mid-size rear-drive coupé for the physics tests: 1.3 t, 2.6 m
// wheelbase, six gears, 250 N·m of torque; and grounds to drive it on.
#include "engine/data/vehicle_params.h"
#include "engine/vehicle/car_physics.h"
#include "engine/world/ground_source.h"

#include <cmath>

namespace velk::test {

inline VehicleParams testCar() {
    VehicleParams p;
    p.name = "TESTCOUPE";
    p.fullName = "Test Coupe";
    p.centreOfMass = {0.05f, 0, 0.5f};
    // The first two wheels share the axle at x = 1.3, the last two the one at x = -1.3; within
    // each pair the positive y side comes first. The difference in x is the 2.6 m wheelbase.
    const float x[4] = {1.3f, 1.3f, -1.3f, -1.3f};
    const float y[4] = {0.76f, -0.76f, 0.78f, -0.78f};
    for (std::size_t i = 0; i < 4; ++i) {
        p.wheels[i].position = {x[i], y[i], 0.31f};
        p.wheels[i].tyreRadius = 0.31f;
        p.wheels[i].tyreWidth = 0.215f;
    }
    for (TyreParams& t : p.tyre) {
        t.peakSlipAngle = 8;
        t.nominalLoad = 2.5f;
        t.lateralGrip = 1.1f;
        t.longitudinalGrip = 1.2f;
    }
    p.mass = 1.3f;
    p.inertiaBox = {4.3f, 1.8f, 1.3f};
    // The diagonal of a 4 by 4 matrix, matching a solid box of inertiaBox's size: about x, 1.3 /
    // 12 · (1.8² + 1.3²) = 0.534. Change mass or box and these three values must be worked out
    // again.
    p.inertia = {0.534f, 0, 0, 0, 0, 2.19f, 0, 0, 0, 0, 2.35f, 0, 0, 0, 0, 1};
    p.inertiaScale = 1.2f;
    for (SuspensionParams& s : p.suspension) {
        s.progression = 2;
        s.springRate = 35;
        s.bumpDamping = 2.5f;
        s.reboundDamping = 3.5f;
        s.antiRoll = 10;
        s.bumpStop = 0.1f;
        s.fullExtension = -0.12f;
    }
    p.launchFactor = 0.5f;
    p.finalDrive = {4.1f, 4.1f};
    p.rearDriveShare = 1;
    p.clutchCapacity = 0.006f;
    p.gearCount = 6;
    p.clutchRate = 6;
    // The negative ratio is reverse and the zero is neutral; the six that follow must agree with
    // gearCount.
    p.ratios = {-3.2f, 0, 3.3f, 2.1f, 1.5f, 1.15f, 0.95f, 0.8f};
    p.idleRpm = 900;
    p.redlineRpm = 6500;
    p.maxRpm = 7000;
    p.engineInertia = 0.00018f;
    // In kilonewton metres, so the peak of 0.25 is 250 N·m.
    p.torque = {0.16f, 0.19f, 0.22f, 0.24f, 0.25f, 0.25f, 0.24f, 0.22f, 0.19f};
    p.torqueBonus = {};
    p.engineBrake = {0.03f, 0.05f, 0.07f};
    p.dragCoefficient = 0.0005f;
    p.downforce = {0.002f, 0.003f};
    p.downforceFactor = 1;
    p.steeringFactor = 1;
    p.brakeTorque = 0.2f;
    p.handbrakeTorque = 0.8f;
    p.brakeBalance = 0.35f;
    p.rearSlide = {0.5f, 0.5f};
    p.yawTorqueLimit = 0;
    p.nitrousCapacity = 6;
    p.nitrousShots = 3;
    p.nitrousTorque = 0.15f;
    return p;
}

inline constexpr float kFrame = 1.0f / 60;

// Steps the car for `seconds` of frames with the same controls.
inline void drive(CarPhysics& car, const DriveControls& controls, float seconds, float dt = kFrame) {
    // Rounds because the float quotient can land just under a whole number, and a plain cast would
    // then lose a frame. Time is therefore kept to the nearest step: 0.02 s at 1/60 is 1.2 frames
    // and runs one, and less than half a step runs none.
    const int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i) car.step(controls, dt);
}

inline DriveControls throttle(float amount, float steer = 0) {
    DriveControls c;
    c.throttle = amount;
    c.steer = steer;
    return c;
}

// A ground that is nowhere: the car falls and its wheels never touch.
class NoGround final : public GroundSource {
public:
    bool groundAt(const Vec3&, GroundContact&) const override { return false; }
};

// Flat ground that counts how often the car asks.
class CountingGround final : public GroundSource {
public:
    bool groundAt(const Vec3& point, GroundContact& contact) const override {
        // Counted before the flat ground answers, so a query that finds no ground counts too.
        ++queries;
        return flat.groundAt(point, contact);
    }
    // Mutable because groundAt() is const in the interface.
    mutable int queries = 0;
    FlatGround flat;
};

// Leaves height out, so movement on the suspension doesn't add to the distance.
inline float horizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every output a caller reads is a number.
inline bool carIsFinite(const CarPhysics& car) {
    if (!finite(car.position()) || !finite(car.velocity()) || !finite(car.angularVelocity())) return false;
    for (const Vec3& row : car.orientation().row)
        if (!finite(row)) return false;
    for (float v : {car.forwardSpeed(), car.speed(), car.slipAngle(), car.engineRpm(), car.longitudinalAcceleration(),
                    car.steeringAngle(), car.engineHeat(), car.clutchEngagement()})
        if (!std::isfinite(v)) return false;
    for (int i = 0; i < 4; ++i) {
        const WheelState& w = car.wheel(i);
        if (!finite(w.position) || !finite(w.tyreForce) || !std::isfinite(w.spin) || !std::isfinite(w.skid) ||
            !std::isfinite(w.normalForce) || !std::isfinite(w.slipVelocity))
            return false;
    }
    return true;
}

}  // namespace velk::test
