/*
 * Advances the race cars in fixed steps and keeps them in agreement with the race rules held by
 * `race_`. Each frame `update` spends the elapsed time in whole steps, hands the resulting car
 * states to the race, then moves the cars as the race's reset events demand and queues the events
 * for `takeEvents`. Within a step the order is controls, physics and walls, car against car,
 * traffic, then drift scoring, so the later stages see the earlier ones' impacts. One index serves
 * for the car, its participant and its grid slot, and index 0 is treated as the player throughout.
 */
#include "engine/race/race_world.h"

#include "engine/race/race_line.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velk {
namespace {

constexpr float kFallSpeed = -25.0f;     // m/s downwards with no wheel down: reset at once
constexpr float kProgressGain = 20.0f;   // m of progress ...
constexpr float kProgressTime = 15.0f;   // ... within this many seconds
constexpr float kStillDistance = 10.0f;  // m of movement ...
constexpr float kStillTime = 8.0f;       // ... within this many seconds
constexpr float kKnockOutCoast = 2.0f;   // s a knocked-out car is still simulated
constexpr float kWallBounce = 0.25f;
constexpr float kImpactScale = 100.0f;   // impact values are closing speeds in cm/s
constexpr float kCatchUpWeight = 1.0f;
constexpr float kStepTolerance = 1e-5f;
constexpr float kDriftRoadHalfWidth = 12.0f;  // m from the route before a drift counts as off the road

// The spheres a car meets the walls with: along its length, at wheel-centre
// height above the ground, as wide as its track.
struct BodySpheres {
    // These defaults stay in force when the wheel positions give no usable layout.
    float front = 1.5f;
    float rear = -1.5f;
    float radius = 0.85f;
    float height = 0.35f;
};

// Axles at x = 1.3 and -1.2 with wheels 0.75 m out and tyres 0.2 m wide give a radius of 0.85, a
// front of 1.8 and a rear of -1.7.
BodySpheres bodySpheres(const VehicleParams& params) {
    BodySpheres s;
    // The extremes start reversed, so a car without wheels ends with front below rear, fails the
    // test below and keeps the defaults.
    float front = -1e9f, rear = 1e9f, side = 0;
    for (const WheelParams& w : params.wheels) {
        front = std::max(front, w.position.x);
        rear = std::min(rear, w.position.x);
        side = std::max(side, std::fabs(w.position.y) + w.tyreWidth / 2);
    }
    if (front > rear && side > 0.3f) {
        s.radius = std::clamp(side, 0.5f, 1.2f);
        // The bumpers reach beyond the axles by about a wheel and a half.
        s.front = front + 0.5f;
        s.rear = rear - 0.5f;
    }
    return s;
}

ParticipantState stateOf(const CarPhysics& car) {
    const CarPose pose = car.pose();
    return {car.position(), pose.forward, car.velocity()};
}

}  // namespace

RaceWorld::RaceWorld(const RouteNetwork& network, const TrackCollision& collision, const RacerAITuning& tuning,
                     RaceWorldSetup setup)
    : network_(network), collision_(collision), aids_(tuning), setup_(std::move(setup)) {
    race_ = std::make_unique<Race>(network_, setup_.options, collision_);
    // Only computer drivers follow the racing line, so the road is worked out just when one of
    // them takes part; autodrive does without it.
    const bool anyDriver = std::any_of(setup_.cars.begin(), setup_.cars.end(),
                                       [](const RaceCarSetup& c) { return c.driver == DriverKind::Computer; });
    RacingRoad road;
    if (anyDriver) {
        road = racingRoad(race_->route(), collision_);
        racingLine_ = road.line;
    }

    // All participants are added before the grid is asked for, and in car order, which is what
    // makes participant i and car i the same.
    for (std::size_t i = 0; i < setup_.cars.size(); ++i)
        race_->addParticipant(setup_.cars[i].name, static_cast<int>(i));
    grid_ = race_->startingGrid(static_cast<int>(setup_.cars.size()));

    // Keyed by the type's name: the first car of a name sets the figures for the later ones.
    std::map<std::string, DriverCapability> measured;  // one test per car type
    for (std::size_t i = 0; i < setup_.cars.size(); ++i) {
        const RaceCarSetup& car = setup_.cars[i];
        buildCar(car, grid_.at(i));
        // This reference holds only until the next `buildCar`, whose push_back may move the cars.
        RaceCar& built = cars_.back();
        if (car.driver == DriverKind::Computer || car.driver == DriverKind::Autodrive) {
            auto found = measured.find(car.params.name);
            if (found == measured.end())
                found = measured.emplace(car.params.name, measureCapability(car.params, setup_.mode, setup_.modeLevel))
                            .first;
            if (car.driver == DriverKind::Computer) {
                DriverSettings settings;
                built.computer = std::make_unique<ComputerDriver>(race_->route(), racingLine_, found->second, settings);
                built.computer->setRoad(road.right, road.left);
            } else {
                built.path = std::make_unique<PathDriver>(race_->route(), collision_, found->second);
            }
        } else if (car.driver == DriverKind::TestPilot) {
            const float speed = setup_.mode == HandlingMode::Drift ? kTestPilotDriftSpeed : kTestPilotSpeed;
            built.pilot = std::make_unique<TestPilot>(race_->route(), speed);
        }
    }
    if (setup_.mode == HandlingMode::Drift)
        drift_ = std::make_unique<DriftScorer>(setup_.modeLevel, kCapabilityTopSpeed);
    if (setup_.mode == HandlingMode::Drag) {
        std::vector<Vec3> slots;
        for (std::size_t i = 0; i < cars_.size(); ++i) slots.push_back(grid_.at(i).position);
        drag_ = std::make_unique<DragController>(race_->route(), slots);
    }
    // On the strip the drag controller keeps each car in its lane: nothing to steer round.
    if (anyDriver && !drag_) avoidance_ = std::make_unique<RaceAvoidance>(race_->route(), cars_.size());
    race_->start();
    // Whatever the start itself raises is queued here, so the first `takeEvents` delivers it.
    events_ = race_->takeEvents();
}

