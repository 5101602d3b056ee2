#pragma once
// The fixed tables of the car physics: steering, damping, drift aid, tyre side
// force and the drive-class rows. Shared by the car's source files only.
#include "engine/vehicle/lookup_curve.h"

#include <array>
#include <cstdint>

namespace velk::car_tables {

inline constexpr float kDegreesPerRadian = 57.29578f;
inline constexpr float kMph = 0.44704f;  // m/s
inline constexpr float kGravity = 9.8f;

// Steering, over the speed in m/s or the size of the input.
const SampledCurve& maximumSteer();
const SampledCurve& steerSpeedFactor();
const SampledCurve& steerInputShape();
const SampledCurve& counterSteerDrift();
const SampledCurve& counterSteerOther();
const SampledCurve& steerRateByInputSpeed();
const SampledCurve& steerRateByInput();

// Body damping: angular damping over |ω|, the settle target over the larger
// of |ω|/2 and |v|/4, the airborne spin damping over |ω|.
const SampledCurve& angularDamping();
const SampledCurve& settleTarget();
const PairCurve& airborneDamping();

// Drift aid: strength over |slip| and the rear side-grip multiplier over the
// blended slip (both in radians).
const PairCurve& driftYawShape();
const SampledCurve& driftRearGrip();

// The nitrous torque shape over idle..redline.
const std::array<float, 9>& nitrousShape();

// Tyre side force over a = 6 × slip / peak slip (rows) and 0.8 × load /
// nominal load (columns 0..10 in steps of 2).
float sideForce(float a, float load);

// Grip of a ground surface, and the share of that grip the friction circle allows.
float surfaceGrip(std::uint8_t surface);
float surfaceLimit(std::uint8_t surface);

// One row of 27 values per drive class (front, all-wheel, rear): 0..2 the
// drift-aid strength per assist level, 3 the weight of the previous frame's
// slip in the drift grip, 23 the launch multiplier.
const std::array<float, 27>& driveClassRow(int driveClass);

// Throttle cut of the rev limiter by gear index.
float limiterCut(int gear);

}  // namespace velk::car_tables
