// velk-bench: one 1/60-s frame of a car driving over a generated road of
// rolling quads, with the four wheel casts of each sub-step going to the
// track collision as in a race; and one frame of a demo car driving laps of
// the demo city.
#include "engine/data/file_access.h"
#include "engine/vehicle/car_physics.h"
#include "engine/vehicle/car_skin.h"
#include "engine/world/track_collision.h"
#include "tests/unit/vehicle/circuit_driver.h"
#include "tests/unit/vehicle/test_car.h"
#include "tools/gamegen/collision_writer.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/demo_garage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 96;  // 96 × 96 pieces of 12 m: a road surface over 1.15 km square
constexpr float kPiece = 12.0f;

float rolling(float x, float y) { return 1.5f * std::sin(x * 0.015f) + 1.0f * std::cos(y * 0.02f); }

const velk::TrackCollision& roadSurface() {
    static const velk::TrackCollision collision = [] {
        std::vector<velk::gamegen::CollisionPolygonRecord> polygons;
        const float origin = -kSide * kPiece / 2;
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                const float x0 = origin + i * kPiece, y0 = origin + j * kPiece;
                const float x1 = x0 + kPiece, y1 = y0 + kPiece;
                const std::uint8_t surface = static_cast<std::uint8_t>((i + j) % 3 == 0 ? 8 : 0);
                polygons.push_back(velk::gamegen::makeCollisionPolygon(
                    {{x0, y0, rolling(x0, y0)}, {x1, y0, rolling(x1, y0)}, {x1, y1, rolling(x1, y1)}}, 0, surface));
                polygons.push_back(velk::gamegen::makeCollisionPolygon(
                    {{x0, y0, rolling(x0, y0)}, {x1, y1, rolling(x1, y1)}, {x0, y1, rolling(x0, y1)}}, 0, surface));
            }
        }
        velk::gamegen::ChunkWriter w;
        velk::gamegen::writeCollision(w, velk::gamegen::buildCollision(std::move(polygons)));
        return velk::TrackCollision(velk::makeChunkFile("bench", w.finish()));
    }();
    return collision;
}

void BM_CarPhysicsStep(benchmark::State& state) {
    const velk::TrackCollision& ground = roadSurface();
    velk::CarPhysics car(velk::test::testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 20, true);
    velk::DriveControls controls;
    int frame = 0;
    for (auto _ : state) {
        // Weave along with part throttle; back to the middle before the edge.
        const float t = static_cast<float>(frame++) / 60;
        controls.throttle = 0.8f;
        controls.steer = 0.35f * std::sin(t * 0.7f);
        car.step(controls, 1.0f / 60);
        const velk::Vec3& p = car.position();
        if (std::fabs(p.x) > 500 || std::fabs(p.y) > 500) car.placeMoving(0, 0, t, 0, 20, true);
        benchmark::DoNotOptimize(car.position());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["speed"] = car.speed();
    state.counters["wheels"] = car.wheelsOnGround();
}
BENCHMARK(BM_CarPhysicsStep);

}  // namespace

namespace {

const velk::TrackCollision& demoCityCollision() {
    static const velk::TrackCollision collision = [] {
        velk::gamegen::ChunkWriter w;
        velk::gamegen::writeCollision(w, velk::gamegen::buildCity(velk::gamegen::demoCityOptions()).collision);
        return velk::TrackCollision(velk::makeChunkFile("Tracks\\TRACKB1001.lzc", w.finish()));
    }();
    return collision;
}

velk::VehicleParams demoCar(const std::string& name) {
    for (const velk::gamegen::CarTypeEntry& car : velk::gamegen::demoCarTypes())
        if (car.params.name == name) return car.params;
    return {};
}

std::vector<velk::test::PathPoint> demoCircuit() {
    const velk::gamegen::CityLayout layout = velk::gamegen::demoCityLayout();
    const float length = layout.circuitLength();
    const int n = static_cast<int>(std::lround(length));
    std::vector<velk::test::PathPoint> points;
    for (int i = 0; i < n; ++i) {
        const velk::gamegen::CircuitPoint p =
            velk::gamegen::circuitPointAt(layout, length * static_cast<float>(i) / static_cast<float>(n));
        points.push_back({p.x, p.y});
    }
    return points;
}

// The RX7 driving laps of the demo city under the lap test's driver, back to
// the start line after every lap: straights, braking, the four bends, kerbs
// near and the wheel casts going to the city's collision.
void BM_CarPhysicsStepDemoCity(benchmark::State& state) {
    const velk::TrackCollision& ground = demoCityCollision();
    velk::CarPhysics car(demoCar(velk::gamegen::kDemoDefaultCar), ground);
    velk::test::CircuitDriver driver(demoCircuit());
    driver.start(car);
    int laps = 0;
    double speedSum = 0;
    for (auto _ : state) {
        car.step(driver.controls(car), 1.0f / 60);
        if (driver.progress() >= driver.length()) {
            driver.start(car);
            ++laps;
        }
        speedSum += car.speed();
        benchmark::DoNotOptimize(car.position());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["laps"] = laps;
    state.counters["mean_kmh"] = state.iterations() > 0 ? speedSum / static_cast<double>(state.iterations()) * 3.6 : 0;
}
BENCHMARK(BM_CarPhysicsStepDemoCity);

}  // namespace

namespace {

// A 512 × 512 skin with its ten mip levels under two masked vinyls, one of
// them recoloured: what a car's paint costs at race load.
void BM_CompositeSkin(benchmark::State& state) {
    constexpr std::uint16_t kSize = velk::kDefaultSkinSize;
    const std::size_t bytes = std::size_t{kSize} * kSize * 4;
    auto image = [&](std::uint32_t seed) {
        velk::TextureImage i;
        i.width = kSize;
        i.height = kSize;
        i.pixels.resize(bytes);
        for (std::size_t at = 0; at < bytes; ++at) {
            seed = seed * 1664525u + 1013904223u;
            i.pixels[at] = static_cast<std::uint8_t>(seed >> 24);
        }
        return i;
    };
    const velk::TextureImage vinyl = image(1), mask = image(2), stripes = image(3), stripesMask = image(4);
    std::vector<velk::SkinLayer> layers(2);
    layers[0].vinyl = &vinyl;
    layers[0].mask = &mask;
    layers[1].vinyl = &stripes;
    layers[1].mask = &stripesMask;
    layers[1].recolour = true;
    layers[1].colours = {0xFF2040C0, 0xFFFFFFFF, 0xFF101010};
    for (auto _ : state) {
        int skipped = 0;
        std::vector<std::uint8_t> chain = velk::compositeSkin(kSize, kSize, 10, 0xFF806040, layers, skipped);
        benchmark::DoNotOptimize(chain.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CompositeSkin)->Unit(benchmark::kMillisecond);

}  // namespace