RaceWorld::~RaceWorld() = default;

void RaceWorld::buildCar(const RaceCarSetup& setup, const GridSlot& slot) {
    RaceCar car;
    car.name = setup.name;
    car.driver = setup.driver;
    // Clamped once here, so the later lookups by level in `aids_` can rely on the range.
    car.level = DriverAids::clampLevel(setup.level);
    car.physics = std::make_unique<CarPhysics>(setup.params, collision_);
    car.physics->setMode(setup_.mode, setup_.modeLevel);
    car.physics->place(slot.position.x, slot.position.y, slot.heading, slot.position.z);
    car.physics->holdAtStart(true);
    // Read back after placing, so the standing-still rule measures from where the car really is.
    car.remembered = car.physics->position();
    cars_.push_back(std::move(car));
}

void RaceWorld::update(float dt) {
    // Written as a negation so that a NaN counts as zero too, not just a negative time.
    if (!(dt > 0)) dt = 0;
    // When dt alone exceeds the catch-up limit the cap is dt itself: that frame is still stepped
    // in full and only the remainder of earlier frames is dropped.
    accumulator_ = std::min(accumulator_ + dt, std::max(dt, kLongestCatchUp));
    // The tolerance keeps a frame of exactly n steps from losing one to rounding.
    while (accumulator_ >= kWorldStep - kStepTolerance) {
        step();
        accumulator_ -= kWorldStep;
    }
    // The tolerance can let the last step take slightly more than was there, leaving a tiny
    // negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;

    std::vector<ParticipantState> states;
    states.reserve(cars_.size());
    for (const RaceCar& car : cars_) states.push_back(stateOf(*car.physics));
    // The race moves on once a frame, after the steps. During the steps its state, clock and
    // places are therefore those of the previous frame, and a start signal raised here releases
    // the cars in the next frame's first step.
    race_->update(dt, states);

    if (setup_.mode == HandlingMode::Drag && race_->state() == RaceState::Running) {
        for (std::size_t i = 0; i < cars_.size(); ++i)
            if (cars_[i].physics->engineBlown() && !race_->participant(static_cast<int>(i)).done)
                race_->dropOut(static_cast<int>(i), kDropOutEngine);
    }
    // Applied before the stuck check, so that a car the race has just put back is judged at its
    // new place. The second call below carries out the resets which that check asks for within the
    // same frame.
    applyResets(race_->takeEvents());

    for (std::size_t i = 0; i < cars_.size(); ++i) handleStuck(static_cast<int>(i), dt);
    applyResets(race_->takeEvents());
}

