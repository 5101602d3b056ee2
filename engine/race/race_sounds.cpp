/*
 * Turns race state into the records the sound code takes: one setup from the description and the
 * car table, then one input record per frame from the player's car and the world. RaceSoundFeed
 * holds the countdown and start signal between note() and take(), so an event must be noted before
 * the take() that is to report it.
 */
#include "engine/race/race_sounds.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

constexpr int kClutchEngaged = 3;
constexpr float kSideSlipSpeed = 3.0f;  // m/s; slower slides make no side slip

}  // namespace

audio::RaceSoundSetup raceSoundSetup(const RaceDescription& description, const std::vector<VehicleParams>& carTypes) {
    audio::RaceSoundSetup setup;
    const auto type = std::find_if(carTypes.begin(), carTypes.end(),
                                   [&](const VehicleParams& t) { return t.name == description.car; });
    setup.car = type == carTypes.end() ? -1 : static_cast<int>(type - carTypes.begin());
    const TuningInput tuning = description.tuning();
    setup.engineLevel = tuning.levels[2];
    setup.nitrousLevel = tuning.levels[4];
    setup.tyreLevel = tuning.levels[7];
    setup.drift = description.handlingMode() == HandlingMode::Drift;
    return setup;
}

audio::CarSoundInput carSoundInput(const CarPhysics& car, const DriveControls& controls) {
    audio::CarSoundInput in;
    const VehicleParams& params = car.params();
    in.speed = car.speed();
    // Revs as a fraction of the span from idle to maximum: idle 1000, maximum 7000 and 4000 now
    // give 0.5. The divisor is at least 1, so equal limits cannot divide by zero. The result is
    // not clamped and drops below 0 under idle speed.
    in.engineFraction = (car.engineRpm() - params.idleRpm) / std::max(params.maxRpm - params.idleRpm, 1.0f);
    in.throttle = controls.throttle;
    for (int w = 0; w < 4; ++w) {
        const WheelState& wheel = car.wheel(w);
        audio::CarSoundWheel& out = in.wheels[static_cast<std::size_t>(w)];
        out.contact = wheel.contact;
        out.surface = wheel.surface;
        out.slipVelocity = wheel.slipVelocity;
        out.sideSlip = in.speed > kSideSlipSpeed ? in.speed * std::sin(wheel.slipAngle) : 0.0f;
    }
    in.shifting = car.gear() != car.targetGear() || car.clutchState() != kClutchEngaged;
    in.nitrous = car.nitrousBurning();
    return in;
}

void RaceSoundFeed::note(const RaceEvent& event) {
    // A second countdown noted before the next take() replaces the first.
    if (event.type == RaceEventType::Countdown) countdown_ = event.value;
    if (event.type == RaceEventType::Start) start_ = true;
}

audio::CarSoundInput RaceSoundFeed::take(RaceWorld& world, bool paused) {
    const RaceCar& player = world.car(0);
    audio::CarSoundInput in = carSoundInput(*player.physics, player.controls);
    // Reading the hits also clears them, so a second call in the same frame would report no wall.
    const RaceWorld::WallHits walls = world.takePlayerWallHits();
    in.wallImpact = walls.impact;
    in.wallContact = walls.contact;
    // The race keeps impacts in cm/s; the sounds count in m/s like the walls.
    in.playerImpact = world.playerImpact() / 100.0f;
    in.countdown = countdown_;
    in.startSignal = start_;
    in.paused = paused;
    // Both signals are reported once: clearing them keeps the next frame from repeating them.
    countdown_ = 0;
    start_ = false;
    return in;
}

}  // namespace velk
