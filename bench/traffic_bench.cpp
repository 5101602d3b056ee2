// velk-bench: the city traffic on the demo city. One traffic step at level 3
// per driving car, against one bare car physics step; and a four-car race
// with traffic level 3, whose step must stay far below 1/60 s (set against
// BM_RaceWorldStep, it also counts the knocked cars' physics).
#include "engine/data/file_access.h"
#include "engine/race/race_world.h"
#include "engine/race/traffic.h"
#include "tests/unit/race/demo_race_fixture.h"
#include "tools/gamegen/demo_roads.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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

// The traffic alone, stepped with the race's cars standing (so nothing is
// knocked about); the time per driving car is the figure to set against one
// physics step.
void BM_TrafficStepPerDrivingCar(benchmark::State& state) {
    auto world = fourCarRace();
    auto traffic = demoTraffic(&world->race().route());
    std::vector<velk::CarPhysics*> cars;
    for (const velk::RaceCar& car : world->cars()) cars.push_back(car.physics.get());
    // Placed while the race drives on, as in a race; measured with the race's
    // cars held where they are.
    for (int i = 0; i < 60 * 5; ++i) {
        world->update(kStep);
        traffic->step(kStep, cars);
    }
    long driving = 0;
    for (auto _ : state) {
        traffic->step(kStep, cars);
        driving += traffic->counts().driving;
    }
    state.SetItemsProcessed(driving);  // items: driving traffic cars stepped
    state.counters["driving"] = static_cast<double>(driving) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrafficStepPerDrivingCar);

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
