#pragma once
// The city traffic of a race: cars that drive along the lanes of the road
// network without physics, at speeds that change smoothly, keep their
// distance, wait at junctions, and are recycled ahead of the player. A car a
// race car touches becomes a full car body that is knocked about and brakes
// to a halt.
#include "engine/race/race_traffic.h"
#include "engine/race/route.h"
#include "engine/race/traffic_models.h"
#include "engine/world/road_network.h"

#include <functional>
#include <memory>
#include <vector>

namespace velk {

inline constexpr float kTrafficAcceleration = 3.0f;    // m/s²
inline constexpr float kTrafficWheelRadius = 0.32f;    // m, as the wheels are drawn
inline constexpr float kTrafficRecycleInterval = 0.3f; // s
inline constexpr int kTrafficRecyclePerPass = 22;
inline constexpr float kTrafficRecycleDistance = 250;  // m of route distance from the player

enum class TrafficState : int { Free = 0, Driving = 1, Hit = 2 };

// Where a car is on the road network: on the segment from `node` to
// `node + direction` of a section (its list position), `along` metres in.
struct LanePosition {
    int section = -1;
    int lane = 0;
    int direction = 1;  // +1 with the node order, -1 against it
    int node = 0;
    float along = 0;
};

struct TrafficCar {
    TrafficState state = TrafficState::Free;
    int model = -1;
    int skin = 1;
    LanePosition path;
    int plannedBranch = -1;   // branch taken at the section's end, -1 until planned
    int junction = -1;        // junction ahead, or -1
    int junctionNode = 0;     // its node on the car's section
    bool stop = false;
    bool junctionDecided = false;
    float waited = 0;         // s stopped at the junction
    float speed = 0;
    float targetSpeed = 0;
    float cruiseSpeed = 0;
    float brakingRate = 5;
    float wheelAngle = 0;     // rad, 0..2π
    float routeDistance = 0;
    float stopTimer = 0;
    CarPose pose;
    std::unique_ptr<CarPhysics> body;  // made on the first contact
    RouteTracker tracker;
};

struct TrafficSetup {
    int level = 0;                 // limited to 0..3
    std::uint32_t raceSeed = 1;
    const Route* route = nullptr;  // the race's route (reversed with the race); none: straight distances
    // The track's walls for hit cars; returns the impact. None: no walls.
    std::function<float(CarPhysics&)> trackContacts;
};

class TrafficSystem final : public RaceTraffic {
public:
    // The ground must outlive the system. No models or no sections: no cars.
    TrafficSystem(RoadNetwork roads, std::vector<TrafficModel> models, const GroundSource& ground, TrafficSetup setup);
    ~TrafficSystem() override;

    void step(float dt, std::span<CarPhysics* const> raceCars) override;
    unsigned carCount() const override { return static_cast<unsigned>(cars_.size()); }
    TrafficCounts counts() const override;
    void roadCars(std::vector<RoadCar>& out) const override;

    const std::vector<TrafficCar>& cars() const { return cars_; }
    const std::vector<TrafficModel>& models() const { return models_; }
    const RoadNetwork& roads() const { return roads_; }
    // The car's pose as the renderer takes it; hit cars show their body.
    Mat4 poseMatrix(const TrafficCar& car) const;
    // The largest closing speed (cm/s) of a race car against traffic in the last step.
    float largestImpact() const { return impact_; }

private:
    struct NodeRef {
        int section;
        int node;
    };

    void recyclePass(std::span<CarPhysics* const> raceCars);
    bool place(TrafficCar& car, std::span<CarPhysics* const> raceCars);
    void plan(TrafficCar& car);
    void drive(TrafficCar& car, float dt, std::span<CarPhysics* const> raceCars);
    void stepHit(TrafficCar& car, float dt);
    void raceContacts(std::span<CarPhysics* const> raceCars);
    void trafficContacts();
    bool touch(CarPhysics& other, TrafficCar& car);
    void makeBody(TrafficCar& car);
    float gapAhead(const TrafficCar& car, std::span<CarPhysics* const> raceCars) const;
    void updatePose(TrafficCar& car);
    bool advance(TrafficCar& car, float distance);
    bool enterBranch(TrafficCar& car);
    bool turnIsClear(TrafficCar& car);
    void decideJunction(TrafficCar& car, float dt);
    float distanceFromPlayer(const TrafficCar& car, std::span<CarPhysics* const> raceCars) const;
    float size(const TrafficCar& car) const;

    RoadNetwork roads_;
    std::vector<TrafficModel> models_;
    std::vector<float> restHeights_;  // per model: the pose's height above flat ground
    const GroundSource& ground_;
    TrafficSetup setup_;
    TrafficRandom random_;
    std::vector<TrafficCar> cars_;
    std::vector<NodeRef> nodes_;  // every node with a lane, for placements
    float recycleTimer_ = 0;
    std::size_t recycleNext_ = 0;
    std::size_t planNext_ = 0;
    long steps_ = 0;
    int hits_ = 0;
    int bumps_ = 0;
    int respawned_ = 0;
    float nearest_ = 0;
    float impact_ = 0;
    float playerDistance_ = 0;
    RouteTracker playerTracker_;
};

}  // namespace velk
