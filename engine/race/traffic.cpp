/*
 * Moves a pool of traffic cars along a road network's lanes and hands them to the physics once
 * something hits them. Each step first fixes the player's route distance, then recycles some cars
 * near the player, plans at most one driving car, moves them all and finally resolves contacts.
 * The first race car is taken as the player. A slot runs from Free to Driving through place, to
 * Hit through touch, and back to Free when it leaves the road, falls or cannot be placed again.
 * Driving cars are defined by their LanePosition, from which updatePose derives the pose; Hit cars
 * are defined by their body, whose pose is copied back.
 */
#include "engine/race/traffic.h"

#include "common/log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velk {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kPlaceNearest = 60;     // m from the player
constexpr float kPlaceFarthest = 220;
constexpr float kPlaceRouteSpan = 200;  // m of route distance, well inside the recycling distance
constexpr int kPlaceRouteTries = 4;     // full route searches per placement
constexpr float kPlaceClearance = 12;   // m to any other car
constexpr float kSlowPlayer = 20;       // m/s
constexpr float kNearPlayerChance = 0.35f;
constexpr float kLaneHalfWidth = 2.2f;  // m to the side within which a car is "ahead"
constexpr float kLookAhead = 60;        // m
constexpr float kKeptGap = 2;           // m between bumpers while following
constexpr float kJunctionMargin = 10;   // m before a junction's node where a car waits
constexpr float kJunctionWait = 1.5f;   // s standing before it may go
constexpr float kJunctionClear = 30;    // m around the node that crossing cars must leave
constexpr float kTurnClearance = 5.5f;  // m to any other car where a car turns into a street
constexpr float kStandingSpeed = 0.3f;  // m/s
constexpr float kParkedAfter = 1;       // s standing still before a hit car is left alone
constexpr float kHitNeighbours = 7;     // m between centres
constexpr float kFallingSpeed = -25;    // m/s
constexpr float kContactMargin = 1;     // m beyond the mean size
constexpr float kContactHeight = 4;     // m
constexpr float kImpactScale = 100;     // closing speeds in cm/s, as the world's

Vec3 flat(Vec3 v) { return Vec3{v.x, v.y, 0}; }

// The fallback covers vectors too short to have a usable direction, such as the difference of two
// coincident nodes, and avoids dividing by zero.
Vec3 unitOr(Vec3 v, Vec3 fallback) {
    const float l = length(v);
    return l > 1e-4f ? v / l : fallback;
}

float horizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Lane byte 1 runs with the node order, 2 against it; any other value gives 0, which the callers
// take as a lane not to be driven.
int laneDirection(std::uint8_t laneByte) { return laneByte == 1 ? 1 : laneByte == 2 ? -1 : 0; }

// The inertia box's x serves as the length, but at least 3 m: a box of 2.4 m counts as 3, so gaps
// and contact ranges never shrink below that.
float carLength(const VehicleParams& params) { return std::max(params.inertiaBox.x, 3.0f); }

}  // namespace

// Models that cannot be simulated are dropped here. With level 0, no usable model or no node with
// a lane, cars_ stays empty and step does nothing but clear the impact. The member order matters:
// random_ is seeded from setup_, so setup_ must be declared before it.
TrafficSystem::TrafficSystem(RoadNetwork roads, std::vector<TrafficModel> models, const GroundSource& ground,
                             TrafficSetup setup)
    : roads_(std::move(roads)), ground_(ground), setup_(std::move(setup)), random_(setup_.raceSeed) {
    setup_.level = std::clamp(setup_.level, 0, 3);
    for (TrafficModel& model : models) {
        try {
            // The height of a car's origin over its road, as its body settles.
            const FlatGround level(0);
            // The probe stands on flat ground at height 0, so the z of its origin is directly the
            // rest height that updatePose adds to the road and makeBody takes off again.
            CarPhysics probe(model.params, level);
            probe.place(0, 0, 0, 0);
            // restHeights_ and models_ share their index. Both are filled only after the probe has
            // succeeded, so a model whose probe throws leaves neither list longer than the other.
            restHeights_.push_back(probe.pose().origin.z);
            models_.push_back(std::move(model));
        } catch (const std::exception& error) {
            logLine("Verkehr: %s nicht fahrbar (%s)", model.name.c_str(), error.what());
        }
    }
    for (std::size_t s = 0; s < roads_.sections.size(); ++s) {
        const RoadSection& section = roads_.sections[s];
        // Nodes are noted by list position, not by section id. A node counts as soon as one of its
        // lanes has a direction; place checks later whether that lane leads anywhere.
        for (std::size_t n = 0; n < section.nodes.size(); ++n) {
            const auto& bytes = section.nodes[n].laneBytes;
            if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return laneDirection(b) != 0; }))
                nodes_.push_back(NodeRef{static_cast<int>(s), static_cast<int>(n)});
        }
    }
    if (setup_.level == 0) return;
    if (models_.empty()) {
        logLine("Verkehr: keine Verkehrsmodelle, Rennen ohne Verkehrsautos");
        return;
    }
    if (nodes_.empty()) {
        logLine("Verkehr: Straßennetz ohne Fahrspuren, Rennen ohne Verkehrsautos");
        return;
    }
    cars_.resize(static_cast<std::size_t>(trafficCarsForLevel(setup_.level)));
}

