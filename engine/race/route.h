#pragma once
// The route a race follows: one route of a track's network as a chain of
// segments on the ground, with the queries that turn a car's position into
// its distance along the route, and the tracker that keeps those queries
// local from one frame to the next.
#include "engine/data/track_routes.h"
#include "engine/world/vec3.h"

#include <vector>

namespace velk {

struct RouteSegment {
    int startNode = 0;
    float startDistance = 0;  // along the route as stored (not reversed)
    float endDistance = 0;
    float dirX = 1;           // unit direction from the start node to the next
    float dirY = 0;
    float slope = 0;
    float length = 0;         // of the segment on the ground, always positive
};

// The answer to a route query. Distances and directions are those of the
// race: on a reversed route the distance runs from the other end and the
// direction points the other way.
struct RouteQuery {
    float distance = 0;     // d along the route, 0..length
    float progress = 0;     // d / length
    Vec3 point;             // the closest point on the route
    Vec3 direction{1, 0, 0};
    float lateral = 0;      // signed offset, positive to the left of the direction
    float offset = 0;       // distance from the route
    int segment = -1;
};

// One per participant: where the last query ended, so the next one searches
// only the segments nearby.
struct RouteTracker {
    int segment = -1;  // -1: none yet, search the whole route
    float x = 0;
    float y = 0;

    void clear() { segment = -1; }
};

// A position and a heading on the route (radians about z, 0 = +x).
struct RoutePose {
    Vec3 position;
    Vec3 direction{1, 0, 0};
    float heading = 0;
};

class Route {
public:
    // Route `routeIndex` of the network, driven backwards when `reverse`.
    // Throws "Route: Pfadindex außerhalb der Routentabelle" for an index
    // outside the table and "Route: weniger als zwei Knoten" when fewer than
    // two usable nodes remain.
    Route(const RouteNetwork& network, int routeIndex, bool reverse);

    // The tracked query: searches the segments near the tracker's last one
    // and updates the tracker.
    RouteQuery query(float x, float y, RouteTracker& tracker) const;
    // The query over every segment.
    RouteQuery query(float x, float y) const;

    // The point and direction at race distance `d` (wrapped on a closed route,
    // clamped to the ends of an open one).
    RoutePose poseAt(float d) const;
    // `d` brought into 0..length: wrapped on a closed route, clamped on an open one.
    float normalise(float d) const;

    float length() const { return length_; }
    bool closed() const { return closed_; }
    bool reversed() const { return reverse_; }
    const std::vector<Vec3>& nodes() const { return nodes_; }
    const std::vector<float>& nodeDistances() const { return distances_; }
    const std::vector<RouteSegment>& segments() const { return segments_; }

private:
    RouteQuery search(float x, float y, int first, int count) const;
    // A point relative to a segment's start node and its distance along the
    // segment, clamped to the segment.
    struct Projection {
        float px = 0, py = 0, t = 0;
    };
    Projection project(int segment, float x, float y) const;
    float squaredOffset(int segment, float x, float y) const;
    RouteQuery segmentQuery(int segment, float x, float y) const;

    std::vector<Vec3> nodes_;
    std::vector<float> distances_;
    std::vector<RouteSegment> segments_;
    float length_ = 0;
    bool closed_ = false;
    bool reverse_ = false;
};

// The route a race uses: the first closed route for lap races, the first open
// one for point-to-point races, else route 0.
int chooseRoute(const RouteNetwork& network, bool pointToPoint);

}  // namespace velk
