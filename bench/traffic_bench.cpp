// velk-bench: a four-car race on the demo city with traffic level 3, whose
// step must stay far below 1/60 s; set against BM_RaceWorldStep (no traffic)
// and one bare car physics step, it gives the cost of a driving traffic car.
#include "engine/data/file_access.h"
#include "engine/race/race_world.h"
#include "engine/race/traffic.h"
#include "tests/unit/race/demo_race_fixture.h"
#include "tools/gamegen/demo_roads.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kStep = 1.0f / 60;

velk::RoadNetwork demoRoads() {
    velk::gamegen::ChunkWriter w;
    velk::gamegen::writeDemoRoads(w);
    return velk::loadRoadNetwork(velk::makeChunkFile("Tracks\\TRACKB1001.lzc", w.finish()));
}

std::unique_ptr<velk::TrafficSystem> demoTraffic(const velk::Route* route) {
    const velk::test::DemoRaceTrack& track = velk::test::demoRaceTrack();
    auto models = velk::trafficModels(track.cars, 0, [](const std::string&) { return std::vector<int>{1}; });
    velk::TrafficSetup setup{3, 7, route, {}};
    return std::make_unique<velk::TrafficSystem>(demoRoads(), std::move(models), *track.collision, setup);
}

std::unique_ptr<velk::RaceWorld> fourCarRace() {
    auto world = velk::test::makeDemoWorld(
        velk::test::demoRace({"RX7", "FALKE", "KESTREL", "ORKAN"}, velk::DriverKind::Autodrive, 1000));
    world->setTraffic(demoTraffic(&world->race().route()));
    for (int i = 0; i < 60 * 8; ++i) world->update(kStep);  // past the countdown, the traffic placed
    return world;
}

void BM_OneBarePhysicsStep(benchmark::State& state) {
    auto world = fourCarRace();
    velk::CarPhysics car(*world->car(1).physics);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 240 == 0) {
            state.PauseTiming();
            car = *world->car(1).physics;
            state.ResumeTiming();
        }
        car.step(world->car(1).controls, kStep);
        benchmark::DoNotOptimize(car.position());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_OneBarePhysicsStep);

// A whole world step with traffic 3; 50× real time needs it below 333 µs.
void BM_RaceWorldStepWithTraffic3(benchmark::State& state) {
    auto world = fourCarRace();
    for (auto _ : state) {
        world->update(kStep);
        world->takeEvents();
        benchmark::DoNotOptimize(world->car(0).physics->position());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    const velk::TrafficCounts c = world->traffic()->counts();
    state.counters["driving"] = c.driving;
    state.counters["hit"] = c.hit;
}
BENCHMARK(BM_RaceWorldStepWithTraffic3);

}  // namespace