TrafficSystem::~TrafficSystem() = default;

// Only the driving cars are counted afresh. The hits, bumps and respawns are running totals, so a
// hit car that has since been recycled still counts as a hit.
TrafficCounts TrafficSystem::counts() const {
    TrafficCounts c;
    for (const TrafficCar& car : cars_)
        if (car.state == TrafficState::Driving) ++c.driving;
    c.hit = hits_;
    c.nearest = nearest_;
    c.bumps = bumps_;
    c.respawned = respawned_;
    return c;
}

// The slot is the index in cars_, so a car keeps its number while others come and go.
void TrafficSystem::roadCars(std::vector<RoadCar>& out) const {
    out.clear();
    for (std::size_t i = 0; i < cars_.size(); ++i) {
        const TrafficCar& car = cars_[i];
        if (car.state == TrafficState::Free || car.model < 0) continue;
        RoadCar road;
        road.slot = static_cast<int>(i);
        road.halfLength = size(car) / 2;
        // The body is read directly rather than car.pose, because contacts may have changed it
        // after stepHit copied the pose.
        if (car.state == TrafficState::Hit && car.body) {
            const CarPose pose = car.body->pose();
            road.position = pose.origin;
            road.forward = pose.forward;
            road.velocity = car.body->velocity();
            road.wreck = true;
        } else {
            road.position = car.pose.origin;
            road.forward = car.pose.forward;
            road.velocity = car.pose.forward * car.speed;
        }
        out.push_back(road);
    }
}

// The sixteen values are the forward, left and up axes and then the origin, each padded to four;
// the last 1 belongs to the origin.
Mat4 TrafficSystem::poseMatrix(const TrafficCar& car) const {
    if (car.state == TrafficState::Hit && car.body) return car.body->poseMatrix();
    const CarPose& p = car.pose;
    Mat4 m;
    m.m = {p.forward.x, p.forward.y, p.forward.z, 0, p.left.x, p.left.y, p.left.z, 0,
           p.up.x,      p.up.y,      p.up.z,      0, p.origin.x, p.origin.y, p.origin.z, 1};
    return m;
}

float TrafficSystem::size(const TrafficCar& car) const {
    return carLength(models_[static_cast<std::size_t>(car.model)].params);
}

// The order counts: the player's route distance must be current before the recycling compares cars
// with it, and contacts come after the moves so that they are tested at this step's positions. The
// impact is cleared before the early return, so an old value never lingers.
void TrafficSystem::step(float dt, std::span<CarPhysics* const> raceCars) {
    impact_ = 0;
    if (cars_.empty()) return;
    if (setup_.route && !raceCars.empty()) {
        const Vec3 p = raceCars[0]->position();
        playerDistance_ = setup_.route->query(p.x, p.y, playerTracker_).distance;
    }

    // The timer starts at 0, so the first step already runs a pass and fills the streets. Adding
    // the interval instead of setting it carries the overshoot along: a timer at -0.01 s goes on
    // from 0.29 s, which keeps the average rate.
    recycleTimer_ -= dt;
    if (recycleTimer_ <= 0) {
        recycleTimer_ += kTrafficRecycleInterval;
        recyclePass(raceCars);
    }
    // Planning is spread out: every second step the next driving car in turn is planned and the
    // loop ends. With ten driving cars, each gets its turn once in twenty steps.
    if (steps_ % 2 == 0) {
        for (std::size_t k = 0; k < cars_.size(); ++k) {
            TrafficCar& car = cars_[planNext_++ % cars_.size()];
            if (car.state != TrafficState::Driving) continue;
            plan(car);
            break;
        }
    }
    for (TrafficCar& car : cars_) {
        if (car.state == TrafficState::Driving) drive(car, dt, raceCars);
        else if (car.state == TrafficState::Hit) stepHit(car, dt);
    }
    trafficContacts();
    raceContacts(raceCars);

    // Straight-line distance on the ground plane to the first race car, over driving and hit cars
    // alike; it stays 0 when there is nothing to measure.
    nearest_ = 0;
    if (!raceCars.empty()) {
        float best = std::numeric_limits<float>::max();
        for (const TrafficCar& car : cars_)
            if (car.state != TrafficState::Free)
                best = std::min(best, horizontalDistance(car.pose.origin, raceCars[0]->position()));
        if (best < std::numeric_limits<float>::max()) nearest_ = best;
    }
    ++steps_;
}

