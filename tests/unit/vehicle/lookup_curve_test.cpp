/*
 * Exercises two lookup curves, one built from evenly spaced samples over a range and one from
 * explicit input and output pairs. Both are called like functions, interpolate linearly between
 * neighbours and hold their end values outside the range. The other cases fix the answers for
 * input with no natural place on a curve: NaN, a range of no width, and tables with one value or
 * none.
 */
#include "engine/vehicle/lookup_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk {
namespace {

TEST(SampledCurve, InterpolatesBetweenEvenlySpacedSamples) {
    // Ten samples leave nine gaps of 160/9. So 160/18 is halfway through the first gap, (45 + 23)
    // / 2 = 34, and 2.5 gaps in lies halfway between 11 and 5.5, at 8.25.
    const SampledCurve curve(0, 160, {45, 23, 11, 5.5f, 4, 3.1f, 2.9f, 2.9f, 2.9f, 2.9f});
    const struct {
        float x, y;
    } cases[] = {
        {0, 45}, {160.0f / 9, 23}, {160.0f / 18, 34}, {160.0f / 9 * 2.5f, 8.25f}, {160, 2.9f},
    };
    for (const auto& c : cases) EXPECT_NEAR(curve(c.x), c.y, 1e-4f) << "x " << c.x;
}

TEST(SampledCurve, HoldsItsEndValuesOutsideTheRange) {
    const SampledCurve curve(900, 7000, {0.16f, 0.25f, 0.19f});
    EXPECT_FLOAT_EQ(curve(0), 0.16f);
    EXPECT_FLOAT_EQ(curve(-1e9f), 0.16f);
    EXPECT_FLOAT_EQ(curve(7001), 0.19f);
    EXPECT_FLOAT_EQ(curve(std::numeric_limits<float>::infinity()), 0.19f);
    // NaN compares false with everything, so the range checks alone don't place it; the curve must
    // settle on its first value.
    EXPECT_FLOAT_EQ(curve(std::nanf("")), 0.16f);
}

TEST(SampledCurve, RangeOfNoWidthGivesItsEnds) {
    const SampledCurve curve(1000, 1000, {1, 2, 3});
    EXPECT_FLOAT_EQ(curve(999), 1);
    EXPECT_FLOAT_EQ(curve(1000), 1);
    EXPECT_FLOAT_EQ(curve(1001), 3);
    // For a reversed range only a finite answer is required, not a particular one.
    const SampledCurve reversed(5, 1, {1, 2});
    EXPECT_TRUE(std::isfinite(reversed(3)));
}

TEST(SampledCurve, OneOrNoValues) {
    EXPECT_FLOAT_EQ(SampledCurve(0, 1, {7})(0.5f), 7);
    EXPECT_FLOAT_EQ(SampledCurve()(0.5f), 0);
}

TEST(PairCurve, InterpolatesBetweenPointsAndHoldsTheEnds) {
    const PairCurve curve{{0, 0}, {0.4f, 0}, {2, 20}};
    EXPECT_FLOAT_EQ(curve(-1), 0);
    EXPECT_FLOAT_EQ(curve(0.2f), 0);
    // 1.2 is halfway from 0.4 to 2, hence half of 20.
    EXPECT_NEAR(curve(1.2f), 10, 1e-5f);
    EXPECT_FLOAT_EQ(curve(2), 20);
    EXPECT_FLOAT_EQ(curve(100), 20);
    EXPECT_FLOAT_EQ(curve(std::nanf("")), 0);
}

TEST(PairCurve, TwoPointsAtOneInputMakeAStep) {
    // The drift aid's shape falls from 1 to 0 between 89 and 90 degrees; a
    // step written as two points at one x must not divide by zero.
    const PairCurve curve{{0, 0}, {1, 1}, {1, 5}, {2, 5}};
    EXPECT_FLOAT_EQ(curve(0.5f), 0.5f);
    // Exactly on the step the first of the two points wins.
    EXPECT_FLOAT_EQ(curve(1), 1);
    EXPECT_FLOAT_EQ(curve(1.5f), 5);
}

TEST(PairCurve, EmptyGivesZero) { EXPECT_FLOAT_EQ(PairCurve()(3), 0); }

}  // namespace
}  // namespace velk
