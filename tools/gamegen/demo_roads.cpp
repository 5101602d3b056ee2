/*
 * Turns the city layout into a road network of sections, spawn points, branches and junctions.
 * cityStreets first cuts the inner streets and the circuit wherever they meet, and each piece
 * becomes one section. cityRoadNetwork then compares the ends of all sections and links those that
 * share a crossing. That link rests on position alone, so pieces that meet must end on the same
 * point.
 */
#include "tools/gamegen/demo_roads.h"

#include <algorithm>
#include <cmath>

namespace velk::gamegen {
namespace {

// A target only: the real spacing is adjusted so that a whole number of steps fits the street.
constexpr float kNodeSpacing = 20;  // m between nodes along a street
constexpr int kCircuitLanes = 4;
constexpr int kInnerLanes = 2;

struct Street {
    std::vector<Point2> points;
    int lanes = kInnerLanes;
};

// Where a street ends at a crossing, seen by a car arriving there.
struct StreetEnd {
    // Section and node are indexes into the network's sections and that section's nodes.
    int section = 0;
    int node = 0;
    Point2 at;
    float inX = 0, inY = 0;  // direction of a car arriving
    int lanes = 0;
};

float distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<Point2> straight(Point2 a, Point2 b) {
    // Rounds to the nearest count, at least one, so there are always two points or more. A street
    // of 50 m gives 2.5, rounded to 3 steps of about 16.7 m.
    const int n = std::max(1, static_cast<int>(std::lround(distance(a, b) / kNodeSpacing)));
    std::vector<Point2> points;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        points.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    return points;
}

// The circuit's distance closest to a point, to a metre.
float circuitDistanceOf(const CityLayout& layout, Point2 p) {
    const float total = layout.circuitLength();
    float best = 0, bestGap = 1e30f;
    // Tries a point on each metre of the lap. The strict comparison below keeps the first of
    // equally close points.
    for (float d = 0; d < total; d += 1) {
        const CircuitPoint c = circuitPointAt(layout, d);
        const float gap = distance({c.x, c.y}, p);
        if (gap < bestGap) {
            bestGap = gap;
            best = d;
        }
    }
    return best;
}

std::vector<Street> cityStreets(const CityLayout& layout) {
    std::vector<Street> streets;
    const auto inner = layout.innerStreets();
    std::vector<Point2> crossings, onCircuit;
    for (const auto& [a, b] : inner) {
        onCircuit.push_back(a);
        onCircuit.push_back(b);
    }
    // Pairs a street of constant x with one of constant y, in that order only, so a crossing is
    // not added again with the two swapped. The comparisons are exact and ignore where the streets
    // end, so the layout's inner streets have to run along the axes and really cross.
    for (const auto& [a, b] : inner)
        for (const auto& [c, d] : inner)
            if (a.x == b.x && c.y == d.y) crossings.push_back({a.x, c.y});

    // The inner streets, cut at every crossing on them.
    for (const auto& [a, b] : inner) {
        std::vector<Point2> cuts{a, b};
        for (const Point2& c : crossings)
            if ((a.x == b.x && c.x == a.x) || (a.y == b.y && c.y == a.y)) cuts.push_back(c);
        // Sorting by distance from a puts a first and b last, so neighbours in the list bound one
        // piece. Two crossings on a street give three pieces.
        std::sort(cuts.begin(), cuts.end(), [&](Point2 p, Point2 q) { return distance(a, p) < distance(a, q); });
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) streets.push_back({straight(cuts[i], cuts[i + 1]), kInnerLanes});
    }

