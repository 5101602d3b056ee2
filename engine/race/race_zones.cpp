/*
 * Turns a track's zone records into the form the race rules read, then tells whether a point lies
 * inside a zone and whether the zone counts for the driven direction. raceZones does its work in
 * one pass: it leaves out records it cannot use, scales directions to unit length and orders the
 * result. contains and appliesTo only read that result and keep no state.
 */
#include "engine/race/race_zones.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velk {
namespace {

// The record keeps raw 32-bit words, so the bits are reinterpreted, not converted: 0x3F800000
// reads as 1.0.
float floatAt(const Zone& zone, int i) { return std::bit_cast<float>(zone.values0[static_cast<std::size_t>(i)]); }

bool finite(float v) { return std::isfinite(v); }

}  // namespace

bool RaceZone::contains(float x, float y) const {
    // Crossing count of a ray towards +x; fewer than three corners enclose nothing.
    const std::size_t n = corners.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const ZoneCorner& a = corners[i];
        const ZoneCorner& b = corners[j];
        // Exactly one end must lie strictly above y. Where the outline passes through a corner at
        // the ray's height, one of its two edges counts, not both, and level edges drop out before
        // the division by b.y - a.y.
        if ((a.y > y) == (b.y > y)) continue;
        const float crossX = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x < crossX) inside = !inside;
    }
    return inside;
}

bool RaceZone::appliesTo(bool reverse) const {
    switch (directions) {
    case ZoneDirections::Forward: return !reverse;
    case ZoneDirections::Backward: return reverse;
    default: return true;
    }
}

std::vector<RaceZone> raceZones(const RouteNetwork& network) {
    std::vector<RaceZone> zones;
    for (const Zone& z : network.zones) {
        const std::uint32_t kind = z.values0[0];
        if (kind > 3) continue;
        RaceZone zone;
        zone.kind = static_cast<ZoneKind>(kind);
        zone.directions = z.value24 <= 2 ? static_cast<ZoneDirections>(z.value24) : ZoneDirections::Both;
        const float dx = floatAt(z, 1);
        const float dy = floatAt(z, 2);
        const float len = finite(dx) && finite(dy) ? std::hypot(dx, dy) : 0.0f;
        // A zero or unusable direction leaves the route's own in force.
        if (std::isfinite(len) && len > 1e-6f) {
            zone.dirX = dx / len;
            zone.dirY = dy / len;
        }
        const float height = floatAt(z, 3);
        zone.height = finite(height) ? height : 0.0f;
        zone.resetPoint = Vec3{z.point28[0], z.point28[1], z.point28[2]};
        // A reset point that is no place keeps such a zone from resetting to it.
        if (zone.kind == ZoneKind::ResetToPoint &&
            !(finite(zone.resetPoint.x) && finite(zone.resetPoint.y) && finite(zone.resetPoint.z)))
            continue;
        // Corners are dropped one by one; a zone left with fewer than three stays in the list, but
        // contains is false for it everywhere.
        for (const ZoneCorner& c : z.corners)
            if (finite(c.x) && finite(c.y)) zone.corners.push_back(c);
        zones.push_back(std::move(zone));
    }
    std::stable_sort(zones.begin(), zones.end(),
                     [](const RaceZone& a, const RaceZone& b) { return a.kind < b.kind; });
    return zones;
}

}  // namespace velk
