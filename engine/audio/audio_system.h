#pragma once
// The engine's single owner of sound: the mixer (none in a silent run or when
// the output cannot be opened), the volumes, and the per-frame work of the
// main loop.
#include "common/game_options.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"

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
    // reach the log here.
    virtual void frame();

    // The six option values 0..10: master / 10 unclamped, the groups / 10
    // clamped to 0..1; stored even without a mixer.
    void setVolumes(const GameOptions& options);
    // master, then the gains of groups 0..4 (music, effects, car, speech and movie, tire).
    const std::array<float, 6>& volumes() const { return volumes_; }

    Mixer* mixer() const { return mixer_.get(); }
    const std::string& gameFolder() const { return gameFolder_; }

private:
    void applyVolumes();

    std::string gameFolder_;
    std::array<float, 6> volumes_{0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace velk::audio