// ---------------------------------------------------------------------------
// Recycling and placement.

float TrafficSystem::distanceFromPlayer(const TrafficCar& car, std::span<CarPhysics* const> raceCars) const {
    // On a closed route the shorter way round counts: on 3000 m, a car at 2950 and the player at
    // 50 are 2900 apart one way but 100 the other. Without race cars the result is 0, so no car is
    // recycled for its distance.
    if (raceCars.empty()) return 0;
    if (!setup_.route) return horizontalDistance(car.pose.origin, raceCars[0]->position());
    const float apart = std::fabs(car.routeDistance - playerDistance_);
    return setup_.route->closed() ? std::min(apart, setup_.route->length() - apart) : apart;
}

// Looks at a limited number of slots per pass and goes on from there in the next. The count is
// capped at the pool size so that no slot comes up twice in one pass.
void TrafficSystem::recyclePass(std::span<CarPhysics* const> raceCars) {
    const int count = std::min<int>(kTrafficRecyclePerPass, static_cast<int>(cars_.size()));
    const bool slowPlayer = !raceCars.empty() && raceCars[0]->speed() < kSlowPlayer;
    for (int k = 0; k < count; ++k) {
        TrafficCar& car = cars_[recycleNext_++ % cars_.size()];
        // Free slots are up for placement at once. Cars that are too far away are too, whether
        // driving or hit, except those told to stop at a junction, which keep their place until
        // they may go.
        const bool recycle = car.state == TrafficState::Free ||
                             (distanceFromPlayer(car, raceCars) > kTrafficRecycleDistance &&
                              !(car.junction >= 0 && car.stop));
        if (!recycle) continue;
        // Below 20 m/s only about a third of the slots looked at get a placement; from that speed
        // on the threshold is 1. A slot that misses out becomes Free and is tried again when a
        // later pass reaches it.
        const bool nearPlayer = random_.unit() < (slowPlayer ? kNearPlayerChance : 1.0f);
        // Standing cars in traffic zones would be the other placement; the
        // tracks give the traffic no zones, so that placement always fails.
        if (!(nearPlayer && place(car, raceCars))) car.state = TrafficState::Free;
    }
}

