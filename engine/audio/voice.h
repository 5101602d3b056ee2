#pragma once
// One playing instance of a source. The game side changes its volume and
// pitch and asks it to stop through atomics; everything else belongs to the
// mixing thread once the voice is in the mixer's list.
#include "engine/audio/pcm_source.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velk::audio {

inline constexpr int kVolumeGroups = 5;
enum VolumeGroup : int { kGroupMusic = 0, kGroupEffects = 1, kGroupCar = 2, kGroupSpeech = 3, kGroupTire = 4 };

// A pitch at or below this plays at this.
inline constexpr float kMinPitch = 0.01f;
// Source frames per output frame never exceed this, whatever the pitch and
// the source's rate: the resampler's work per output frame stays bounded.
inline constexpr double kMaxResampleStep = 64.0;
inline constexpr unsigned kVoiceBufferFrames = 1024;

class Voice {
public:
    // Throws invalid-argument "Voice ohne Quelle", or runtime errors for a
    // channel count other than 1 or 2 and a rate of 0 (the source is dropped).
    Voice(std::unique_ptr<PcmSource> source, int group);

    // Game side. Values that are not finite are ignored.
    void setVolume(float volume);
    void setPitch(float pitch);
    void stop() { stopRequested_.store(true, std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }
    float pitch() const { return pitch_.load(std::memory_order_relaxed); }
    // Frames taken from the source since the voice started; over the source's
    // rate, the playing position in seconds at pitch 1 (the movies' clock).
    std::uint32_t framesTaken() const { return framesTaken_.load(std::memory_order_acquire); }
    int group() const { return group_; }
    unsigned sourceRate() const { return rate_; }

    // Mixing thread: adds n frames × gain into the stereo accumulator at the
    // mixer's rate. A source that throws ends this voice only; its message is
    // appended to `errors`.
    void mix(float* accumulator, unsigned n, float groupGain, unsigned mixerRate, std::vector<std::string>& errors);

private:
    bool takeFrame();  // false once the source is exhausted

    std::unique_ptr<PcmSource> source_;
    int group_;
    int channels_;
    unsigned rate_;
    std::vector<std::int16_t> buffer_;
    std::vector<float> frames_;  // the buffered frames as floats, left then right, behind previous and current
    unsigned buffered_ = 0;
    unsigned index_ = 0;
    float previous_[2] = {0.0f, 0.0f};
    float current_[2] = {0.0f, 0.0f};
    double phase_ = 0.0;
    bool started_ = false;
    bool exhausted_ = false;
    std::uint32_t taken_ = 0;  // the mixing thread's count, published through framesTaken_

    std::atomic<float> volume_{1.0f};
    std::atomic<float> pitch_{1.0f};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::uint32_t> framesTaken_{0};
};

}  // namespace velk::audio