    // The circuit, cut where the inner streets meet it.
    const float total = layout.circuitLength();
    std::vector<float> cuts;
    for (const Point2& p : onCircuit) cuts.push_back(circuitDistanceOf(layout, p));
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const float from = cuts[i];
        float to = cuts[(i + 1) % cuts.size()];
        // The last piece runs past the lap's start. On a lap of 1000 m with cuts at 100 and 900,
        // it goes from 900 to 1100, 200 m in 10 steps, and fmod brings the distances back below
        // 1000. With a single cut, the piece is the whole lap.
        if (to <= from) to += total;
        const int n = std::max(1, static_cast<int>(std::lround((to - from) / kNodeSpacing)));
        Street street;
        street.lanes = kCircuitLanes;
        for (int k = 0; k <= n; ++k) {
            const float d = std::fmod(from + (to - from) * static_cast<float>(k) / static_cast<float>(n), total);
            const CircuitPoint c = circuitPointAt(layout, d);
            street.points.push_back({c.x, c.y});
        }
        // The ends exactly on the crossings, so the streets meet there.
        const auto nearest = [&](Point2 q) {
            return *std::min_element(onCircuit.begin(), onCircuit.end(),
                                     [&](Point2 a, Point2 b) { return distance(a, q) < distance(b, q); });
        };
        // The cuts are known only to a metre, so without this step the circuit's ends would miss
        // the inner streets' ends slightly.
        street.points.front() = nearest(street.points.front());
        street.points.back() = nearest(street.points.back());
        streets.push_back(std::move(street));
    }
    return streets;
}

RoadNodeEntry node(const std::vector<Point2>& points, std::size_t i, int lanes) {
    // The direction comes from the neighbours on both sides; at either end the node stands in for
    // the missing one. The floor on the length avoids dividing by zero when the points coincide.
    const Point2 prev = points[i == 0 ? 0 : i - 1];
    const Point2 next = points[std::min(i + 1, points.size() - 1)];
    const float dx = next.x - prev.x, dy = next.y - prev.y, l = std::max(std::hypot(dx, dy), 1e-3f);
    RoadNodeEntry n;
    n.position = {points[i].x, points[i].y, 0};
    n.across = {-dy / l, dx / l};  // to the left of the node order
    n.along = {dx / l, dy / l};
    // Right-hand traffic: lanes with the node order on the right half.
    const float width = 7.0f / static_cast<float>(lanes / 2);
    for (int k = 0; k < lanes / 2; ++k) {
        // Offsets are stored in 1/256 m, negative to the right. Two lanes are 7 m wide each, at
        // -896 and 896; four are 3.5 m wide, at -448 and -1344, then 448 and 1344. The first half
        // of the slots runs with the node order, the second against it.
        const float offset = width * (static_cast<float>(k) + 0.5f);
        const auto outer = static_cast<std::size_t>(k), inner = static_cast<std::size_t>(lanes / 2 + k);
        n.lanes[outer] = static_cast<std::int16_t>(std::lround(-offset * 256));
        n.laneBytes[outer] = 1;
        n.lanes[inner] = static_cast<std::int16_t>(std::lround(offset * 256));
        n.laneBytes[inner] = 2;
    }
    return n;
}

float turnAngle(const StreetEnd& from, const StreetEnd& into) {
    // Leaving along `into` means travelling against its arriving direction.
    const float ox = -into.inX, oy = -into.inY;
    // Gives 0 for straight on and a positive angle for a left turn. A car heading (1, 0) towards
    // an end whose arriving direction is (0, -1) leaves along (0, 1), a turn of +90 degrees.
    return std::atan2(from.inX * oy - from.inY * ox, from.inX * ox + from.inY * oy);
}

}  // namespace