// Searches the lane nodes once round from a random start, so that no part of the network is
// favoured by its list order. A candidate is built apart and copied into the slot only when it
// passes all tests; on false the slot's fields are untouched and recyclePass frees it.
bool TrafficSystem::place(TrafficCar& car, std::span<CarPhysics* const> raceCars) {
    if (raceCars.empty() || nodes_.empty()) return false;
    const CarPose player = raceCars[0]->pose();
    const Vec3 ahead = unitOr(flat(player.forward), Vec3{1, 0, 0});
    const std::size_t start = random_.below(static_cast<std::uint32_t>(nodes_.size()));
    int routeTries = 0;
    for (std::size_t k = 0; k < nodes_.size(); ++k) {
        const NodeRef ref = nodes_[(start + k) % nodes_.size()];
        const RoadSection& section = roads_.sections[static_cast<std::size_t>(ref.section)];
        const RoadNode& node = section.nodes[static_cast<std::size_t>(ref.node)];
        const Vec3 toNode = flat(node.position - player.origin);
        const float distance = length(toNode);
        // The dot product test keeps nodes within 60° of the player's heading, as cos 60° is 0.5:
        // a node 100 m away must lie at least 50 m ahead.
        if (distance < kPlaceNearest || distance > kPlaceFarthest || dot(toNode, ahead) < 0.5f * distance) continue;

        std::vector<int> lanes;
        for (int l = 0; l < kRoadLanes; ++l) {
            const int d = laneDirection(node.laneBytes[static_cast<std::size_t>(l)]);
            const int next = ref.node + d;
            // The lane must have a next node in its direction, since updatePose and advance read
            // node + direction. At node 0, a lane running against the node order is therefore left
            // out.
            if (d != 0 && next >= 0 && next < static_cast<int>(section.nodes.size())) lanes.push_back(l);
        }
        if (lanes.empty()) continue;
        TrafficCar candidate;
        candidate.path.section = ref.section;
        candidate.path.node = ref.node;
        candidate.path.lane = lanes[random_.below(static_cast<std::uint32_t>(lanes.size()))];
        candidate.path.direction = laneDirection(node.laneBytes[static_cast<std::size_t>(candidate.path.lane)]);
        candidate.model = chooseTrafficModel(models_, random_);
        if (candidate.model < 0) return false;
        updatePose(candidate);

        bool clear = true;
        for (const TrafficCar& other : cars_)
            if (&other != &car && other.state != TrafficState::Free &&
                length(other.pose.origin - candidate.pose.origin) < kPlaceClearance)
                clear = false;
        for (const CarPhysics* race : raceCars)
            if (length(race->position() - candidate.pose.origin) < kPlaceClearance) clear = false;
        if (!clear) continue;
        if (setup_.route) {
            // The cheap tests come first because this one costs a route search. Four candidates
            // are looked up; a fifth ends the placement, and the slot waits for a later pass.
            if (routeTries++ >= kPlaceRouteTries) return false;
            candidate.routeDistance = setup_.route->query(candidate.pose.origin.x, candidate.pose.origin.y,
                                                          candidate.tracker).distance;
            float apart = std::fabs(candidate.routeDistance - playerDistance_);
            if (setup_.route->closed()) apart = std::min(apart, setup_.route->length() - apart);
            if (apart > kPlaceRouteSpan) continue;
        }

        const TrafficModel& model = models_[static_cast<std::size_t>(candidate.model)];
        // The fields are set one by one instead of assigning the candidate, so the slot's old body
        // survives and makeBody can use it again if the model is the same.
        car.state = TrafficState::Driving;
        car.model = candidate.model;
        car.skin = model.skins[random_.below(static_cast<std::uint32_t>(model.skins.size()))];
        car.path = candidate.path;
        car.pose = candidate.pose;
        car.tracker = candidate.tracker;
        car.routeDistance = candidate.routeDistance;
        car.cruiseSpeed = random_.between(9, 15);
        // The car enters at 80 % of its cruising speed, 8 m/s for 10, and drive brings it up from
        // there.
        car.speed = car.cruiseSpeed * 0.8f;
        car.targetSpeed = car.cruiseSpeed;
        car.brakingRate = random_.between(4, 7);
        // The -1 in the branch and the junction tells plan that nothing is chosen yet; a junction
        // left from the slot's last use would make it return early.
        car.plannedBranch = -1;
        car.junction = -1;
        car.stop = false;
        car.junctionDecided = false;
        car.waited = 0;
        car.stopTimer = 0;
        car.wheelAngle = 0;
        // Planned at once, because the car's regular turn in step may be many steps away, with a
        // junction close ahead.
        plan(car);
        ++respawned_;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Planning and driving along the lanes.

void TrafficSystem::plan(TrafficCar& car) {
    const RoadSection& section = roads_.sections[static_cast<std::size_t>(car.path.section)];
    const int dir = car.path.direction;
    if (car.plannedBranch < 0) {
        // The end is the last node when driving with the node order and node 0 when driving
        // against it. Only branches leading out of this section at that node qualify.
        const int end = dir > 0 ? static_cast<int>(section.nodes.size()) - 1 : 0;
        std::vector<int> choices;
        for (const std::uint8_t b : section.nodes[static_cast<std::size_t>(end)].branches) {
            if (b == kNoBranch) continue;
            const RoadBranch& branch = roads_.branches[b];
            if (branch.sectionA == section.id && branch.nodeA == end) choices.push_back(b);
        }
        if (!choices.empty()) car.plannedBranch = choices[random_.below(static_cast<std::uint32_t>(choices.size()))];
    }
    if (car.junction >= 0) return;
    int best = -1, bestNode = 0, bestSteps = std::numeric_limits<int>::max();
    for (std::size_t j = 0; j < roads_.junctions.size(); ++j) {
        const RoadJunction& junction = roads_.junctions[j];
        for (const auto& [sectionId, node] : {std::pair<int, int>{junction.sectionA, junction.nodeA},
                                              std::pair<int, int>{junction.sectionB, junction.nodeB}}) {
            if (sectionId != section.id) continue;
            // Counts nodes in the direction of travel, so it is positive ahead both ways: driving
            // against the order from node 7, a junction at node 4 is (4 - 7) * -1 = 3 steps off.
            // The node the car has already reached gives 0 and is ignored.
            const int steps = (node - car.path.node) * dir;
            if (steps >= 1 && steps < bestSteps) {
                best = static_cast<int>(j);
                bestNode = node;
                bestSteps = steps;
            }
        }
    }
    if (best >= 0) {
        car.junction = best;
        car.junctionNode = bestNode;
        car.junctionDecided = false;
        car.stop = false;
        car.waited = 0;
    }
}

// Runs each step while a junction is ahead. It decides once whether the car gives way, and if so
// holds it until it has stood long enough and the crossing is clear. Once the car has reached the
// junction's node the junction is dropped, so that plan can look for the next.
void TrafficSystem::decideJunction(TrafficCar& car, float dt) {
    const RoadSection& section = roads_.sections[static_cast<std::size_t>(car.path.section)];
    if ((car.junctionNode - car.path.node) * car.path.direction <= 0) {
        car.junction = -1;  // passed
        car.stop = false;
        return;
    }
    const RoadNode& node = section.nodes[static_cast<std::size_t>(car.junctionNode)];
    const float distance = horizontalDistance(node.position, car.pose.origin);
    if (!car.junctionDecided) {
        // The decision waits until the braking distance, the waiting margin and 2 m to spare are
        // reached: at 12 m/s and 6 m/s² that is 12 + 10 + 2 = 24 m. Deciding later would leave too
        // little room to stop at the line.
        if (distance > car.speed * car.speed / (2 * car.brakingRate) + kJunctionMargin + 2) return;
        // The side with fewer lanes gives way; with as many, side B does.
        const RoadJunction& junction = roads_.junctions[static_cast<std::size_t>(car.junction)];
        const bool sideA = junction.sectionA == section.id && junction.nodeA == car.junctionNode;
        const auto lanesAt = [&](int sectionId, int nodeIndex) {
            const RoadSection* s = roads_.section(sectionId);
            const auto& bytes = s->nodes[static_cast<std::size_t>(nodeIndex)].laneBytes;
            return std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return laneDirection(b) != 0; });
        };
        const auto own = sideA ? lanesAt(junction.sectionA, junction.nodeA) : lanesAt(junction.sectionB, junction.nodeB);
        const auto other = sideA ? lanesAt(junction.sectionB, junction.nodeB) : lanesAt(junction.sectionA, junction.nodeA);
        // A car already past the waiting line clears the crossing instead.
        car.stop = (own < other || (own == other && !sideA)) && distance > kJunctionMargin;
        car.junctionDecided = true;
        car.waited = 0;
    }
    if (!car.stop || car.speed > kStandingSpeed) return;
    car.waited += dt;
    if (car.waited < kJunctionWait) return;
    // Only moving cars of other sections block the way. Standing ones are ignored, or two cars
    // waiting for each other would never go. The waiting time is kept, so a blocked car checks
    // again on the next step.
    for (const TrafficCar& other : cars_) {
        if (&other == &car || other.state != TrafficState::Driving || other.path.section == car.path.section) continue;
        if (other.speed > kStandingSpeed && horizontalDistance(other.pose.origin, node.position) < kJunctionClear)
            return;
    }
    car.stop = false;
}