void RaceWorld::step() {
    const RaceState state = race_->state();
    // A race that is over still counts as running: the cars go on driving behind the end of the
    // race.
    const bool running = state == RaceState::Running || state == RaceState::Over;
    if (running && !started_) {
        started_ = true;
        for (RaceCar& car : cars_) car.physics->holdAtStart(false);
    }
    playerImpact_ = 0;
    // Done before any car moves, so it sees all of them as the last step left them.
    if (running && avoidance_) avoidance_->update(cars_, traffic_.get(), kWorldStep);

    for (std::size_t i = 0; i < cars_.size(); ++i) {
        RaceCar& car = cars_[i];
        car.impact = 0;
        if (!car.simulated) continue;
        const RaceParticipant& record = race_->participant(static_cast<int>(i));
        // The player is exempt and stays simulated after a knock-out. For another car knocked out
        // at clock 60, simulation ends once the clock passes 62; it then stands still and takes no
        // part in contacts between race cars.
        if (record.knockedOut && i != 0) {
            // A negative time means not yet noted; normally `applyResets` has set it from the
            // event.
            if (car.knockOutTime < 0) car.knockOutTime = race_->clock();
            if (race_->clock() - car.knockOutTime > kKnockOutCoast) {
                car.simulated = false;
                continue;
            }
        }
        DriveControls controls = controlsFor(static_cast<int>(i), running);
        if (car.computer && running) {
            catchUp(static_cast<int>(i));
            car.nitrousTimer += kWorldStep;
            const CarPhysics& p = *car.physics;
            // The timer keeps counting while the other conditions fail, so once the wait is over
            // the nitrous fires on the first step with four wheels down and a gear above first.
            if (p.nitrousLeft() > 0 && !p.nitrousBurning() && p.wheelsOnGround() == 4 && p.gear() > kGearFirst &&
                car.nitrousTimer >= aids_.nitrousWait(car.level)) {
                controls.nitrous = true;
                car.nitrousTimer = 0;
            }
        }
        car.controls = controls;
        if (car.pilot && running) {
            // The pilot moves the car itself and returns the controls to show for it. Physics and
            // wall contacts are skipped, so its impact stays 0 here.
            car.controls = car.pilot->step(*car.physics, kWorldStep);
        } else {
            car.physics->step(controls, kWorldStep);
            car.impact = wallContacts(*car.physics);
            if (i == 0) {
                // Kept as the strongest hit over several steps, unlike `impact`, which starts
                // again at 0 each step. Taken before the car contacts, it holds wall hits only, in
                // m/s: an impact of 300 is stored as 3.
                playerWall_.impact = std::max(playerWall_.impact, car.impact / kImpactScale);
                playerWall_.contact = playerWall_.contact || car.impact > 0;
            }
        }
    }

    // The test pilot is placed, not simulated: it passes through the others
    // instead of ramming them off the road at its constant speed.
    for (std::size_t a = 0; a < cars_.size(); ++a) {
        if (!cars_[a].simulated || cars_[a].pilot) continue;
        for (std::size_t b = a + 1; b < cars_.size(); ++b) {
            if (!cars_[b].simulated || cars_[b].pilot) continue;
            // The velocities are saved first because `collide` changes them; the size of the
            // change is the strength of the knock for each car.
            const Vec3 va = cars_[a].physics->velocity(), vb = cars_[b].physics->velocity();
            if (!CarPhysics::collide(*cars_[a].physics, *cars_[b].physics)) continue;
            cars_[a].impact = std::max(cars_[a].impact, length(cars_[a].physics->velocity() - va) * kImpactScale);
            cars_[b].impact = std::max(cars_[b].impact, length(cars_[b].physics->velocity() - vb) * kImpactScale);
        }
    }
    // Every race car is passed, including those no longer simulated, so that the list keeps the
    // car indices and the player stays first.
    if (traffic_) {
        std::vector<CarPhysics*> physics;
        std::vector<Vec3> before;
        for (RaceCar& car : cars_) {
            physics.push_back(car.physics.get());
            before.push_back(car.physics->velocity());
        }
        traffic_->step(kWorldStep, physics);
        // A knock from a traffic car counts like one from a race car.
        for (std::size_t i = 0; i < cars_.size(); ++i)
            cars_[i].impact = std::max(cars_[i].impact, length(cars_[i].physics->velocity() - before[i]) * kImpactScale);
    }
    playerImpact_ = cars_.empty() ? 0 : cars_[0].impact;
    worldTime_ += kWorldStep;
    ++steps_;
    // Comes last so that the scorer sees this step's wall, car and traffic impacts together.
    if (drift_) feedDriftScorer();
}

// Mixes two rates: the car's motion is from the step just made, while progress, offset and wrong
// way are from the race's last frame update.
void RaceWorld::feedDriftScorer() {
    const CarPhysics& car = *cars_[0].physics;
    const RaceParticipant& player = race_->participant(0);
    DriftInput in;
    in.time = worldTime_;
    in.speed = car.speed();
    in.slipAngle = car.slipAngle();
    in.yawRate = car.angularVelocity().z;
    in.progress = player.progress;
    in.offRoute = player.route.offset > kDriftRoadHalfWidth;
    in.backwards = player.wrongWay;
    in.wheelsOnGround = car.wheelsOnGround();
    for (int w = 0; w < 4; ++w) in.wheelsSliding += car.wheel(w).skid > 0.5f ? 1 : 0;
    // Converts the cm/s of the impact values back to m/s.
    in.impact = cars_[0].impact / kImpactScale;
    in.raceDone = player.done;
    drift_->step(in, kWorldStep);
}

