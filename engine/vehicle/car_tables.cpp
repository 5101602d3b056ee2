/*
 * Supplies the fixed curves and tables of the car physics. Each accessor of a curve builds a
 * function-local static on its first call and returns a reference to it, so callers share one
 * instance. Sampled curves spread their values evenly over the range given by their first two
 * arguments, pair curves name their own points, and both hold their end values outside. sideForce
 * interpolates in two directions through rowAt.
 */
#include "engine/vehicle/car_tables.h"

#include "engine/data/car_tuning.h"

#include <algorithm>
#include <cmath>

namespace velk::car_tables {

// Ten values over 0..160 lie 160 / 9, about 17.8, apart: 80 falls halfway between 4 and 3.1 and
// gives 3.55.
const SampledCurve& maximumSteer() {
    static const SampledCurve curve(0, 160, {45, 23, 11, 5.5f, 4, 3.1f, 2.9f, 2.9f, 2.9f, 2.9f});
    return curve;
}

const SampledCurve& steerSpeedFactor() {
    static const SampledCurve curve(0, 160, {1, 0.92f, 0.78f, 0.64f, 0.54f, 0.48f, 0.42f, 0.38f, 0.34f, 0.32f});
    return curve;
}

const SampledCurve& steerInputShape() {
    static const SampledCurve curve(0, 1, {1, 1.1f, 1.2f, 1.25f, 1.35f, 1.45f});
    return curve;
}

// The step from 0.6 to 1 fills the last quarter of the range, so 0.875 gives 0.8.
const SampledCurve& counterSteerDrift() {
    static const SampledCurve curve(0, 1, {0.525f, 0.55f, 0.575f, 0.6f, 1});
    return curve;
}

const SampledCurve& counterSteerOther() {
    static const SampledCurve curve(0, 1, {0.65f, 0.7f, 0.74f, 0.77f, 0.9f});
    return curve;
}

const SampledCurve& steerRateByInputSpeed() {
    static const SampledCurve curve(0, 10, {1, 1.1f, 2.2f, 3.1f, 3.7f, 4.5f});
    return curve;
}

const SampledCurve& steerRateByInput() {
    static const SampledCurve curve(0, 1, {1, 1.1f, 1.25f, 1.4f, 1.5f, 1.65f});
    return curve;
}

const SampledCurve& angularDamping() {
    static const SampledCurve curve(0, 10, {0.05f, 0.05f, 0.25f, 0.7f, 2, 5});
    return curve;
}

const SampledCurve& settleTarget() {
    static const SampledCurve curve(0, 1, {1.5f, 1, 0.6f, 0.22f, 0.06f, 0.03f, 0.015f, 0});
    return curve;
}

// Nothing up to 0.4, then 12.5 per unit: 1.2 gives 10, and from 2 on it stays at 20.
const PairCurve& airborneDamping() {
    static const PairCurve curve{{0, 0}, {0.4f, 0}, {2, 20}};
    return curve;
}

// The last two points drop the strength from full to nothing within one degree, and past 90
// degrees it stays 0.
const PairCurve& driftYawShape() {
    static const PairCurve curve{
        {0, 0}, {45 / kDegreesPerRadian, 0.7f}, {75 / kDegreesPerRadian, 0.9f}, {89 / kDegreesPerRadian, 1},
        {90 / kDegreesPerRadian, 0}};
    return curve;
}

const SampledCurve& driftRearGrip() {
    static const SampledCurve curve(0, 1, {1.1f, 0.93f, 0.86f, 0.82f, 0.8f, 0.792f, 0.78f, 0.77f, 0.765f, 0.76f});
    return curve;
}

const std::array<float, 9>& nitrousShape() {
    static const std::array<float, 9> shape{0.3f, 0.4f, 0.45f, 0.5f, 0.55f, 0.6f, 0.7f, 1, 0.7f};
    return shape;
}

namespace {

// Row 0 and column 0 are zero, so there is no force without slip or without load.
constexpr float kSideForce[7][6] = {
    {0, 0, 0, 0, 0, 0},
    {0, 1.2f, 2.3f, 3, 3, 2.8f},
    {0, 1.7f, 3.2f, 4.3f, 5.1f, 5.2f},
    {0, 1.8f, 3.5f, 4.9f, 5.8f, 6.1f},
    {0, 1.83f, 3.6f, 5, 5.96f, 6.4f},
    {0, 1.86f, 3.7f, 5.1f, 6.13f, 6.7f},
    {0, 1.9f, 3.8f, 5.2f, 6.3f, 7.1f},
};

float rowAt(int row, float column) {
    // Stopping at 4 keeps c + 1 inside the six columns; column 5 then becomes c = 4 with f = 1,
    // the last value.
    const int c = std::min(static_cast<int>(column), 4);
    const float f = std::min(column - static_cast<float>(c), 1.0f);
    return kSideForce[row][c] + (kSideForce[row][c + 1] - kSideForce[row][c]) * f;
}

}  // namespace

// For a = 2.5 and load 5 the column is 2.5: row 2 gives 3.75, row 3 gives 4.2, and the result is
// 3.975. A negative a yields 0, so the direction of the force is not carried here.
float sideForce(float a, float load) {
    // NaN in either input falls to the first row or column.
    const float column = std::clamp(std::isnan(load) ? 0.0f : load, 0.0f, 10.0f) / 2;
    if (!(a > 0)) return rowAt(0, column);
    if (a >= 6) return rowAt(6, column);
    // a is below 6 here, so row + 1 is at most the last row.
    const int row = static_cast<int>(a);
    const float f = a - static_cast<float>(row);
    return rowAt(row, column) + (rowAt(row + 1, column) - rowAt(row, column)) * f;
}

float surfaceGrip(std::uint8_t surface) {
    if (surface == 8) return 0.957875f;
    if (surface == 9) return 0.9813f;
    return 1;
}

float surfaceLimit(std::uint8_t surface) {
    if (surface == 8) return 0.97f;
    if (surface == 9) return 0.99f;
    return 1;
}

const std::array<float, 27>& driveClassRow(int driveClass) {
    // The rows of the drift tuning table: one table serves both.
    return kDriftTuningTable[static_cast<std::size_t>(std::clamp(driveClass, 0, 2))];
}

float limiterCut(int gear) {
    static constexpr float kCut[8] = {0.05f, 0.04f, 0.055f, 0.06f, 0.07f, 0.075f, 0.075f, 0.075f};
    return kCut[std::clamp(gear, 0, 7)];
}

}  // namespace velk::car_tables