// Free road from bumper to bumper within a box ahead: 60 m long, 2.2 m to either side and 4 m up
// or down, which leaves out cars on a bridge. A centre 20 m ahead with lengths of 4 and 5 m gives
// 20 - 2 - 2.5 = 15.5 m. The largest float means nobody is ahead; overlapping cars give a negative
// gap.
float TrafficSystem::gapAhead(const TrafficCar& car, std::span<CarPhysics* const> raceCars) const {
    const Vec3 forward = unitOr(flat(car.pose.forward), Vec3{1, 0, 0});
    const Vec3 left{-forward.y, forward.x, 0};
    const float own = size(car) / 2;
    float gap = std::numeric_limits<float>::max();
    const auto consider = [&](const Vec3& at, float otherSize) {
        const Vec3 d = at - car.pose.origin;
        const float along = dot(flat(d), forward);
        if (along <= 0 || along > kLookAhead || std::fabs(dot(d, left)) > kLaneHalfWidth ||
            std::fabs(d.z) > kContactHeight)
            return;
        gap = std::min(gap, along - own - otherSize / 2);
    };
    for (const TrafficCar& other : cars_)
        if (&other != &car && other.state != TrafficState::Free)
            consider(other.state == TrafficState::Hit && other.body ? other.body->pose().origin : other.pose.origin,
                     size(other));
    for (const CarPhysics* race : raceCars) consider(race->pose().origin, carLength(race->params()));
    return gap;
}