// Turns the car's kind of driver into one set of controls, then overrides it while the race is not
// running.
DriveControls RaceWorld::controlsFor(int index, bool running) {
    RaceCar& car = cars_[static_cast<std::size_t>(index)];
    const ParticipantState s = stateOf(*car.physics);
    const DriverState state{s.position, s.forward, s.velocity};
    DriveControls c;
    switch (car.driver) {
    case DriverKind::Player:
        c = drag_ ? drag_->player(index, playerControls_, dragStateOf(*car.physics), race_->raceTime(), running,
                                  kWorldStep)
                  : playerControls_;
        break;
    case DriverKind::Autodrive: c = car.path->drive(state, kWorldStep, running); break;
    case DriverKind::TestPilot: c.throttle = 1; break;
    case DriverKind::Computer:
        // Called even on the strip, where its controls are replaced: `handleStuck` asks this
        // driver whether it wants a reset.
        c = toDriveControls(car.computer->drive(state, kWorldStep, running));
        // On the strip the drag controller drives; the computer driver still
        // watches for a car that has left the route.
        if (drag_)
            c = drag_->computer(index, car.level, dragStateOf(*car.physics), race_->raceTime(), running, kWorldStep);
        break;
    }
    // Before the start nobody gets throttle or nitrous. The computer cars are also braked with
    // straight wheels, while the player's steering and brake pass through.
    if (!running) {
        c.throttle = 0;
        c.nitrous = false;
        if (car.driver == DriverKind::Computer) {
            c.brake = 1;
            c.steer = 0;
        }
    }
    return c;
}

void RaceWorld::catchUp(int index) {
    RaceCar& car = cars_[static_cast<std::size_t>(index)];
    car.catchUpTimer += kWorldStep;
    // The torque factor is worked out only once per interval; between times the car keeps the last
    // one set.
    if (car.catchUpTimer < aids_.catchUpInterval()) return;
    car.catchUpTimer = 0;
    const RaceParticipant& own = race_->participant(index);
    const RaceParticipant& player = race_->participant(0);
    CatchUpInput in;
    in.level = car.level;
    in.raceTime = race_->raceTime();
    // In metres, positive when this car leads. At 1.25 against the player's 1.20 on a 4000 m route
    // it is 200.
    in.distance = (own.totalProgress - player.totalProgress) * race_->route().length();
    in.ownSpeed = car.physics->speed();
    in.playerSpeed = cars_[0].physics->speed();
    in.ownPlace = own.place;
    in.playerPlace = player.place;
    in.laps = race_->options().laps;
    in.pointToPoint = race_->options().pointToPoint;
    in.trafficLevel = setup_.trafficLevel;
    in.weight = kCatchUpWeight;
    // Catch-up only ever adds torque: a factor of 0.9 becomes 1, while 1.2 is used as it is.
    car.physics->setTorqueMultiplier(std::max(1.0f, aids_.catchUpFactor(in)));
}

// Pushes the car out of the walls at three spheres along its length, takes away the speed into
// them, and returns the hardest hit in cm/s, or 0 without one.
float RaceWorld::wallContacts(CarPhysics& car) const {
    const BodySpheres body = bodySpheres(car.params());
    const CarPose pose = car.pose();
    float impact = 0;
    std::vector<WallContact> contacts;
    for (const float along : {body.front, 0.0f, body.rear}) {
        // The pose is read once at the top, so pushes from one sphere do not shift the centres of
        // the next. With the default sizes the centres lie 0.775 m up from the pose's origin.
        const Vec3 centre = pose.origin + pose.forward * along + pose.up * (body.radius * 0.5f + body.height);
        contacts.clear();
        if (collision_.sphereContacts(centre, body.radius, kKindWall | kKindOther, contacts) == 0) continue;
        for (const WallContact& contact : contacts) {
            // Walls push sideways only: a kerb-high face must not lift the car.
            Vec3 n{contact.normal.x, contact.normal.y, 0};
            const float flat = length(n);
            // Drops nearly level faces, whose flattened normal would give no dependable direction,
            // and also keeps the division below away from zero.
            if (!(flat > 0.1f) || !(contact.depth > 0)) continue;
            n = n / flat;
            // The depth is scaled by the horizontal share of the normal. A normal of (0.6, 0, 0.8)
            // at depth 0.1 pushes the car 0.06 m along x.
            car.moveBy(n * (contact.depth * flat));
            const float closing = dot(car.velocity(), n);
            // Negative means moving into the wall; a car already leaving it gets the push but no
            // impulse. Driving in at 4 m/s gives an impulse of 5 × mass, which for a hit through
            // the centre of mass sends it back at 1 m/s, and an impact of 400.
            if (closing < 0) {
                car.applyImpulse(contact.point, n * (-(1 + kWallBounce) * closing * car.mass()));
                impact = std::max(impact, -closing * kImpactScale);
            }
        }
    }
    return impact;
}

