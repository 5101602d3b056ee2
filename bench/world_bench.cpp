// velk-bench: the collision queries the cars make every physics sub-step, on a
// generated ground of rolling quads with walls along its streets.
#include "engine/data/file_access.h"
#include "engine/world/track_collision.h"
#include "tools/gamegen/collision_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kGridSide = 64;  // 64 × 64 quads of 8 units: 4096 ground polygons
constexpr float kQuadSize = 8.0f;

// Both the ground and the sample points take their heights from here, so the points stay close to
// the surface when the shape changes.
float rolling(float x, float y) { return 2.0f * std::sin(x * 0.02f) + 1.5f * std::cos(y * 0.03f); }

// The collision is built on the first call and then shared by the benchmarks. They call this
// before their timed loops, so the building is not measured.
const velk::TrackCollision& sampleGround() {
    static const velk::TrackCollision collision = [] {
        std::vector<velk::gamegen::CollisionPolygonRecord> polygons;
        // Centres the grid on zero: 64 quads of 8 units run from -256 to 256 on both axes.
        const float origin = -kGridSide * kQuadSize / 2;
        for (int j = 0; j < kGridSide; ++j) {
            for (int i = 0; i < kGridSide; ++i) {
                const float x0 = origin + i * kQuadSize, y0 = origin + j * kQuadSize;
                const float x1 = x0 + kQuadSize, y1 = y0 + kQuadSize;
                // Split into triangles so each piece is planar.
                polygons.push_back(velk::gamegen::makeCollisionPolygon(
                    {{x0, y0, rolling(x0, y0)}, {x1, y0, rolling(x1, y0)}, {x1, y1, rolling(x1, y1)}}, 0));
                // Shares the diagonal from (x0, y0) to (x1, y1) with the first triangle and keeps
                // its turning direction, so the two close the quad without a gap.
                polygons.push_back(velk::gamegen::makeCollisionPolygon(
                    {{x0, y0, rolling(x0, y0)}, {x1, y1, rolling(x1, y1)}, {x0, y1, rolling(x0, y1)}}, 0));
            }
        }
        for (int k = 0; k < kGridSide; k += 8) {
            const float x = origin + k * kQuadSize + 2;
            for (int j = 0; j < kGridSide; ++j) {
                const float y0 = origin + j * kQuadSize;
                // One height serves the whole piece, so its four corners stay planar. The ground
                // changes by at most about 0.36 along these 8 units, so a foot sunk by 1 stays
                // below it.
                const float z = rolling(x, y0) - 1;
                polygons.push_back(velk::gamegen::makeCollisionPolygon(
                    {{x, y0, z}, {x, y0 + kQuadSize, z}, {x, y0 + kQuadSize, z + 4}, {x, y0, z + 4}}, 0x02));
            }
        }
        velk::gamegen::ChunkWriter w;
        velk::gamegen::writeCollision(w, velk::gamegen::buildCollision(std::move(polygons)));
        return velk::TrackCollision(velk::makeChunkFile("bench", w.finish()));
    }();
    return collision;
}

std::vector<velk::Vec3> samplePoints(std::size_t count) {
    std::vector<velk::Vec3> points;
    // The fixed start value gives the same points on every run.
    std::uint32_t state = 12345;
    const float extent = kGridSide * kQuadSize;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give 0 to just under 1, which a float holds exactly. A
        // quotient of 0.25 becomes -0.25 × 512 = -128.
        const float x = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * extent;
        state = state * 1664525u + 1013904223u;
        const float y = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * extent;
        points.push_back({x, y, rolling(x, y) + 0.3f});
    }
    return points;
}

void BM_GroundHeight(benchmark::State& state) {
    const velk::TrackCollision& collision = sampleGround();
    const std::vector<velk::Vec3> points = samplePoints(4096);
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        velk::GroundContact contact;
        // The mask wraps the index around the 4096 points. It works only for a power of two, so
        // the count and the mask must change together.
        found += collision.groundAt(points[i++ & 4095], contact);
        benchmark::DoNotOptimize(contact);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["polygons"] = static_cast<double>(collision.polygonCount());
}
BENCHMARK(BM_GroundHeight);

void BM_SphereContacts(benchmark::State& state) {
    const velk::TrackCollision& collision = sampleGround();
    std::vector<velk::Vec3> points = samplePoints(4096);
    // The centres now lie 0.8 above the rolling curve, so a sphere of radius 1.2 reaches below it,
    // and the ground is near each query as well as the walls.
    for (velk::Vec3& p : points) p.z += 0.5f;
    // Kept outside the loop so that its storage can serve one query after another.
    std::vector<velk::WallContact> contacts;
    std::size_t i = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        total += collision.sphereContacts(points[i++ & 4095], 1.2f, velk::kKindWall, contacts);
        benchmark::DoNotOptimize(contacts.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    // The average number of contacts per query; a change here means that the timed work has
    // changed too.
    state.counters["contacts"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereContacts);

}  // namespace
