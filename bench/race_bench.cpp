// velk-bench: route queries of the race rules on a closed route of 1000
// segments, once with a car's tracker (as every participant and computer
// driver queries each frame) and once searching the whole route.
#include "engine/race/route.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kSegments = 1000;

// A wavy ring of about 6 km, so neighbouring segments differ in direction.
const velk::RouteNetwork& sampleNetwork() {
    static const velk::RouteNetwork network = [] {
        velk::RouteNetwork n;
        float distance = 0;
        for (int i = 0; i < kSegments; ++i) {
            const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
            const float r = 1000 + 40 * std::sin(12 * a);
            velk::RouteNode node;
            node.x = r * std::cos(a);
            node.y = r * std::sin(a);
            if (!n.nodes.empty()) distance += std::hypot(node.x - n.nodes.back().x, node.y - n.nodes.back().y);
            node.distance = distance;
            n.nodes.push_back(node);
        }
        const float closing = std::hypot(n.nodes.front().x - n.nodes.back().x, n.nodes.front().y - n.nodes.back().y);
        n.routes.push_back(velk::RouteRecord{true, 0, kSegments, 0, 0, distance + closing, 0});
        return n;
    }();
    return network;
}

// A car's positions, one per 1/60 s at 50 m/s, weaving across the road.
std::vector<velk::Vec3> drivePoints(const velk::Route& route) {
    std::vector<velk::Vec3> points;
    for (float d = 0; d < route.length(); d += 50.0f / 60.0f) {
        const velk::RoutePose p = route.poseAt(d);
        const float side = 4 * std::sin(d * 0.05f);
        points.push_back({p.position.x - p.direction.y * side, p.position.y + p.direction.x * side, 0});
    }
    return points;
}

void BM_RouteTrack(benchmark::State& state) {
    const velk::Route route(sampleNetwork(), 0, false);
    const std::vector<velk::Vec3> points = drivePoints(route);
    velk::RouteTracker tracker;
    std::size_t i = 0;
    for (auto _ : state) {
        const velk::Vec3& p = points[i];
        benchmark::DoNotOptimize(route.query(p.x, p.y, tracker));
        i = i + 1 == points.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteTrack);

void BM_RouteFullSearch(benchmark::State& state) {
    const velk::Route route(sampleNetwork(), 0, false);
    const std::vector<velk::Vec3> points = drivePoints(route);
    std::size_t i = 0;
    for (auto _ : state) {
        const velk::Vec3& p = points[i];
        benchmark::DoNotOptimize(route.query(p.x, p.y));
        i = i + 1 == points.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RouteFullSearch);

}  // namespace
