#pragma once
// The two kinds of lookup curve the car's tables are written in. Both
// interpolate linearly and hold their end values outside their range, so a
// table lookup never extrapolates into values the designers did not write.
#include <initializer_list>
#include <utility>
#include <vector>

namespace velk {

// Values at evenly spaced inputs from `from` to `to`.
class SampledCurve {
public:
    SampledCurve() = default;
    SampledCurve(float from, float to, std::vector<float> values);
    SampledCurve(float from, float to, std::initializer_list<float> values)
        : SampledCurve(from, to, std::vector<float>(values)) {}

    // The first value for inputs at or below `from` (and for NaN), the last at
    // or above `to`; a curve without values gives 0.
    float operator()(float x) const;

    float from() const { return from_; }
    float to() const { return to_; }
    const std::vector<float>& values() const { return values_; }

private:
    float from_ = 0;
    float to_ = 1;
    std::vector<float> values_;
};

// (x, y) points with rising x.
class PairCurve {
public:
    PairCurve() = default;
    PairCurve(std::initializer_list<std::pair<float, float>> points);
    explicit PairCurve(std::vector<std::pair<float, float>> points);

    // The first point's y below its x (and for NaN), the last point's y above
    // its x; a curve without points gives 0.
    float operator()(float x) const;

    const std::vector<std::pair<float, float>>& points() const { return points_; }

private:
    std::vector<std::pair<float, float>> points_;
};

}  // namespace velk
