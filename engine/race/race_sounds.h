#pragma once
// What the race hands the sounds: the player's car and upgrades at the start,
// and once a frame the car's engine, gearbox, wheels, walls and the race's
// signals as the sound input record.
#include "engine/audio/car_sounds.h"
#include "engine/audio/sound_board.h"
#include "engine/data/vehicle_params.h"
#include "engine/race/race_events.h"
#include "engine/race/race_setup.h"
#include "engine/race/race_world.h"

#include <vector>

namespace velk {

// The car's index in the car-type table (-1 when it is not there) and the
// upgrade levels of engine (L2), nitrous (L4) and tyres (L7).
audio::RaceSoundSetup raceSoundSetup(const RaceDescription& description, const std::vector<VehicleParams>& carTypes);

// The physics' side of the record: speed, revs, throttle, wheels, gearbox, nitrous.
audio::CarSoundInput carSoundInput(const CarPhysics& car, const DriveControls& controls);

// Collects the countdown and the start signal from the race's events and
// builds the frame's record for the player's car.
class RaceSoundFeed {
public:
    void note(const RaceEvent& event);
    // Takes the world's wall hits of the frame and the signals noted since the last call.
    audio::CarSoundInput take(RaceWorld& world, bool paused);

private:
    int countdown_ = 0;
    bool start_ = false;
};

}  // namespace velk