void TrafficSystem::drive(TrafficCar& car, float dt, std::span<CarPhysics* const> raceCars) {
    if (car.junction >= 0) decideJunction(car, dt);
    const float gap = gapAhead(car, raceCars);
    car.targetSpeed = car.stop ? 0 : car.cruiseSpeed;
    // The speed from which the car can still brake to the kept gap, v = sqrt(2 * a * d): with 5
    // m/s² and a gap of 12 m, 10 m remain and allow 10 m/s. The max keeps a small or negative gap
    // from reaching the square root.
    if (gap < std::numeric_limits<float>::max())
        car.targetSpeed = std::min(car.targetSpeed, std::sqrt(2 * car.brakingRate * std::max(0.0f, gap - kKeptGap)));
    if (car.stop && car.junction >= 0) {
        // Brake so as to stand at the waiting line before the node.
        const RoadSection& section = roads_.sections[static_cast<std::size_t>(car.path.section)];
        const float toNode = horizontalDistance(section.nodes[static_cast<std::size_t>(car.junctionNode)].position,
                                                car.pose.origin);
        car.targetSpeed = std::min(car.cruiseSpeed,
                                   std::sqrt(2 * car.brakingRate * std::max(0.0f, toNode - kJunctionMargin)));
        // The braking curve only creeps towards zero near the line, so the last half metre asks
        // for a full stop; the car must stand before its waiting time runs.
        if (toNode <= kJunctionMargin + 0.5f) car.targetSpeed = 0;
    }
    if (car.speed < car.targetSpeed) car.speed = std::min(car.targetSpeed, car.speed + kTrafficAcceleration * dt);
    else car.speed = std::max(car.targetSpeed, car.speed - car.brakingRate * dt);

    // Never into the car ahead, whatever the ramps say.
    float distance = car.speed * dt;
    // Limits the move itself, leaving half a metre: with a gap of 0.7 m a step of 0.3 m becomes
    // 0.2 m. The speed follows the shortened move, so the next step and the wheels start from what
    // the car really did; dt must be above zero.
    if (gap < std::numeric_limits<float>::max() && distance > gap - 0.5f) {
        distance = std::max(0.0f, gap - 0.5f);
        car.speed = distance / dt;
    }
    // Kept because advance changes the path in place, even across a branch, and the turn can only
    // be judged after that.
    const LanePosition before = car.path;
    if (distance > 0 && !advance(car, distance)) {
        car.state = TrafficState::Free;
        return;
    }
    if (car.path.section != before.section && !turnIsClear(car)) {
        // The lanes of two streets do not meet exactly: wait at the end of
        // the street until the spot the car lands on in the next one is free.
        car.path = before;
        car.speed = 0;
    }
    car.wheelAngle = std::fmod(car.wheelAngle + dt * car.speed / kTrafficWheelRadius, kTwoPi);
    updatePose(car);
    if (setup_.route) car.routeDistance = setup_.route->query(car.pose.origin.x, car.pose.origin.y, car.tracker).distance;
}

// Tries out the new path by computing its pose and then puts the old pose back, so the car itself
// is unchanged whatever the answer. The path must already be the one behind the turn.
bool TrafficSystem::turnIsClear(TrafficCar& car) {
    const CarPose was = car.pose;
    updatePose(car);
    const Vec3 landing = car.pose.origin;
    car.pose = was;
    for (const TrafficCar& other : cars_)
        if (&other != &car && other.state != TrafficState::Free &&
            horizontalDistance(other.pose.origin, landing) < kTurnClearance)
            return false;
    return true;
}

