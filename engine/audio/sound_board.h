#pragma once
// A sound board: up to eight sample banks, loaded when a sound of theirs is
// first asked for, played on commands as one-shot voices or as loops held in
// six numbered slots. The menu board lives as long as the audio system; the
// race board as long as a race.
#include "engine/audio/mixer.h"
#include "engine/audio/sample_bank.h"
#include "engine/audio/sound_command.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velk::audio {

using BankPaths = std::array<std::string, kBoardBanks>;  // an empty path: no bank

// Banks 1 and 2 are the car, bank 3 the tyres, everything else effects.
int soundGroup(SoundId id);

class SoundBoard {
public:
    // Loads nothing yet. The mixer must outlive the board.
    SoundBoard(Mixer& mixer, BankPaths paths);
    // Stops every slot's voice; one-shots play on to their end.
    ~SoundBoard();
    SoundBoard(const SoundBoard&) = delete;
    SoundBoard& operator=(const SoundBoard&) = delete;

    // The decoded sound, or none when its bank has no path or it cannot be
    // loaded. A failure is logged as "Ton: %s" once and remembered; a bank
    // that failed to load is tried again for the next id that needs it.
    std::shared_ptr<const PcmSound> sound(SoundId id);

    // Unknown kinds, slots above 5 and ids of unknown sounds do nothing;
    // errors while making a voice are not caught.
    void execute(const SoundCommand& command);
    void executeAll(const std::vector<SoundCommand>& commands);

    const BankPaths& paths() const { return paths_; }
    // The voice a slot holds, or none.
    std::shared_ptr<Voice> slotVoice(int slot) const;

private:
    std::shared_ptr<const PcmSound> load(SoundId id);

    Mixer& mixer_;
    BankPaths paths_;
    std::array<std::unique_ptr<SampleBank>, kBoardBanks> banks_;
    std::map<SoundId, std::shared_ptr<const PcmSound>> cache_;
    std::array<std::shared_ptr<Voice>, kBoardSlots> slots_;
};

// Front-end sound n: sample n + 1 of bank 0, sample 11 for n = 6.
SoundId menuSoundId(int n);

// What the race tells the audio system about the player's car.
struct RaceSoundSetup {
    int car = 0;  // index in the car-type table
    int engineLevel = 0;
    int nitrousLevel = 0;
    int tyreLevel = 0;
    bool drift = false;
};

// The engine family of a car-type index, -1 outside the table.
int engineFamily(int car);
// The folder of a family's engine and gear-shift banks at a tuning stage
// below `soundFolder`; refuses values outside 0..3 with "Motorbank: Familie
// und Stufe müssen 0..3 sein".
std::string engineBankFolder(const std::string& soundFolder, int family, int stage);

// Bank 0 is the front-end bank on both boards.
BankPaths menuBankPaths(const std::string& gameFolder);
BankPaths raceBankPaths(const std::string& gameFolder, const RaceSoundSetup& setup);

}  // namespace velk::audio
