#include "tools/gamegen/demo_tracks.h"

#include "tools/gamegen/city_generator.h"
#include "tools/gamegen/city_layout.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/track_routes_writer.h"

#include <bit>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace velk::gamegen {
namespace {

constexpr int kLoopNodes = 48;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float loopLength() { return demoCityLayout().circuitLength(); }

// Nodes along the circuit from `from` metres on, `step` apart, with their
// distances counted from the first.
std::vector<RouteNodeEntry> circuitNodes(float from, float step, int count) {
    const CityLayout layout = demoCityLayout();
    std::vector<RouteNodeEntry> nodes;
    for (int i = 0; i < count; ++i) {
        const float distance = step * static_cast<float>(i);
        const CircuitPoint p = circuitPointAt(layout, from + distance);
        RouteNodeEntry n;
        n.x = p.x;
        n.y = p.y;
        n.distance = distance;
        nodes.push_back(n);
    }
    return nodes;
}

std::vector<RouteNodeEntry> loopNodes() { return circuitNodes(0, loopLength() / kLoopNodes, kLoopNodes); }

// A marker at a fraction of the circuit, `side` metres to the left of the
// driving direction, facing along the circuit (or against it).
MarkerEntry markerAt(std::string name, std::int32_t index, float fraction, float side = 0, bool backwards = false) {
    const CircuitPoint p = circuitPointAt(demoCityLayout(), fraction * loopLength());
    const float heading = p.heading + (backwards ? std::numbers::pi_v<float> : 0.0f);
    const float leftX = -std::sin(heading);
    const float leftY = std::cos(heading);
    // Heading in the game's 16-bit angle units.
    float turns = std::fmod(heading / kTwoPi, 1.0f);
    if (turns < 0) turns += 1.0f;
    const auto units = static_cast<std::int32_t>(turns * 65536.0f) & 0xFFFF;
    return MarkerEntry{std::move(name), index, p.x + leftX * side, p.y + leftY * side, 0.0f,
                       static_cast<std::int16_t>(units >= 32768 ? units - 65536 : units)};
}

enum class Applies : std::uint8_t { Both = 0, Forward = 1, Backward = 2 };

// A rectangular zone: kind, direction (x, y) and height as float32 at 4, 8
// and 12, the reset point at 28, the race direction it applies to at 24.
ZoneEntry zoneEntry(std::uint32_t kind, float minX, float minY, float maxX, float maxY, Applies applies,
                    float dirX = 0, float dirY = 0, std::array<float, 3> resetPoint = {}) {
    ZoneEntry z;
    z.values0 = {kind, std::bit_cast<std::uint32_t>(dirX), std::bit_cast<std::uint32_t>(dirY), 0, 0, 0};
    z.value24 = static_cast<std::uint8_t>(applies);
    z.point28 = resetPoint;
    z.corners = {{{minX, minY}}, {{maxX, minY}}, {{maxX, maxY}}, {{minX, maxY}}};
    return z;
}

}  // namespace

void writeDemoTrack1001Routes(ChunkWriter& w) {
    const std::vector<RouteNodeEntry> nodes = loopNodes();
    const RouteEntry loop{1, 0, kLoopNodes, 0, 0, loopLength(), 0};
    const CityLayout layout = demoCityLayout();
    const float right = layout.maxX();
    const float left = layout.minX();
    const float bottom = layout.minY();
    const std::vector<RouteEntry> routes{loop};
    const std::vector<ZoneEntry> zones{
        // Around the start: never wrong way while the grid sorts itself out.
        zoneEntry(0, -20, bottom - 20, 20, bottom + 20, Applies::Both),
        // Up the right-hand straight, each race direction with its own.
        zoneEntry(1, right - 15, -100, right + 15, 100, Applies::Forward, 0, 1),
        zoneEntry(1, right - 15, -100, right + 15, 100, Applies::Backward, 0, -1),
        // The strip beyond the bottom straight puts a car back on the route.
        zoneEntry(2, -200, bottom - 90, 200, bottom - 40, Applies::Both),
        // The strip beyond the left-hand straight puts a car on that straight,
        // outside the zone, facing the way of the race.
        zoneEntry(3, left - 90, -100, left - 40, 100, Applies::Forward, 0, -1, {left, 0, 0}),
        zoneEntry(3, left - 90, -100, left - 40, 100, Applies::Backward, 0, 1, {left, 0, 0}),
    };
    writeRouteContainer(w, routes, nodes, zones);

    // The grids stand behind their start lines in two columns, so the first
    // crossing is the start and lap 1 ends a whole circuit later.
    std::vector<MarkerEntry> markers{
        markerAt("ForwardStartLine", 0, 0.02f),   markerAt("ForwardFinishLine", 0, 0.02f),
        markerAt("SplitTimeBoundary1", 0, 0.33f), markerAt("SplitTimeBoundary2", 0, 0.66f),
        markerAt("SplitTimeBoundary3", 0, 0.80f), markerAt("BackwardStartLine", 0, 0.98f),
        markerAt("BackwardFinishLine", 0, 0.98f),
    };
    const float metre = 1.0f / loopLength();
    for (int k = 0; k < 6; ++k) {
        const float back = (8.0f + 10.0f * static_cast<float>(k / 2)) * metre;
        const float side = k % 2 == 0 ? 3.0f : -3.0f;
        markers.push_back(markerAt("ForwardStartingPosition", k, 0.02f - back, side));
        markers.push_back(markerAt("BackwardStartingPosition", k, 0.98f + back, -side, true));
    }
    writeMarkers(w, markers);
}

void writeDemoTrack1002Routes(ChunkWriter& w) {
    // The bottom straight from end to end, for sprints and drags, then the
    // circuit for lap races.
    const CityLayout layout = demoCityLayout();
    const float straight = layout.maxX() - layout.minX() - 2 * layout.cornerRadius;
    constexpr int kStraightNodes = 53;
    std::vector<RouteNodeEntry> nodes =
        circuitNodes(loopLength() - straight / 2, straight / (kStraightNodes - 1), kStraightNodes);
    // The finish of a race without a finish marker lies at the very end: the
    // last node's distance must be the length itself, not a rounding below it.
    nodes.back().distance = straight;
    const std::vector<RouteNodeEntry> loop = loopNodes();
    nodes.insert(nodes.end(), loop.begin(), loop.end());
    const std::vector<RouteEntry> routes{
        RouteEntry{0, 0, kStraightNodes, 0, 0, straight, 0},
        RouteEntry{1, kStraightNodes, kStraightNodes + kLoopNodes, 0, 0, loopLength(), 0},
    };
    writeRouteContainer(w, routes, nodes, {});
}

void writeDemoTrack1002(const std::filesystem::path& root) {
    CityOptions options = demoCityOptions();
    options.trackNumber = 1002;
    options.region = "HAFEN";
    writeCityFiles(root, options, buildCity(options), &writeDemoTrack1002Routes);
}

}  // namespace velk::gamegen
