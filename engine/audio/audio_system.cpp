/*
 * Turns mode changes and per-frame calls into work for the mixer, the music player and two sound
 * boards. The music and menu board exist exactly when the mixer does, so a null mixer marks the
 * mute state that the entry points test for. A race board lives from entering a race until the
 * next mode change, and its sound state is reset together with it. Volumes are kept here and
 * pushed to the mixer whenever they change.
 */
#include "engine/audio/audio_system.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/audio/pcm_source.h"

#include <algorithm>
#include <exception>

namespace velk::audio {

AudioSystem::AudioSystem() = default;

// An opener that is empty or throws, or a mixer that throws, ends in the same catch, so the
// constructor still succeeds. Music and boards are built only after that point because they take a
// reference to the mixer.
AudioSystem::AudioSystem(std::string gameFolder, bool silent, const OutputOpener& openOutput)
    : gameFolder_(std::move(gameFolder)) {
    if (silent) {
        logLine("Ton: abgeschaltet (-mute)");
        return;
    }
    try {
        if (!openOutput) throw std::runtime_error("keine Tonausgabe");
        mixer_ = std::make_unique<Mixer>(kOutputRate, openOutput(kOutputRate));
    } catch (const std::exception& error) {
        logLine("Ton aus: %s", error.what());
        mixer_.reset();
        return;
    }
    // The mixer starts its group gains at 1.0, so the stored volumes must be pushed before
    // anything plays.
    applyVolumes();
    music_ = std::make_unique<MusicPlayer>(*mixer_, playlist_, [this](int song) { return openSong(song); });
    menuBoard_ = std::make_unique<SoundBoard>(*mixer_, menuBankPaths(gameFolder_));
    // Decoded ahead, so the first menu sound does not wait for its bank.
    menuBoard_->sound(menuSoundId(0));
}

// The boards and the music were built on *mixer_, so they go first. Resetting the mixer last joins
// its thread.
AudioSystem::~AudioSystem() {
    raceBoard_.reset();
    menuBoard_.reset();
    music_.reset();
    if (mixer_) mixer_->stopAll();
    mixer_.reset();
}

void AudioSystem::frame() {
    if (!mixer_) return;
    // The mixing thread only queues its messages; they are logged here, on the thread that calls
    // frame().
    for (const std::string& message : mixer_->takeMessages()) logLine("%s", message.c_str());
    perFrame();
}

void AudioSystem::perFrame() {
    if (music_) music_->perFrame();
}

std::unique_ptr<PcmSource> AudioSystem::openSong(int song) {
    // The bank is opened on the first request and then shared by the later songs. Streams are
    // numbered from 1, so song 0 reads stream 1.
    if (!musicBank_)
        musicBank_ = openStreamBank(joinPath(joinPath(gameFolder_, "SNDSTREAMS"), "STRM_Music_UG0_MB.ast"));
    return std::make_unique<StreamSource>(musicBank_, static_cast<std::uint32_t>(song + 1), false);
}

void AudioSystem::dropRace() {
    raceBoard_.reset();
    // A fresh state has first set again, so the next race takes new baselines and inherits no loop
    // volumes or skid times.
    raceState_ = RaceSoundState{};
}

void AudioSystem::enterMenu() {
    dropRace();
    if (music_) music_->play(kMenuMusic, 0.6f);
}

void AudioSystem::menuSound(int n) {
    if (menuBoard_) menuBoard_->execute({kPlayOnce, 0, menuSoundId(n), 0.8f, 1.0f});
}

void AudioSystem::enterRace(const RaceSoundSetup& setup) {
    dropRace();
    // Past this check music_ needs no test of its own, since the constructor creates it whenever
    // the mixer survives.
    if (!mixer_) return;
    music_->play(kRaceMusic, 0.35f);
    raceBoard_ = std::make_unique<SoundBoard>(*mixer_, raceBankPaths(gameFolder_, setup));
    raceBoard_->sound(soundId(0, 1));
    raceBoard_->sound(soundId(0, 5));
    // Pairs of bank and highest sound number: {5, 6} loads sounds 1 to 6 of bank 5, the full range
    // the impact code can pick. Bank 0 is handled above because only its sounds 1 and 5 are
    // played.
    constexpr int kPreloaded[][2] = {{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 6}, {6, 1}, {7, 3}};
    for (const auto& [bank, count] : kPreloaded)
        for (int k = 1; k <= count; ++k) raceBoard_->sound(soundId(bank, k));
    logLine("Ton: Auto %d, Motor %d, Reifen %d, Nitro %d%s", setup.car, setup.engineLevel, setup.tyreLevel,
            setup.nitrousLevel, setup.drift ? ", Drift" : "");
}

void AudioSystem::raceSounds(const CarSoundInput& input, float dt) {
    if (raceBoard_) raceBoard_->executeAll(raceSoundCommands(raceState_, input, dt));
}

void AudioSystem::leaveRace() { dropRace(); }

void AudioSystem::enterMovie() {
    dropRace();
    if (!mixer_) return;
    music_->stop();
    mixer_->stopAll();
}

std::shared_ptr<Voice> AudioSystem::playMovieSound(PcmSound sound) {
    // This runs before the checks, so a movie without a sound track still silences everything
    // else.
    enterMovie();
    if (!mixer_ || sound.samples.empty()) return nullptr;
    return mixer_->addVoice(std::make_unique<SampleSource>(std::make_shared<const PcmSound>(std::move(sound)), false),
                            1.0f, kGroupSpeech);
}

void AudioSystem::setVolumes(const GameOptions& options) {
    // The options file and the groups name the volumes in different orders.
    const auto& v = options.volumes;
    // Worked example: v[1] = 8 is speech and lands in volumes_[4] as 0.8, while v[2] = 5 is music
    // and lands in volumes_[1] as 0.5.
    volumes_[0] = static_cast<float>(v[0]) / 10.0f;  // volume_master
    volumes_[1] = static_cast<float>(v[2]) / 10.0f;  // volume_music
    volumes_[2] = static_cast<float>(v[3]) / 10.0f;  // volume_sfx
    volumes_[3] = static_cast<float>(v[4]) / 10.0f;  // volume_car
    volumes_[4] = static_cast<float>(v[1]) / 10.0f;  // volume_speech
    volumes_[5] = static_cast<float>(v[5]) / 10.0f;  // volume_tire
    // Starts at 1 to leave the master alone: an option of 12 gives a master of 1.2, but a group
    // value of 1.0.
    for (std::size_t i = 1; i < volumes_.size(); ++i) volumes_[i] = std::clamp(volumes_[i], 0.0f, 1.0f);
    applyVolumes();
}

void AudioSystem::applyVolumes() {
    if (!mixer_) return;
    mixer_->setMasterGain(volumes_[0]);
    // Group g is stored at index g + 1, because index 0 holds the master.
    for (int group = 0; group < kVolumeGroups; ++group) {
        volumes_[group + 1] = std::clamp(volumes_[group + 1], 0.0f, 1.0f);
        mixer_->setGroupGain(group, volumes_[group + 1]);
    }
}

}  // namespace velk::audio
