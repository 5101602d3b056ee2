#pragma once
// The simulated race: every car with its physics and its driver on the
// track's collision, stepped in fixed steps of 1/60 s, the race rules fed
// once per frame, and the handling of fallen, stuck and lost cars. No
// drawing, input devices or sound: the session hands in the player's
// controls and takes out the events.
#include "engine/data/ai_tuning.h"
#include "engine/data/track_routes.h"
#include "engine/data/vehicle_params.h"
#include "engine/race/computer_driver.h"
#include "engine/race/drag_controller.h"
#include "engine/race/driver_aids.h"
#include "engine/race/drift_scorer.h"
#include "engine/race/path_driver.h"
#include "engine/race/race.h"
#include "engine/race/race_avoidance.h"
#include "engine/race/race_traffic.h"
#include "engine/vehicle/car_physics.h"
#include "engine/world/track_collision.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velk {

inline constexpr float kWorldStep = 1.0f / 60.0f;
inline constexpr float kLongestCatchUp = 0.25f;  // s of simulation one frame may add

enum class DriverKind : int { Player = 0, Computer = 1, Autodrive = 2, TestPilot = 3 };

struct RaceCarSetup {
    std::string name;
    VehicleParams params;
    DriverKind driver = DriverKind::Computer;
    int level = 5;  // computer drivers: 0..9
};

struct RaceWorldSetup {
    RaceOptions options;
    HandlingMode mode = HandlingMode::Normal;
    int modeLevel = 0;
    int trafficLevel = 0;
    std::vector<RaceCarSetup> cars;  // the player first
};

struct RaceCar {
    std::string name;
    DriverKind driver = DriverKind::Player;
    int level = 0;
    std::unique_ptr<CarPhysics> physics;
    std::unique_ptr<ComputerDriver> computer;
    std::unique_ptr<PathDriver> path;
    std::unique_ptr<TestPilot> pilot;
    DriveControls controls;     // of the last step
    float impact = 0;           // largest wall impact speed of the last step, m/s
    float knockOutTime = -1;    // race clock of the knock-out; -1 while in the race
    float catchUpTimer = 0;
    float nitrousTimer = 0;
    float progressTimer = 0;    // since the best progress last grew by 20 m
    float bestProgress = 0;     // m
    float stillTimer = 0;       // since the car last moved 10 m
    Vec3 remembered;
    bool markedForReset = false;
    bool simulated = true;      // false once a knocked-out car has coasted out
};

class RaceWorld {
public:
    // Builds the race, the grid and every car with its driver; starts the
    // countdown. The network, collision and tuning must outlive the world.
    RaceWorld(const RouteNetwork& network, const TrackCollision& collision, const RacerAITuning& tuning,
              RaceWorldSetup setup);
    ~RaceWorld();

    void setPlayerControls(const DriveControls& controls) { playerControls_ = controls; }
    void setTraffic(std::unique_ptr<RaceTraffic> traffic) { traffic_ = std::move(traffic); }

    // The player's walls over the steps since the last call, for the sounds:
    // the largest impact speed (m/s) and whether any wall pushed back.
    struct WallHits {
        float impact = 0;
        bool contact = false;
    };
    WallHits takePlayerWallHits() { return std::exchange(playerWall_, WallHits{}); }

    // Runs the steps due, feeds the race rules and handles stuck cars.
    void update(float dt);
    void step();
    // The player's reset action: the race's reset of participant 0.
    bool requestPlayerReset();

    // The race's events since the last call (resets already applied to the cars).
    std::vector<RaceEvent> takeEvents();

    const Race& race() const { return *race_; }
    Race& race() { return *race_; }
    const std::vector<RaceCar>& cars() const { return cars_; }
    const RaceCar& car(int index) const { return cars_.at(static_cast<std::size_t>(index)); }
    const std::vector<GridSlot>& grid() const { return grid_; }
    const RaceTraffic* traffic() const { return traffic_.get(); }
    int trafficLevel() const { return setup_.trafficLevel; }
    const RaceWorldSetup& setup() const { return setup_; }
    float worldTime() const { return worldTime_; }
    float accumulator() const { return accumulator_; }
    long steps() const { return steps_; }
    float playerImpact() const { return playerImpact_; }
    const DriverAids& aids() const { return aids_; }
    // The player's drift points; drift races only.
    const DriftScorer* driftScorer() const { return drift_.get(); }
    // The lanes and launches of a drag race; drag races only.
    const DragController* dragController() const { return drag_.get(); }
    // Pushes the car out of the track's walls and objects; the largest
    // closing speed met (cm/s). The traffic's knocked cars meet them too.
    float wallContacts(CarPhysics& car) const;

private:
    void buildCar(const RaceCarSetup& setup, const GridSlot& slot);
    DriveControls controlsFor(int index, bool running);
    void catchUp(int index);
    void handleStuck(int index, float dt);
    void applyResets(const std::vector<RaceEvent>& events);
    bool stuckRuleApplies(const RaceCar& car) const { return car.driver != DriverKind::Player; }
    void feedDriftScorer();

    const RouteNetwork& network_;
    const TrackCollision& collision_;
    DriverAids aids_;
    RaceWorldSetup setup_;
    std::unique_ptr<Race> race_;
    std::vector<float> racingLine_;
    std::vector<RaceCar> cars_;
    std::vector<GridSlot> grid_;
    std::unique_ptr<RaceTraffic> traffic_;
    std::unique_ptr<RaceAvoidance> avoidance_;  // with computer drivers, but for drag races
    std::unique_ptr<DriftScorer> drift_;
    std::unique_ptr<DragController> drag_;
    std::vector<RaceEvent> events_;
    DriveControls playerControls_;
    float accumulator_ = 0;
    float worldTime_ = 0;
    long steps_ = 0;
    float playerImpact_ = 0;
    WallHits playerWall_;
    bool started_ = false;
};

}  // namespace velk
