#include "engine/race/route.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velk {
namespace {

// Coordinates beyond this are no city's: such nodes are treated like NaN, so
// lengths and their squares stay finite in float arithmetic.
constexpr float kMaxCoordinate = 1.0e7f;
// Nodes closer than this to the previous one would give a segment without a
// direction.
constexpr float kMinSegment = 1.0e-3f;
// A closed route whose last node lies this close to its first drops the last.
constexpr float kClosingGap = 0.01f;
// The tracked query looks this many segments either way, and searches the
// whole route after a jump of more than kTrackJump metres.
constexpr int kTrackWindow = 3;
constexpr float kTrackJump = 128.0f;

bool usable(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

float planarDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

Route::Route(const RouteNetwork& network, int routeIndex, bool reverse) : reverse_(reverse) {
    if (routeIndex < 0 || static_cast<std::size_t>(routeIndex) >= network.routes.size())
        throw std::runtime_error("Route: Pfadindex außerhalb der Routentabelle");
    const RouteRecord& record = network.routes[static_cast<std::size_t>(routeIndex)];
    closed_ = record.closed;

    // The node range as the reader checked it; kept inside the table for
    // networks built by hand.
    const int nodeCount = static_cast<int>(network.nodes.size());
    const int first = std::clamp<int>(record.firstNode, 0, nodeCount);
    const int end = std::clamp<int>(record.endNode, first, nodeCount);
    std::vector<float> stored;
    for (int i = first; i < end; ++i) {
        const RouteNode& n = network.nodes[static_cast<std::size_t>(i)];
        if (!usable(n.x) || !usable(n.y)) continue;
        const Vec3 p{n.x, n.y, 0};
        // Two equal nodes in a row make a segment without a direction.
        if (!nodes_.empty() && planarDistance(nodes_.back(), p) < kMinSegment) continue;
        nodes_.push_back(p);
        stored.push_back(n.distance);
    }
    if (closed_) {
        while (nodes_.size() > 1 && planarDistance(nodes_.back(), nodes_.front()) < std::max(kClosingGap, kMinSegment)) {
            nodes_.pop_back();
            stored.pop_back();
        }
    }
    if (nodes_.size() < 2) throw std::runtime_error("Route: weniger als zwei Knoten");

    const std::size_t count = nodes_.size();
    const std::size_t segmentCount = closed_ ? count : count - 1;
    double geometric = 0;
    std::vector<double> cumulative{0.0};
    for (std::size_t s = 0; s < segmentCount; ++s) {
        geometric += planarDistance(nodes_[s], nodes_[(s + 1) % count]);
        cumulative.push_back(geometric);
    }

    length_ = record.length;
    if (!std::isfinite(length_) || length_ <= 0 || length_ > 4 * kMaxCoordinate)
        length_ = static_cast<float>(geometric);

    // The stored distances, when they rise strictly from about 0 and stay
    // within the length; else the positions' own, scaled to the length.
    bool storedUsable = std::isfinite(stored.front()) && std::fabs(stored.front()) < 1.0f;
    for (std::size_t i = 1; i < count && storedUsable; ++i)
        storedUsable = std::isfinite(stored[i]) && stored[i] > stored[i - 1];
    storedUsable = storedUsable && stored.back() <= length_ + 1.0f;
    // A closed route's last segment runs on to the length.
    if (closed_) storedUsable = storedUsable && stored.back() < length_;
    if (storedUsable) {
        distances_ = stored;
    } else {
        const double scale = static_cast<double>(length_) / geometric;
        for (std::size_t i = 0; i < count; ++i) distances_.push_back(static_cast<float>(cumulative[i] * scale));
    }

    for (std::size_t s = 0; s < segmentCount; ++s) {
        const Vec3& a = nodes_[s];
        const Vec3& b = nodes_[(s + 1) % count];
        RouteSegment segment;
        segment.startNode = static_cast<int>(s);
        segment.startDistance = distances_[s];
        segment.endDistance = s + 1 < count ? distances_[s + 1] : length_;
        segment.length = planarDistance(a, b);
        segment.dirX = (b.x - a.x) / segment.length;
        segment.dirY = (b.y - a.y) / segment.length;
        segment.slope = (b.z - a.z) / segment.length;
        segments_.push_back(segment);
    }
}

float Route::normalise(float d) const {
    if (!std::isfinite(d)) return 0;
    if (!closed_) return std::clamp(d, 0.0f, length_);
    float wrapped = std::fmod(d, length_);
    if (wrapped < 0) wrapped += length_;
    // fmod of a value just below a multiple can round up to the length itself.
    return wrapped >= length_ ? 0.0f : wrapped;
}

Route::Projection Route::project(int index, float x, float y) const {
    const RouteSegment& s = segments_[static_cast<std::size_t>(index)];
    const Vec3& a = nodes_[static_cast<std::size_t>(s.startNode)];
    Projection p;
    p.px = x - a.x;
    p.py = y - a.y;
    p.t = std::clamp(p.px * s.dirX + p.py * s.dirY, 0.0f, s.length);
    return p;
}

float Route::squaredOffset(int index, float x, float y) const {
    const RouteSegment& s = segments_[static_cast<std::size_t>(index)];
    const Projection p = project(index, x, y);
    const float dx = p.px - s.dirX * p.t;
    const float dy = p.py - s.dirY * p.t;
    return dx * dx + dy * dy;
}

RouteQuery Route::segmentQuery(int index, float x, float y) const {
    const RouteSegment& s = segments_[static_cast<std::size_t>(index)];
    const Vec3& a = nodes_[static_cast<std::size_t>(s.startNode)];
    const Projection p = project(index, x, y);
    RouteQuery q;
    q.segment = index;
    q.point = Vec3{a.x + s.dirX * p.t, a.y + s.dirY * p.t, a.z + s.slope * p.t};
    q.offset = std::sqrt(squaredOffset(index, x, y));
    q.lateral = s.dirX * p.py - s.dirY * p.px;
    float d = s.startDistance + (s.endDistance - s.startDistance) * (p.t / s.length);
    q.direction = Vec3{s.dirX, s.dirY, 0};
    if (reverse_) {
        d = length_ - d;
        q.direction = -q.direction;
        q.lateral = -q.lateral;
    }
    q.distance = normalise(d);
    q.progress = q.distance / length_;
    return q;
}

RouteQuery Route::search(float x, float y, int first, int count) const {
    const int n = static_cast<int>(segments_.size());
    int best = -1;
    float bestSquared = 0;
    for (int k = 0; k < count; ++k) {
        int index = first + k;
        if (closed_) index = ((index % n) + n) % n;
        if (index < 0 || index >= n) continue;
        const float squared = squaredOffset(index, x, y);
        // The first of equally close segments wins.
        if (best < 0 || squared < bestSquared) {
            best = index;
            bestSquared = squared;
        }
    }
    return segmentQuery(std::max(best, 0), x, y);
}

RouteQuery Route::query(float x, float y) const {
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    return search(x, y, 0, static_cast<int>(segments_.size()));
}

RouteQuery Route::query(float x, float y, RouteTracker& tracker) const {
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    const int n = static_cast<int>(segments_.size());
    const int last = tracker.segment;
    RouteQuery result;
    bool full = last < 0 || last >= n || std::hypot(x - tracker.x, y - tracker.y) > kTrackJump;
    if (!full) {
        result = search(x, y, last - kTrackWindow, 2 * kTrackWindow + 1);
        // A result at the window's edge may only be the nearest of the window.
        int apart = std::abs(result.segment - last);
        if (closed_) apart = std::min(apart, n - apart);
        full = n > 8 && apart == kTrackWindow;
    }
    if (full) result = query(x, y);
    tracker.segment = result.segment;
    tracker.x = x;
    tracker.y = y;
    return result;
}

RoutePose Route::poseAt(float d) const {
    const float raceDistance = normalise(d);
    const float raw = reverse_ ? normalise(length_ - raceDistance) : raceDistance;
    // The last segment that starts at or before the distance.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), raw,
                               [](float v, const RouteSegment& s) { return v < s.startDistance; });
    const RouteSegment& s = it == segments_.begin() ? segments_.front() : *(it - 1);
    const Vec3& a = nodes_[static_cast<std::size_t>(s.startNode)];
    const float span = s.endDistance - s.startDistance;
    const float t = span > 0 ? std::clamp((raw - s.startDistance) / span, 0.0f, 1.0f) * s.length : 0.0f;
    RoutePose pose;
    pose.position = Vec3{a.x + s.dirX * t, a.y + s.dirY * t, a.z + s.slope * t};
    pose.direction = Vec3{s.dirX, s.dirY, 0};
    if (reverse_) pose.direction = -pose.direction;
    pose.heading = std::atan2(pose.direction.y, pose.direction.x);
    return pose;
}

int chooseRoute(const RouteNetwork& network, bool pointToPoint) {
    for (std::size_t i = 0; i < network.routes.size(); ++i)
        if (network.routes[i].closed != pointToPoint) return static_cast<int>(i);
    return 0;
}

}  // namespace velk
