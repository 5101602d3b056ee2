#pragma once
// The demo game's track 1001 as a race sees it without a device: its
// collision, its route network, the computer drivers' tuning and the demo
// garage's car types, built once per test program from the game's writers.
#include "engine/data/ai_tuning.h"
#include "engine/data/car_types.h"
#include "engine/data/file_access.h"
#include "engine/data/track_routes.h"
#include "engine/race/race_world.h"
#include "engine/world/track_collision.h"

#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/city_generator.h"
#include "tools/gamegen/collision_writer.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/demo_database.h"

#include <memory>
#include <string>
#include <vector>

namespace velk::test {

struct DemoRaceTrack {
    std::unique_ptr<TrackCollision> collision;
    RouteNetwork routes;
    RacerAITuning tuning;
    std::vector<VehicleParams> cars;

    const VehicleParams& car(const std::string& name) const { return findCarType(cars, name); }
};

inline const DemoRaceTrack& demoRaceTrack() {
    static const DemoRaceTrack track = [] {
        DemoRaceTrack t;
        const gamegen::CityFiles city = gamegen::buildCity(gamegen::demoCityOptions());
        gamegen::ChunkWriter collision;
        gamegen::writeCollision(collision, city.collision);
        t.collision = std::make_unique<TrackCollision>(makeChunkFile("Tracks\\TRACKB1001.lzc", collision.finish()));
        gamegen::ChunkWriter routes;
        gamegen::writeDemoTrack1001Routes(routes);
        t.routes = loadRoutes(makeChunkFile("Tracks\\TRACKB1001.lzc", routes.finish()));
        gamegen::ChunkWriter global;
        gamegen::writeDemoGlobalTables(global);
        const ChunkFile globalFile = makeChunkFile("Global\\GLOBALB.BUN", global.finish());
        t.tuning = loadRacerAITuning(globalFile);
        t.cars = loadCarTypes(globalFile);
        return t;
    }();
    return track;
}

// A circuit race on track 1001: the player first, then computer drivers.
inline RaceWorldSetup demoRace(const std::vector<std::string>& cars, DriverKind player, int laps = 2) {
    const DemoRaceTrack& track = demoRaceTrack();
    RaceWorldSetup setup;
    setup.options.laps = laps;
    for (std::size_t i = 0; i < cars.size(); ++i) {
        RaceCarSetup car;
        car.name = i == 0 ? "Spieler" : cars[i];
        car.params = track.car(cars[i]);
        car.driver = i == 0 ? player : DriverKind::Computer;
        car.level = 5;
        setup.cars.push_back(car);
    }
    return setup;
}

inline std::unique_ptr<RaceWorld> makeDemoWorld(RaceWorldSetup setup) {
    const DemoRaceTrack& track = demoRaceTrack();
    return std::make_unique<RaceWorld>(track.routes, *track.collision, track.tuning, std::move(setup));
}

}  // namespace velk::test