// Asks the race to reset a car that falls, makes no progress, stays in one place or whose driver
// gives up. It only makes the request; the car is moved in `applyResets`.
void RaceWorld::handleStuck(int index, float dt) {
    RaceCar& car = cars_[static_cast<std::size_t>(index)];
    const RaceParticipant& record = race_->participant(index);
    const Vec3 at = car.physics->position();
    // Outside the running race the measurements are kept fresh, so that time spent waiting on the
    // grid never counts as being stuck.
    if (race_->state() != RaceState::Running || record.done || !car.simulated) {
        car.progressTimer = car.stillTimer = 0;
        car.remembered = at;
        car.bestProgress = record.totalProgress * race_->route().length();
        return;
    }
    // Tested ahead of the stuck rule's exemption, so a falling car is reset whoever drives it.
    if (car.physics->velocity().z < kFallSpeed && car.physics->wheelsOnGround() == 0) {
        race_->requestReset(index);
        return;
    }
    if (!stuckRuleApplies(car)) {
        car.progressTimer = car.stillTimer = 0;
        car.remembered = at;
        car.markedForReset = false;
        return;
    }
    const float progress = record.totalProgress * race_->route().length();
    car.progressTimer += dt;
    // With a best of 500 m the car must reach 520 before the 15 s are up. If it fails, it is
    // marked and a new period starts from where it is now, even if that lies further back.
    if (progress >= car.bestProgress + kProgressGain) {
        car.bestProgress = progress;
        car.progressTimer = 0;
    } else if (car.progressTimer >= kProgressTime) {
        car.markedForReset = true;
        car.bestProgress = progress;
        car.progressTimer = 0;
    }
    car.stillTimer += dt;
    const Vec3 moved = at - car.remembered;
    // Height is left out, so bouncing on the spot does not count as movement. A car circling
    // within 10 m of the remembered point still runs into the time limit.
    if (std::hypot(moved.x, moved.y) >= kStillDistance) {
        car.remembered = at;
        car.stillTimer = 0;
    }
    const bool driverWants = (car.computer && car.computer->wantsReset()) || (car.path && car.path->wantsReset());
    if (car.stillTimer >= kStillTime || driverWants || car.markedForReset) {
        // A refused reset keeps the mark and tries again next frame.
        if (!race_->requestReset(index)) car.markedForReset = true;
    }
}

// Carries the race's decisions over to the cars and passes every event on, in order. Events taken
// from `race_` have to go through here, or a granted reset would never move its car.
void RaceWorld::applyResets(const std::vector<RaceEvent>& events) {
    for (const RaceEvent& e : events) {
        // A negative participant belongs to no car and must not be used as an index.
        if (e.type == RaceEventType::KnockedOut && e.participant >= 0)
            cars_[static_cast<std::size_t>(e.participant)].knockOutTime = race_->clock();
        if (e.type == RaceEventType::Reset && e.participant >= 0) {
            RaceCar& car = cars_[static_cast<std::size_t>(e.participant)];
            car.physics->place(e.position.x, e.position.y, e.heading, e.position.z);
            // Everything measured from the old place is cleared along with the move; otherwise the
            // timers could ask for another reset straight away, and the drivers would carry on
            // from where the car used to be.
            car.remembered = car.physics->position();
            car.stillTimer = car.progressTimer = 0;
            car.markedForReset = false;
            if (car.computer) car.computer->tracker().clear();
            if (drag_) drag_->restart(e.participant);
            if (car.pilot) car.pilot->restart();
        }
        events_.push_back(e);
    }
}

// Applies the reset at once instead of waiting for the next `update`. The result says whether the
// race accepted the request.
bool RaceWorld::requestPlayerReset() {
    const bool done = race_->requestReset(0);
    applyResets(race_->takeEvents());
    return done;
}

// Empties the queue as it hands it over, so each event is delivered once.
std::vector<RaceEvent> RaceWorld::takeEvents() { return std::exchange(events_, {}); }

}  // namespace velk