// Moves along the lane and carries what is left over each node: 9 m into a 10 m segment plus 3 m
// ends 2 m into the next. On reaching the last node the remainder goes on into the branch. False
// means that the road ends here, and drive frees the car.
bool TrafficSystem::advance(TrafficCar& car, float distance) {
    LanePosition& p = car.path;
    p.along += distance;
    for (int guard = 0; guard < 64; ++guard) {
        const RoadSection& section = roads_.sections[static_cast<std::size_t>(p.section)];
        const Vec3 a = section.nodes[static_cast<std::size_t>(p.node)].position;
        const Vec3 b = section.nodes[static_cast<std::size_t>(p.node + p.direction)].position;
        // The minimum length matches the one in updatePose, so both agree on where a segment ends,
        // and each pass uses up some distance even between coincident nodes.
        const float segment = std::max(horizontalDistance(a, b), 0.01f);
        if (p.along < segment) return true;
        p.along -= segment;
        p.node += p.direction;
        const int next = p.node + p.direction;
        if (next < 0 || next >= static_cast<int>(section.nodes.size())) {
            if (!enterBranch(car)) return false;
        }
    }
    return false;  // a chain of zero-length segments: leave the road
}

// Switches the path to the section behind the branch, leaving along to the caller. The path is
// written only when all checks have passed. Afterwards node + direction is a valid node again,
// which is why a target with fewer than two nodes is refused.
bool TrafficSystem::enterBranch(TrafficCar& car) {
    LanePosition& p = car.path;
    const RoadSection& section = roads_.sections[static_cast<std::size_t>(p.section)];
    int chosen = -1;
    std::vector<int> choices;
    for (const std::uint8_t b : section.nodes[static_cast<std::size_t>(p.node)].branches) {
        if (b == kNoBranch) continue;
        const RoadBranch& branch = roads_.branches[b];
        if (branch.sectionA != section.id || branch.nodeA != p.node) continue;
        if (b == car.plannedBranch) chosen = b;
        choices.push_back(b);
    }
    if (choices.empty()) return false;
    // Reached when plan had not yet chosen a branch, or the planned one does not leave from this
    // node.
    if (chosen < 0) chosen = choices[random_.below(static_cast<std::uint32_t>(choices.size()))];
    const RoadBranch& branch = roads_.branches[static_cast<std::size_t>(chosen)];
    const RoadSection* target = roads_.section(branch.sectionB);
    const int count = static_cast<int>(target->nodes.size());
    if (count < 2) return false;
    // Entering at the last node means driving against the node order; from any other node the car
    // follows it.
    const int direction = branch.nodeB == count - 1 ? -1 : 1;
    const RoadNode& node = target->nodes[static_cast<std::size_t>(branch.nodeB)];
    int lane = -1;
    for (int l = 0; l < kRoadLanes && lane < 0; ++l)
        if (laneDirection(node.laneBytes[static_cast<std::size_t>(l)]) == direction) lane = l;
    if (lane < 0) return false;
    p.section = roads_.byId[branch.sectionB];
    p.node = branch.nodeB;
    p.direction = direction;
    p.lane = lane;
    // The plan belonged to the section just left. Clearing it lets the next plan choose a branch
    // and a junction for the new one.
    car.plannedBranch = -1;
    car.junction = -1;
    car.junctionDecided = false;
    car.stop = false;
    return true;
}

// Blends position, cross direction and lane offset between the segment's two nodes: offsets of 2
// and 3 m give 2.5 m halfway. The cross direction is stored with the nodes and does not turn with
// the driving direction, so an offset means the same side of the road both ways.
void TrafficSystem::updatePose(TrafficCar& car) {
    const LanePosition& p = car.path;
    const RoadSection& section = roads_.sections[static_cast<std::size_t>(p.section)];
    const RoadNode& a = section.nodes[static_cast<std::size_t>(p.node)];
    const RoadNode& b = section.nodes[static_cast<std::size_t>(p.node + p.direction)];
    const float segment = std::max(horizontalDistance(a.position, b.position), 0.01f);
    const float t = std::clamp(p.along / segment, 0.0f, 1.0f);
    const Vec3 forward = unitOr(b.position - a.position, Vec3{1, 0, 0});
    const Vec3 sideways = unitOr(flat(forward), Vec3{1, 0, 0});
    const Vec3 crossing = unitOr(a.across * (1 - t) + b.across * t, Vec3{-sideways.y, sideways.x, 0});
    const std::size_t lane = static_cast<std::size_t>(p.lane);
    const float offset = a.lanes[lane] * (1 - t) + b.lanes[lane] * t;
    const float rest = restHeights_[static_cast<std::size_t>(car.model)];
    car.pose.origin = a.position * (1 - t) + b.position * t + crossing * offset + Vec3{0, 0, rest};
    car.pose.forward = forward;
    // Left is made level and square to the direction of travel; up follows from both, so the car
    // pitches with the slope but does not roll.
    car.pose.left = unitOr(cross(Vec3{0, 0, 1}, forward), Vec3{-sideways.y, sideways.x, 0});
    car.pose.up = cross(car.pose.forward, car.pose.left);
}