RoadNetworkEntries cityRoadNetwork(const CityLayout& layout) {
    const std::vector<Street> streets = cityStreets(layout);
    RoadNetworkEntries network;
    std::vector<StreetEnd> ends;
    for (std::size_t s = 0; s < streets.size(); ++s) {
        const std::vector<Point2>& p = streets[s].points;
        RoadSectionEntry section;
        section.id = static_cast<std::int16_t>(s);
        section.flags[0] = streets[s].lanes == kCircuitLanes ? 1 : 0;
        for (std::size_t i = 0; i < p.size(); ++i) section.nodes.push_back(node(p, i, streets[s].lanes));
        network.sections.push_back(std::move(section));
        const std::size_t last = p.size() - 1;
        const auto unit = [](Point2 a, Point2 b) {
            const float l = std::max(distance(a, b), 1e-3f);
            return std::pair{(b.x - a.x) / l, (b.y - a.y) / l};
        };
        // Both directions point out of the section, from the neighbouring node to the end. This
        // needs two nodes, which cityStreets provides.
        const auto [sx, sy] = unit(p[1], p[0]);
        const auto [ex, ey] = unit(p[last - 1], p[last]);
        ends.push_back({static_cast<int>(s), 0, p[0], sx, sy, streets[s].lanes});
        ends.push_back({static_cast<int>(s), static_cast<int>(last), p[last], ex, ey, streets[s].lanes});
        RoadSpawnEntry spawn;
        spawn.section = static_cast<std::uint32_t>(s);
        // The middle node, rounded down: with 6 nodes, last is 5 and the spawn point is at node 2.
        spawn.nodeA = static_cast<std::int16_t>(last / 2);
        network.spawnPoints.push_back(spawn);
    }

    for (const StreetEnd& e : ends) {
        // Into the two streets that turn least from the way the car comes.
        std::vector<const StreetEnd*> ways;
        // The ends are complete by now, so pointers into the vector stay valid. Another end of the
        // same section is left out, so a car is not sent back into the street it came from.
        for (const StreetEnd& f : ends)
            if (&f != &e && distance(e.at, f.at) < 1 && !(f.section == e.section)) ways.push_back(&f);
        std::sort(ways.begin(), ways.end(), [&](const StreetEnd* a, const StreetEnd* b) {
            return std::fabs(turnAngle(e, *a)) < std::fabs(turnAngle(e, *b));
        });
        RoadNodeEntry& from = network.sections[static_cast<std::size_t>(e.section)].nodes[static_cast<std::size_t>(e.node)];
        for (std::size_t k = 0; k < ways.size() && k < 2; ++k) {
            // The index is taken before the branch is added, so it names the new entry. It is kept
            // in a byte, as are the section numbers, so neither may pass 255.
            from.branches[k] = static_cast<std::uint8_t>(network.branches.size());
            network.branches.push_back({static_cast<std::int16_t>(e.node), static_cast<std::int16_t>(ways[k]->node),
                                        static_cast<std::uint8_t>(e.section), static_cast<std::uint8_t>(ways[k]->section),
                                        {}});
        }
        // The major street keeps going: more lanes, or across the map on a tie.
        // Each end gets one junction with the most crossing street there, the
        // major end always on side A.
        const StreetEnd* crossing = nullptr;
        // For unit directions the cross product is the sine of the angle between them, so only
        // streets more than 30 degrees off parallel count. One straight ahead gives 0, a right
        // angle 1.
        float most = 0.5f;
        for (const StreetEnd* f : ways) {
            const float across = std::fabs(e.inX * f->inY - e.inY * f->inX);
            if (across > most) {
                most = across;
                crossing = f;
            }
        }
        // An end where streets only continue each other has branches but no junction.
        if (!crossing) continue;
        const auto major = [](const StreetEnd& a, const StreetEnd& b) {
            return a.lanes != b.lanes ? a.lanes > b.lanes : std::fabs(a.inX) > std::fabs(b.inX);
        };
        const StreetEnd& a = major(e, *crossing) ? e : *crossing;
        const StreetEnd& b = major(e, *crossing) ? *crossing : e;
        network.junctions.push_back({static_cast<std::uint8_t>(a.section), static_cast<std::uint8_t>(b.section),
                                     static_cast<std::int16_t>(a.node), static_cast<std::int16_t>(b.node)});
    }
    return network;
}

// Builds the network from the demo city's own layout, so roads and streets follow the same
// geometry.
void writeDemoRoads(ChunkWriter& bundle) { writeRoadNetwork(bundle, cityRoadNetwork(demoCityLayout())); }

}  // namespace velk::gamegen
