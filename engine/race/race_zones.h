#pragma once
// The zones of a track as the race rules read them: areas that say "never
// wrong way here", areas with a direction of their own, and reset zones that
// put a car back on the route or on a reset point of their own.
#include "engine/data/track_routes.h"
#include "engine/world/vec3.h"

#include <vector>

namespace velk {

enum class ZoneKind : int {
    NoWrongWay = 0,  // never wrong way inside
    Direction = 1,   // the zone's direction replaces the route's
    ResetToRoute = 2,
    ResetToPoint = 3,
};

// Which race direction a zone applies to (the record's byte at 24).
enum class ZoneDirections : int { Both = 0, Forward = 1, Backward = 2 };

// The fields of a zone record that the rules use: the kind is the record's
// first 32-bit value, the direction (x, y) and the height are float32 at 4, 8
// and 12, the reset point the three float32 at 28.
struct RaceZone {
    ZoneKind kind = ZoneKind::NoWrongWay;
    ZoneDirections directions = ZoneDirections::Both;
    float dirX = 0;   // zero when the record's direction is unusable
    float dirY = 0;
    float height = 0; // 0: any height; else applies to cars below it
    Vec3 resetPoint;
    std::vector<ZoneCorner> corners;

    bool contains(float x, float y) const;
    bool appliesTo(bool reverse) const;
    bool hasDirection() const { return dirX != 0 || dirY != 0; }
    bool isReset() const { return kind == ZoneKind::ResetToRoute || kind == ZoneKind::ResetToPoint; }
};

// The race zones of a track, kinds 0..3 in kind order (file order within a
// kind); other kinds and zones with unusable numbers are left out.
std::vector<RaceZone> raceZones(const RouteNetwork& network);

}  // namespace velk
