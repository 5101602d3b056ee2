#include "engine/vehicle/lookup_curve.h"

#include <algorithm>
#include <cmath>

namespace velk {

SampledCurve::SampledCurve(float from, float to, std::vector<float> values)
    : from_(from), to_(to), values_(std::move(values)) {}

float SampledCurve::operator()(float x) const {
    if (values_.empty()) return 0;
    const float last = static_cast<float>(values_.size() - 1);
    // A range of zero width (idle equal to the maximum in a bad record) has
    // only its ends; the division below would have no meaning.
    const float width = to_ - from_;
    if (!(width > 0)) return x > from_ ? values_.back() : values_.front();
    const float t = (x - from_) / width * last;
    if (!(t > 0)) return values_.front();
    if (t >= last) return values_.back();
    const auto i = static_cast<std::size_t>(t);
    const float f = t - static_cast<float>(i);
    return values_[i] + (values_[i + 1] - values_[i]) * f;
}

PairCurve::PairCurve(std::initializer_list<std::pair<float, float>> points) : points_(points) {}

PairCurve::PairCurve(std::vector<std::pair<float, float>> points) : points_(std::move(points)) {}

float PairCurve::operator()(float x) const {
    if (points_.empty()) return 0;
    if (!(x > points_.front().first)) return points_.front().second;
    if (x >= points_.back().first) return points_.back().second;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const auto& [x1, y1] = points_[i];
        if (x > x1) continue;
        const auto& [x0, y0] = points_[i - 1];
        const float width = x1 - x0;
        // Two points at one x make a step: the later one wins.
        if (!(width > 0)) return y1;
        return y0 + (y1 - y0) * (x - x0) / width;
    }
    return points_.back().second;
}

}  // namespace velk
