/*
 * Finds a smooth path along a route by dynamic programming over a grid, then spaces it evenly for
 * the drivers. searchLine marks the cells that stand on road-level ground with no wall towards the
 * centre, carries the cheapest cost per pair of neighbouring offsets from station to station, and
 * walks the recorded choices back. racingRoad runs it over the whole route and passes the line and
 * both road edges through resampleLine, so the three lists match entry for entry. Positive offsets
 * lie to the left of the route.
 */
#include "engine/race/race_line.h"

#include "engine/race/computer_driver.h"
#include "engine/race/driver_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velk {
namespace {

// An offset pair that no line has reached; being infinite, it loses to every real cost.
constexpr float kBlocked = std::numeric_limits<float>::infinity();
constexpr float kWallHeight = 0.6f;   // m above the ground: a car's flanks
constexpr float kStepHeight = 1.5f;   // ground more than this off the route's is no road

// A cell whose ground is missing or off level keeps a zero point, so free is tested before point
// is read.
struct Cell {
    Vec3 point;
    bool free = false;
};

}  // namespace

std::vector<float> searchLine(const Route& route, const TrackCollision& collision, const LineSearch& search,
                              std::vector<RoadSpan>* spans) {
    float from = search.from, to = search.to;
    // A loop stops one spacing short, as a station at its full length would be the first again:
    // 1000 m gives 200 stations closed and 201 open.
    if (from == 0 && to == 0) to = route.closed() ? route.length() - kLineStationSpacing : route.length();
    // Written as a negation so that a distance that is not a number also ends here.
    if (!(to >= from)) return {};
    const int stations = static_cast<int>(std::floor((to - from) / kLineStationSpacing)) + 1;
    // The default 4.5 m gives k = 3 and width 7, offsets -4.5 to 4.5; index k is the centre line.
    const int k = static_cast<int>(std::floor(std::max(0.0f, search.widest) / kLineOffsetSpacing));
    const int width = 2 * k + 1;
    auto offsetOf = [&](int j) { return static_cast<float>(j - k) * kLineOffsetSpacing; };

    // The cells: on the ground, and reachable across from the route without a wall.
    std::vector<Cell> cells(static_cast<std::size_t>(stations * width));
    for (int i = 0; i < stations; ++i) {
        const RoutePose pose = route.poseAt(from + static_cast<float>(i) * kLineStationSpacing);
        const Vec3 left{-pose.direction.y, pose.direction.x, 0};
        const std::optional<float> centreGround = collision.groundHeight(pose.position.x, pose.position.y);
        const float baseZ = centreGround.value_or(pose.position.z);
        const Vec3 centre{pose.position.x, pose.position.y, baseZ + kWallHeight};
        for (int j = 0; j < width; ++j) {
            Cell& cell = cells[static_cast<std::size_t>(i * width + j)];
            const Vec3 p = pose.position + left * offsetOf(j);
            const std::optional<float> ground = collision.groundHeight(p.x, p.y);
            if (!ground || std::fabs(*ground - baseZ) > kStepHeight) continue;
            cell.point = {p.x, p.y, *ground + kWallHeight};
            SegmentHit hit;
            cell.free = j == k || !collision.segmentHit(centre, cell.point, kKindWall, hit);
        }
    }
    auto cellAt = [&](int i, int j) -> const Cell& { return cells[static_cast<std::size_t>(i * width + j)]; };
    if (spans) {
        spans->assign(static_cast<std::size_t>(stations), RoadSpan{});
        for (int i = 0; i < stations; ++i) {
            if (!cellAt(i, k).free) continue;
            // The walk outward stops at the first blocked cell, so open ground beyond it does not
            // count: with only cells 1 to 4 of 7 free the span is -3 to 1.5.
            int right = k, left = k;
            while (right > 0 && cellAt(i, right - 1).free) --right;
            while (left + 1 < width && cellAt(i, left + 1).free) ++left;
            (*spans)[static_cast<std::size_t>(i)] = {offsetOf(right), offsetOf(left)};
        }
    }
    auto moveFree = [&](int i, int a, int b) {
        SegmentHit hit;
        return cellAt(i, a).free && cellAt(i + 1, b).free &&
               !collision.segmentHit(cellAt(i, a).point, cellAt(i + 1, b).point, kKindWall, hit);
    };

    // Least bending: the state is the pair of offsets at two neighbouring
    // stations, the cost of a step the squared turn between the two chords.
    std::vector<float> result(static_cast<std::size_t>(stations), 0.0f);
    if (stations < 3) return result;
    const std::size_t pairs = static_cast<std::size_t>(width * width);
    // At station i, cost holds the cheapest line that passes a at i - 1 and b at i; back holds,
    // for the same pair, the offset index at i - 2.
    std::vector<float> cost(pairs, kBlocked), next(pairs);
    std::vector<int> back(static_cast<std::size_t>(stations) * pairs, -1);
    auto pairIndex = [&](int a, int b) { return static_cast<std::size_t>(a * width + b); };
    // The first station starts on the centre line: the grid stands there.
    for (int b = 0; b < width; ++b)
        if (moveFree(0, k, b)) cost[pairIndex(k, b)] = search.centrePull * offsetOf(b) * offsetOf(b);
    for (int i = 1; i + 1 < stations; ++i) {
        std::fill(next.begin(), next.end(), kBlocked);
        for (int b = 0; b < width; ++b) {
            for (int c = 0; c < width; ++c) {
                if (!moveFree(i, b, c)) continue;
                const Vec3& pb = cellAt(i, b).point;
                const Vec3& pc = cellAt(i + 1, c).point;
                const float out = std::atan2(pc.y - pb.y, pc.x - pb.x);
                float best = kBlocked;
                int bestA = -1;
                for (int a = 0; a < width; ++a) {
                    const float before = cost[pairIndex(a, b)];
                    if (before == kBlocked) continue;
                    const Vec3& pa = cellAt(i - 1, a).point;
                    // Headings jump by a full turn at pi, so the difference is wrapped before it
                    // is squared: 3.1 to -3.1 is a bend of about 0.08, not 6.2.
                    const float turn = wrapAngle(out - std::atan2(pb.y - pa.y, pb.x - pa.x));
                    const float total = before + turn * turn;
                    if (total < best) {
                        best = total;
                        bestA = a;
                    }
                }
                if (bestA < 0) continue;
                // With the default pull an offset of 4.5 m costs 0.0405 per station, about as much
                // as a turn of 0.2 rad.
                next[pairIndex(b, c)] = best + search.centrePull * offsetOf(c) * offsetOf(c);
                back[static_cast<std::size_t>(i + 1) * pairs + pairIndex(b, c)] = bestA;
            }
        }
        // A station that no line gets through keeps what reached it so far on
        // the centre line, so the search goes on past a blocked spot.
        if (std::all_of(next.begin(), next.end(), [](float v) { return v == kBlocked; })) {
            for (int b = 0; b < width; ++b) next[pairIndex(b, k)] = 0;
        }
        cost.swap(next);
    }
    // Starting from the centre pair with a strict comparison, equal costs end the line on the
    // centre.
    std::size_t bestPair = pairIndex(k, k);
    for (std::size_t p = 0; p < pairs; ++p)
        if (cost[p] < cost[bestPair]) bestPair = p;
    int b = static_cast<int>(bestPair) / width, c = static_cast<int>(bestPair) % width;
    // The pair slides back one station a round: c is written, b takes its place and the recorded
    // index becomes the new b, or the centre where none was recorded.
    for (int i = stations - 1; i >= 1; --i) {
        result[static_cast<std::size_t>(i)] = offsetOf(c);
        const int a = back[static_cast<std::size_t>(i) * pairs + pairIndex(b, c)];
        c = b;
        b = a < 0 ? k : a;
    }
    result[0] = offsetOf(c);
    return result;
}