// ---------------------------------------------------------------------------
// Hit cars and contacts.

void TrafficSystem::makeBody(TrafficCar& car) {
    const TrafficModel& model = models_[static_cast<std::size_t>(car.model)];
    if (!car.body || car.body->params().name != model.name) car.body = std::make_unique<CarPhysics>(model.params, ground_);
    const float heading = std::atan2(car.pose.forward.y, car.pose.forward.x);
    const float road = car.pose.origin.z - restHeights_[static_cast<std::size_t>(car.model)];
    car.body->placeMoving(car.pose.origin.x, car.pose.origin.y, heading, road, car.speed, true);
}

bool TrafficSystem::touch(CarPhysics& other, TrafficCar& car) {
    // A driving car's body may be left from an earlier near miss, so it is placed afresh before
    // the test. If nothing collides, the car stays on its lane and the body is ignored. A hit
    // car's body is already where it belongs and must not be moved.
    if (car.state == TrafficState::Driving) makeBody(car);
    if (!car.body || !CarPhysics::collide(other, *car.body)) return false;
    if (car.state == TrafficState::Driving) {
        car.state = TrafficState::Hit;
        ++hits_;
    }
    // Any contact restarts the standing time, which also wakes a parked wreck so that stepHit
    // moves it again.
    car.stopTimer = 0;
    ++bumps_;
    return true;
}

void TrafficSystem::stepHit(TrafficCar& car, float dt) {
    // After a second at rest the physics are skipped to save work; the wreck stays as an obstacle
    // until it is touched or recycled.
    if (car.stopTimer > kParkedAfter) return;
    DriveControls controls;
    // The foot brake slows the car while it still rolls forwards; below 2 m/s, or when sliding
    // backwards, the handbrake takes over.
    if (car.body->forwardSpeed() > 2) controls.brake = 1;
    else controls.handbrake = 1;
    car.body->step(controls, dt);
    if (setup_.trackContacts) setup_.trackContacts(*car.body);
    car.speed = car.body->speed();
    car.stopTimer = car.speed < kStandingSpeed ? car.stopTimer + dt : 0;
    car.pose = car.body->pose();
    // A fast fall with no wheel on the ground means the car has left the world; the slot is freed
    // instead of falling on.
    if (car.body->velocity().z < kFallingSpeed && car.body->wheelsOnGround() == 0) {
        car.state = TrafficState::Free;
        return;
    }
    if (setup_.route) car.routeDistance = setup_.route->query(car.pose.origin.x, car.pose.origin.y, car.tracker).distance;
}

// Hit cars that still move can knock on driving ones and other wrecks; driving cars never start a
// contact here. A car hit in this pass strikes others in the same pass if it comes later in the
// list.
void TrafficSystem::trafficContacts() {
    for (TrafficCar& car : cars_) {
        if (car.state != TrafficState::Hit || car.stopTimer > kParkedAfter) continue;
        for (TrafficCar& other : cars_) {
            if (&other == &car || other.state == TrafficState::Free) continue;
            if (horizontalDistance(car.body->position(), other.pose.origin) > kHitNeighbours) continue;
            touch(*car.body, other);
        }
    }
}

void TrafficSystem::raceContacts(std::span<CarPhysics* const> raceCars) {
    for (TrafficCar& car : cars_) {
        if (car.state == TrafficState::Free) continue;
        const float own = size(car);
        for (CarPhysics* race : raceCars) {
            // Read anew for each race car, since a touch by the one before may have turned the car
            // into a hit one and moved its body.
            const Vec3 at = car.state == TrafficState::Hit ? car.body->position() : car.pose.origin;
            const Vec3 r = race->position();
            // A cheap test before the real collision: with lengths of 4 and 5 m, centres more than
            // 5.5 m apart are skipped. It also spares driving cars from having a body made for
            // nothing.
            if (horizontalDistance(at, r) > (own + carLength(race->params())) / 2 + kContactMargin ||
                std::fabs(at.z - r.z) > kContactHeight)
                continue;
            const Vec3 before = race->velocity();
            if (!touch(*race, car)) continue;
            car.pose = car.body->pose();
            // The impact is the change of the race car's velocity through the contact: 3 m/s gives
            // 300. The strongest one of the step is kept.
            impact_ = std::max(impact_, length(race->velocity() - before) * kImpactScale);
        }
    }
}

}  // namespace velk
