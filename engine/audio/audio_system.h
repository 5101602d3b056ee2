#pragma once
// The engine's single owner of sound: the mixer (none in a silent run or when
// the output cannot be opened), the volumes, the music, the menu and race
// sound boards, how sound follows the changes between menu, race and movie,
// and the per-frame work of the main loop.
#include "common/game_options.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/car_sounds.h"
#include "engine/audio/mixer.h"
#include "engine/audio/music_player.h"
#include "engine/audio/sound_board.h"
#include "engine/audio/stream_bank.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace velk::audio {

// Opens the sound device for the mixer at `rate`; throws runtime errors.
using OutputOpener = std::function<std::unique_ptr<AudioOutput>(unsigned rate)>;

class AudioSystem {
public:
    // A system without a mixer, which logs nothing: every request is a no-op.
    AudioSystem();
    // A silent run logs "Ton: abgeschaltet (-mute)" and opens nothing; else a
    // failure to open the output or start the mixer is logged as "Ton aus: %s"
    // and the system lives on without a mixer.
    AudioSystem(std::string gameFolder, bool silent, const OutputOpener& openOutput);
    virtual ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Once a frame after the mode's update: the mixing thread's messages
    // reach the log here, and a finished song is followed by the next.
    virtual void frame();
    void perFrame();

    // Mode changes. Without a mixer they only reset the race sounds.
    // The menu: race sounds dropped, menu music at 0.6.
    void enterMenu();
    // Front-end sound n on the menu board.
    void menuSound(int n);
    // A race: race music at 0.35 and a race board for the player's car, its
    // banks' sounds loaded ahead; logs "Ton: Auto %d, Motor %d, Reifen %d, Nitro %d%s".
    void enterRace(const RaceSoundSetup& setup);
    // Each race frame: the car's sound commands on the race board.
    void raceSounds(const CarSoundInput& input, float dt);
    // The race board goes; the music plays on.
    void leaveRace();
    // Nothing sounds under a movie: race sounds, music and every voice stop.
    void enterMovie();
    // As enterMovie, then the sound track alone in the speech-and-movie group;
    // none without a mixer or samples.
    std::shared_ptr<Voice> playMovieSound(PcmSound sound);

    // The six option values 0..10: master / 10 unclamped, the groups / 10
    // clamped to 0..1; stored even without a mixer.
    void setVolumes(const GameOptions& options);
    // master, then the gains of groups 0..4 (music, effects, car, speech and movie, tire).
    const std::array<float, 6>& volumes() const { return volumes_; }

    Mixer* mixer() const { return mixer_.get(); }
    const std::string& gameFolder() const { return gameFolder_; }
    const Playlist& playlist() const { return playlist_; }
    MusicPlayer* music() const { return music_.get(); }
    SoundBoard* menuBoard() const { return menuBoard_.get(); }
    SoundBoard* raceBoard() const { return raceBoard_.get(); }
    const RaceSoundState& raceSoundState() const { return raceState_; }

private:
    void applyVolumes();
    std::unique_ptr<PcmSource> openSong(int song);
    void dropRace();

    std::string gameFolder_;
    std::array<float, 6> volumes_{0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
    std::unique_ptr<Mixer> mixer_;
    Playlist playlist_;
    RaceSoundState raceState_;
    std::shared_ptr<StreamBank> musicBank_;  // opened with the first song, kept for the run
    std::unique_ptr<MusicPlayer> music_;
    std::unique_ptr<SoundBoard> menuBoard_;
    std::unique_ptr<SoundBoard> raceBoard_;
};

}  // namespace velk::audio