// Blends linearly between the two nearest stations: 12 m falls at x = 2.4, so offsets 1.5 and 3
// there give 2.1. An empty input gives the centre line at full length; spacing must be above 0.
std::vector<float> resampleLine(const std::vector<float>& stations, const Route& route, float from, float spacing) {
    const float length = route.length();
    const auto count = static_cast<std::size_t>(std::max(1.0f, std::ceil(length / spacing) + (route.closed() ? 0 : 1)));
    std::vector<float> line(count, 0.0f);
    if (stations.empty()) return line;
    const float span = static_cast<float>(stations.size()) * kLineStationSpacing;
    for (std::size_t n = 0; n < count; ++n) {
        float s = static_cast<float>(n) * spacing - from;
        if (route.closed()) {
            s = std::fmod(s, span);
            if (s < 0) s += span;
        }
        const float x = s / kLineStationSpacing;
        const float cell = std::floor(x);
        const long i = static_cast<long>(cell);
        const long last = static_cast<long>(stations.size()) - 1;
        // A loop blends its last station into its first; an open route holds its end values beyond
        // either end.
        auto at = [&](long index) {
            if (route.closed()) return stations[static_cast<std::size_t>(((index % (last + 1)) + last + 1) % (last + 1))];
            return stations[static_cast<std::size_t>(std::clamp(index, 0L, last))];
        };
        line[n] = at(i) + (at(i + 1) - at(i)) * (x - cell);
    }
    return line;
}

RacingRoad racingRoad(const Route& route, const TrackCollision& collision, float widest) {
    LineSearch search;
    search.widest = widest;
    std::vector<RoadSpan> spans;
    RacingRoad road;
    road.line = resampleLine(searchLine(route, collision, search, &spans), route, 0, kRacingLineSpacing);
    std::vector<float> right, left;
    for (const RoadSpan& span : spans) {
        right.push_back(span.right);
        left.push_back(span.left);
    }
    road.right = resampleLine(right, route, 0, kRacingLineSpacing);
    road.left = resampleLine(left, route, 0, kRacingLineSpacing);
    return road;
}

std::vector<float> racingLine(const Route& route, const TrackCollision& collision, float widest) {
    return racingRoad(route, collision, widest).line;
}

}  // namespace velk
