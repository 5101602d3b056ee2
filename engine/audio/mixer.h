#pragma once
// All sound leaves through the mixer: voices are resampled to the output
// rate, scaled by their volume, their group's gain and the master gain, and
// summed into the output by a mixing thread of its own.
//
// Threads: everything here is called on the game thread except `mix`, which
// the mixing thread runs (tests call it directly on a mixer without output).
// The voice list is shared under one lock; volumes, pitch, stop requests and
// positions travel as atomics.
#include "engine/audio/audio_output.h"
#include "engine/audio/output_feeder.h"
#include "engine/audio/pcm_source.h"
#include "engine/audio/voice.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velk::audio {

inline constexpr unsigned kOutputRate = 44100;
inline constexpr unsigned kBufferMilliseconds = 500;
inline constexpr unsigned kLeadMilliseconds = 100;
inline constexpr unsigned kWakeMilliseconds = 10;

class Mixer {
public:
    // Rate 0 throws invalid-argument "Mixer: Rate 0". With an output the
    // mixing thread starts and feeds it (runtime error "Ton: Faden nicht
    // startbar" when it cannot); without one nothing mixes until `mix` is
    // called.
    Mixer(unsigned rate, std::unique_ptr<AudioOutput> output);
    // Joins the thread before the output and the voices go.
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    unsigned rate() const { return rate_; }

    // Builds a voice over `source` (see Voice for its errors), sets its
    // volume and pitch, and only then hands it to the mixing thread; it sounds
    // from the next mixed block. `group` is a VolumeGroup (0..4), else
    // invalid-argument "Stimme: Lautstärkegruppe " + group.
    std::shared_ptr<Voice> addVoice(std::unique_ptr<PcmSource> source, float volume, int group, float pitch = 1.0f);
    // Asks every voice in the list to stop.
    void stopAll();
    std::size_t voiceCount() const;

    // Not finite values are ignored; the group index must be 0..4.
    void setMasterGain(float gain);
    void setGroupGain(int group, float gain);
    float masterGain() const { return masterGain_.load(std::memory_order_relaxed); }
    float groupGain(int group) const;

    // Frames written to the output since start.
    std::uint64_t framesWritten() const { return framesWritten_.load(std::memory_order_relaxed); }
    // False once the mixing thread has ended after an output failure.
    bool running() const { return !threadEnded_.load(std::memory_order_acquire); }

    // The texts the mixing thread has for the log (it never writes the log
    // itself); the game thread takes them once a frame.
    std::vector<std::string> takeMessages();

    // Mixes `frames` frames of 16-bit stereo into `out` under the lock: all
    // voices in order, finished voices dropped, clipped to 16 bits.
    void mix(std::int16_t* out, std::uint32_t frames);

private:
    void run();
    void post(std::string text);

    const unsigned rate_;
    std::unique_ptr<AudioOutput> output_;
    std::unique_ptr<OutputFeeder> feeder_;

    mutable std::mutex lock_;  // the voice list and the accumulator
    std::vector<std::shared_ptr<Voice>> voices_;
    std::vector<float> accumulator_;
    std::vector<std::string> voiceErrors_;

    std::atomic<float> masterGain_{1.0f};
    std::array<std::atomic<float>, kVolumeGroups> groupGain_{};
    std::atomic<std::uint64_t> framesWritten_{0};

    std::mutex messageLock_;
    std::vector<std::string> messages_;

    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> threadEnded_{false};
    std::thread thread_;
};

}  // namespace velk::audio
