// velk-bench: one 1/60-s step of a four-car race on the demo city (the
// computer drivers, catch-up, nitrous, walls, car contacts and the race rules)
// and one computer driver's decision, to set against bare physics steps.
#include "engine/race/race_world.h"
#include "tests/unit/race/demo_race_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<velk::RaceWorld> fourCarRace() {
    // Many laps, so the race runs throughout; the player's car drives itself.
    auto world = velk::test::makeDemoWorld(
        velk::test::demoRace({"RX7", "FALKE", "KESTREL", "ORKAN"}, velk::DriverKind::Autodrive, 1000));
    for (int i = 0; i < 60 * 5; ++i) world->update(1.0f / 60);  // past the countdown and the start
    return world;
}

void BM_RaceWorldStep(benchmark::State& state) {
    auto world = fourCarRace();
    for (auto _ : state) {
        world->update(1.0f / 60);
        benchmark::DoNotOptimize(world->car(0).physics->position());
        world->takeEvents();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["laps"] = world->race().participant(1).lapsCompleted;
}
BENCHMARK(BM_RaceWorldStep);

// The same four cars stepped with the controls of the last world step and
// nothing else: the yardstick of the world's own cost.
void BM_FourBarePhysicsSteps(benchmark::State& state) {
    auto world = fourCarRace();
    std::vector<std::unique_ptr<velk::CarPhysics>> cars;
    for (const velk::RaceCar& car : world->cars()) cars.push_back(std::make_unique<velk::CarPhysics>(*car.physics));
    int frame = 0;
    for (auto _ : state) {
        // Stay in the race's traffic: the cars are taken back to the world's every few seconds.
        if (++frame % 240 == 0) {
            state.PauseTiming();
            for (int i = 0; i < 240; ++i) world->update(1.0f / 60);
            world->takeEvents();
            for (std::size_t i = 0; i < cars.size(); ++i) *cars[i] = *world->cars()[i].physics;
            state.ResumeTiming();
        }
        for (std::size_t i = 0; i < cars.size(); ++i) cars[i]->step(world->cars()[i].controls, 1.0f / 60);
        benchmark::DoNotOptimize(cars[0]->position());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FourBarePhysicsSteps);

void BM_ComputerDriver(benchmark::State& state) {
    auto world = fourCarRace();
    const velk::RaceCar& car = world->car(1);
    velk::ComputerDriver driver(*car.computer);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 60 == 0) {
            state.PauseTiming();
            world->update(1.0f / 60);
            world->takeEvents();
            state.ResumeTiming();
        }
        const velk::CarPose pose = car.physics->pose();
        const velk::DriverState s{car.physics->position(), pose.forward, car.physics->velocity()};
        benchmark::DoNotOptimize(driver.drive(s, 1.0f / 60, true));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ComputerDriver);

}  // namespace
