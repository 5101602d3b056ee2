#pragma once
// Small hand-built tracks for the race rules: rectangles of nodes, markers,
// zones, and cars placed at a distance along a route.
#include "engine/data/name_hash.h"
#include "engine/data/track_routes.h"
#include "engine/race/race.h"
#include "engine/race/route.h"
#include "engine/world/ground_source.h"

#include <bit>
#include <cmath>
#include <string_view>
#include <vector>

namespace velk::test {

// A closed rectangle from (0, 0) along +x, counter-clockwise, one node every
// `step` metres and the stored distances along it.
inline RouteNetwork rectangleTrack(float width = 400, float height = 100, float step = 10, bool closed = true) {
    RouteNetwork n;
    const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    float distance = 0;
    for (int side = 0; side < 4; ++side) {
        const float* a = corners[side];
        const float* b = corners[(side + 1) % 4];
        const float sideLength = std::hypot(b[0] - a[0], b[1] - a[1]);
        const int steps = static_cast<int>(std::lround(sideLength / step));
        for (int k = 0; k < steps; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(steps);
            RouteNode node;
            node.x = a[0] + (b[0] - a[0]) * t;
            node.y = a[1] + (b[1] - a[1]) * t;
            node.distance = distance + sideLength * t;
            n.nodes.push_back(node);
        }
        distance += sideLength;
    }
    RouteRecord route;
    route.closed = closed;
    route.firstNode = 0;
    route.endNode = static_cast<std::int16_t>(n.nodes.size());
    route.length = closed ? distance : n.nodes.back().distance;
    n.routes.push_back(route);
    return n;
}

// An open straight along +x from (0, 0) with nodes every `step` metres.
inline RouteNetwork straightTrack(float length, float step = 10) {
    RouteNetwork n;
    for (float d = 0; d <= length + 0.001f; d += step) n.nodes.push_back(RouteNode{d, 0, 0, 0, {}, d});
    RouteRecord route;
    route.closed = false;
    route.endNode = static_cast<std::int16_t>(n.nodes.size());
    route.length = length;
    n.routes.push_back(route);
    return n;
}

inline TrackMarker marker(std::string_view name, std::int32_t index, float x, float y, float z = 0,
                          std::int16_t heading = 0) {
    return TrackMarker{nameHash(name), index, x, y, z, heading};
}

inline std::uint32_t floatBits(float v) { return std::bit_cast<std::uint32_t>(v); }

// An axis-aligned zone of `kind` with an optional direction, height, reset
// point and direction flag.
inline Zone zone(int kind, float minX, float minY, float maxX, float maxY, float dirX = 0, float dirY = 0,
                 float height = 0, Vec3 reset = {}, std::uint8_t directions = 0) {
    Zone z;
    z.values0 = {static_cast<std::uint32_t>(kind), floatBits(dirX), floatBits(dirY), floatBits(height), 0, 0};
    z.value24 = directions;
    z.point28 = {reset.x, reset.y, reset.z};
    z.corners = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
    return z;
}

// A car at race distance `d`, `side` metres left of the route, driving
// along it (or against it when `speed` is negative) with its nose that way.
inline ParticipantState carAt(const Route& route, float d, float speed = 30, float side = 0) {
    const RoutePose pose = route.poseAt(d);
    ParticipantState s;
    s.position = Vec3{pose.position.x - pose.direction.y * side, pose.position.y + pose.direction.x * side, 0};
    const float sign = speed < 0 ? -1.0f : 1.0f;
    s.forward = pose.direction * sign;
    s.velocity = pose.direction * speed;
    return s;
}

// Ground everywhere except inside a rectangle.
class GroundWithHole final : public GroundSource {
public:
    GroundWithHole(float minX, float minY, float maxX, float maxY) : minX_(minX), minY_(minY), maxX_(maxX), maxY_(maxY) {}
    bool groundAt(const Vec3& p, GroundContact& contact) const override {
        if (p.x >= minX_ && p.x <= maxX_ && p.y >= minY_ && p.y <= maxY_) return false;
        contact.height = 0;
        return true;
    }

private:
    float minX_, minY_, maxX_, maxY_;
};

}  // namespace velk::test
