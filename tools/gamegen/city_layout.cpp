/*
 * Turns the street plan's grid dimensions into geometry: points along the rounded outer circuit,
 * the straight inner streets, and distances to the nearest centre line. Sampling the circuit goes
 * through circuitPointAt, which maps a travelled distance to a position and heading. The distance
 * query works without samples, combining the inner segments with an exact formula for the outline.
 * Both rely on a corner radius no larger than half the shorter side of the grid.
 */
#include "tools/gamegen/city_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velk::gamegen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float segmentDistance(float px, float py, Point2 a, Point2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float l2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point between the ends; a zero-length segment uses a, avoiding
    // a division by zero.
    const float t = l2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / l2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

}  // namespace

// The circuit is four straights and four quarter circles; walking it starts
// in the middle of the bottom straight heading +x.
CircuitPoint circuitPointAt(const CityLayout& l, float distance) {
    const float r = l.cornerRadius;
    const float w = l.maxX() - l.minX() - 2 * r, h = l.maxY() - l.minY() - 2 * r;
    const float arc = kPi / 2 * r;
    const float pieces[8] = {w, arc, h, arc, w, arc, h, arc};
    const float total = 2 * w + 2 * h + 4 * arc;
    float s = std::fmod(distance, total);
    // fmod keeps the sign of distance, so walking backwards from the start needs one lap added.
    if (s < 0) s += total;
    s += w / 2;  // start in the middle of the bottom straight
    if (s >= total) s -= total;
    // Corner centres, counter-clockwise from the bottom right.
    const Point2 centres[4] = {{l.maxX() - r, l.minY() + r}, {l.maxX() - r, l.maxY() - r},
                               {l.minX() + r, l.maxY() - r}, {l.minX() + r, l.minY() + r}};
    const Point2 starts[4] = {{l.minX() + r, l.minY()}, {l.maxX(), l.minY() + r}, {l.maxX() - r, l.maxY()},
                              {l.minX(), l.maxY() - r}};
    for (int i = 0; i < 8; ++i) {
        // The last piece takes whatever remains, so rounding in the subtractions cannot run past
        // the end.
        if (s > pieces[i] && i < 7) {
            s -= pieces[i];
            continue;
        }
        const int side = i / 2;
        const float heading = side * kPi / 2;
        if (i % 2 == 0) {
            const Point2 a = starts[side];
            return {a.x + std::cos(heading) * s, a.y + std::sin(heading) * s, heading};
        }
        // Each arc begins a quarter turn behind the heading: the first runs from -90 to 0 degrees
        // around its centre, joining the straights on both sides.
        const float angle = heading - kPi / 2 + s / r;
        const Point2 c = centres[side];
        return {c.x + r * std::cos(angle), c.y + r * std::sin(angle), heading + s / r};
    }
    return {};
}

float CityLayout::circuitLength() const {
    const float r = cornerRadius;
    return 2 * (maxX() - minX() - 2 * r) + 2 * (maxY() - minY() - 2 * r) + 2 * kPi * r;
}

std::vector<Point2> CityLayout::circuit(float step) const {
    const float total = circuitLength();
    // Rounding the count spreads the points evenly over the lap: with the default layout, step 10
    // gives 193 points about 10.007 apart. step must not be zero.
    const int n = std::max(4, static_cast<int>(std::lround(total / step)));
    std::vector<Point2> points;
    for (int i = 0; i < n; ++i) {
        const CircuitPoint p = circuitPointAt(*this, total * static_cast<float>(i) / static_cast<float>(n));
        points.push_back({p.x, p.y});
    }
    return points;
}

std::vector<std::pair<Point2, Point2>> CityLayout::innerStreets() const {
    std::vector<std::pair<Point2, Point2>> streets;
    // Starts at 1 because the outer edges belong to the circuit; three columns of 200 give streets
    // at x = -100 and 100.
    for (int i = 1; i < blockColumns; ++i) {
        const float x = minX() + blockSize * static_cast<float>(i);
        streets.push_back({{x, minY()}, {x, maxY()}});
    }
    for (int j = 1; j < blockRows; ++j) {
        const float y = minY() + blockSize * static_cast<float>(j);
        streets.push_back({{minX(), y}, {maxX(), y}});
    }
    return streets;
}

float CityLayout::streetDistance(float x, float y) const {
    float best = std::numeric_limits<float>::max();
    for (const auto& [a, b] : innerStreets()) best = std::min(best, segmentDistance(x, y, a, b));
    // The circuit: distance to the rounded rectangle's outline.
    const float r = cornerRadius;
    const float cx = std::clamp(x, minX() + r, maxX() - r), cy = std::clamp(y, minY() + r, maxY() - r);
    const float dx = x - cx, dy = y - cy;
    float d;
    if (dx != 0 || dy != 0) {
        // The outline lies r outside the inner rectangle, along sides and corners alike: by
        // default (290, 0) clamps to (260, 0), giving |30 - 40| = 10.
        d = std::fabs(std::hypot(dx, dy) - r);
    } else {
        // Inside the inner rectangle: to the nearest straight.
        d = std::min({x - minX(), maxX() - x, y - minY(), maxY() - y});
    }
    return std::min(best, d);
}

CityLayout demoCityLayout() { return CityLayout{}; }

}  // namespace velk::gamegen
