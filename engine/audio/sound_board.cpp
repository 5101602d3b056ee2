/*
 * Carries out sound commands by turning a sound id into decoded samples and a voice on the mixer.
 * Banks are loaded on first use and decoded sounds are cached, so later plays of an id share the
 * same samples. Looping sounds occupy a slot through which later commands adjust or stop them,
 * while one-shots are left to the mixer. The path builders at the end decide which bank file
 * stands behind each bank number for menus and races.
 */
#include "engine/audio/sound_board.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/audio/pcm_source.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>

namespace velk::audio {
namespace {

// Indexed by car number; the values are engine families 0..3.
constexpr int kFamilies[] = {2, 0, 0, 0, 0, 0, 2, 2, 1, 3, 2, 2, 3, 2, 2, 3, 1, 0, 2, 1};

std::string soundFolder(const std::string& gameFolder) { return joinPath(gameFolder, "Sound"); }

std::string frontEndBank(const std::string& gameFolder) {
    return joinPath(joinPath(soundFolder(gameFolder), "GLOBAL"), "FE_COMMON_MB.abk");
}

}  // namespace

int soundGroup(SoundId id) {
    switch (soundBank(id)) {
    case 1:
    case 2: return kGroupCar;
    case 3: return kGroupTire;
    default: return kGroupEffects;
    }
}

SoundBoard::SoundBoard(Mixer& mixer, BankPaths paths) : mixer_(mixer), paths_(std::move(paths)) {}

// Only the slots' loops are stopped. One-shots are not held here and play on in the mixer.
SoundBoard::~SoundBoard() {
    for (std::shared_ptr<Voice>& voice : slots_) {
        if (voice) voice->stop();
        voice.reset();
    }
}

// A null result is cached as well, so a sound that cannot be loaded is tried and logged once, not
// on each play.
std::shared_ptr<const PcmSound> SoundBoard::sound(SoundId id) {
    if (const auto cached = cache_.find(id); cached != cache_.end()) return cached->second;
    std::shared_ptr<const PcmSound> result;
    try {
        result = load(id);
    } catch (const std::exception& error) {
        logLine("Ton: %s", error.what());
    }
    cache_.emplace(id, result);
    return result;
}

// An empty path means the bank is not in use and gives null without a log line. If loading a bank
// throws, its pointer stays null, and the next uncached id from that bank reads the file again.
std::shared_ptr<const PcmSound> SoundBoard::load(SoundId id) {
    const auto bank = static_cast<std::size_t>(soundBank(id));
    // Banks above 7 lie outside the board: no caller asks for them.
    if (bank >= paths_.size() || paths_[bank].empty()) return nullptr;
    if (!banks_[bank]) banks_[bank] = std::make_unique<SampleBank>(loadSampleBank(paths_[bank]));
    const auto slot = static_cast<std::uint32_t>(soundSample(id));
    const SampleBankEntry* entry = banks_[bank]->find(slot);
    if (!entry) throw std::runtime_error("Platz " + std::to_string(slot) + " fehlt in " + paths_[bank]);
    return std::make_shared<const PcmSound>(banks_[bank]->decode(*entry));
}

void SoundBoard::execute(const SoundCommand& command) {
    // A one-shot ignores the command's slot number, so only the other kinds are held to the slot
    // range.
    const bool slotted = command.kind != kPlayOnce;
    // Slots above 5 lie outside the board: no caller produces them.
    if (slotted && command.slot >= kBoardSlots) return;
    std::shared_ptr<Voice>* slot = slotted ? &slots_[command.slot] : nullptr;
    switch (command.kind) {
    case kSetSlot:
        if (*slot) {
            (*slot)->setVolume(command.volume);
            (*slot)->setPitch(command.pitch);
        }
        return;
    case kStopSlot:
        if (*slot) (*slot)->stop();
        slot->reset();
        return;
    case kPlayOnce:
    case kPlayLoop: {
        std::shared_ptr<const PcmSound> s = sound(command.id);
        // Returning before the old loop is stopped means that a sound which cannot be loaded
        // leaves the slot's current loop playing.
        if (!s) return;
        const bool loop = command.kind == kPlayLoop;
        if (loop && *slot) (*slot)->stop();
        // The source shares ownership of the samples, so a one-shot can outlive the board and its
        // cache.
        std::shared_ptr<Voice> voice = mixer_.addVoice(std::make_unique<SampleSource>(std::move(s), loop),
                                                       command.volume, soundGroup(command.id), command.pitch);
        if (loop) *slot = std::move(voice);
        return;
    }
    default: return;
    }
}

void SoundBoard::executeAll(const std::vector<SoundCommand>& commands) {
    for (const SoundCommand& command : commands) execute(command);
}

std::shared_ptr<Voice> SoundBoard::slotVoice(int slot) const {
    return slot >= 0 && slot < kBoardSlots ? slots_[static_cast<std::size_t>(slot)] : nullptr;
}

// The usual rule gives 256 for 0 and 768 for 2; only 6 departs from it and takes sample 11 of bank
// 0.
SoundId menuSoundId(int n) { return n == 6 ? soundId(0, 11) : static_cast<SoundId>((n + 1) << 8); }

// A car outside the table gives -1, which `raceBankPaths` turns into family 0.
int engineFamily(int car) {
    return car >= 0 && car < static_cast<int>(std::size(kFamilies)) ? kFamilies[car] : -1;
}

std::string engineBankFolder(const std::string& soundFolder, int family, int stage) {
    if (family < 0 || family > 3 || stage < 0 || stage > 3)
        throw std::invalid_argument("Motorbank: Familie und Stufe müssen 0..3 sein");
    return joinPath(joinPath(soundFolder, "CAR_" + std::to_string(family)), "ENG_UG_" + std::to_string(stage));
}

// The other paths stay empty, so sounds from banks 1 to 7 are silently skipped in menus.
BankPaths menuBankPaths(const std::string& gameFolder) {
    BankPaths paths;
    paths[0] = frontEndBank(gameFolder);
    return paths;
}

// Car 0 with engine level 5 gives family 2 and, after clamping, stage 3: the engine bank is
// C2U3_M0_ENG_MB.abk in CAR_2/ENG_UG_3, next to SHIFTING_LRG_MB.abk. Without the clamping,
// `engineBankFolder` would throw for such a setup.
BankPaths raceBankPaths(const std::string& gameFolder, const RaceSoundSetup& setup) {
    const std::string s = soundFolder(gameFolder);
    const int f = std::max(engineFamily(setup.car), 0);
    const int e = std::clamp(setup.engineLevel, 0, 3);
    const std::string engine = engineBankFolder(s, f, e);
    const std::string ig = joinPath(s, "IG_GLOBAL");
    BankPaths paths;
    paths[0] = frontEndBank(gameFolder);
    paths[1] = joinPath(engine, "C" + std::to_string(f) + "U" + std::to_string(e) + "_M0_ENG_MB.abk");
    paths[2] = joinPath(engine, e == 0   ? "SHIFTING_SML_MB.abk"
                                : e == 3 ? "SHIFTING_LRG_MB.abk"
                                         : "SHIFTING_MED_MB.abk");
    // Drift with tyre level 2 gives SKIDS_DRIFT2_MB.abk; otherwise level 1 gives SKID_PAV_MB.abk.
    paths[3] = joinPath(joinPath(s, "SKIDS"), std::string(setup.drift ? "SKIDS_DRIFT" : "SKID_PAV") +
                                                   (setup.tyreLevel >= 2 ? "2" : "") + "_MB.abk");
    paths[4] = joinPath(ig, "WIND_00_MB.abk");
    paths[5] = joinPath(ig, "IMPACT_MB.abk");
    paths[6] = joinPath(ig, "SCRAPE_MB.abk");
    paths[7] = joinPath(joinPath(s, "NOS"), setup.nitrousLevel < 2 ? "Nitrous_00_MB.abk" : "Nitrous_01_MB.abk");
    return paths;
}

}  // namespace velk::audio
