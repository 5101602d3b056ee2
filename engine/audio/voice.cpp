#include "engine/audio/voice.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace velk::audio {
namespace {

std::unique_ptr<PcmSource> checkedSource(std::unique_ptr<PcmSource> source) {
    if (!source) throw std::invalid_argument("Voice ohne Quelle");
    const int channels = source->channels();
    if (channels != 1 && channels != 2)
        throw std::runtime_error("Stimme: nur ein oder zwei Kanäle, Quelle hat " + std::to_string(channels));
    if (source->sampleRate() == 0) throw std::runtime_error("Stimme: Abtastrate 0");
    return source;
}

}  // namespace

Voice::Voice(std::unique_ptr<PcmSource> source, int group)
    : source_(checkedSource(std::move(source))),
      group_(group),
      channels_(source_->channels()),
      rate_(source_->sampleRate()),
      buffer_(std::size_t{kVoiceBufferFrames} * static_cast<unsigned>(channels_)) {}

void Voice::setVolume(float volume) {
    if (std::isfinite(volume)) volume_.store(volume, std::memory_order_relaxed);
}

void Voice::setPitch(float pitch) {
    if (std::isfinite(pitch)) pitch_.store(pitch, std::memory_order_relaxed);
}

bool Voice::takeFrame() {
    if (index_ == buffered_) {
        buffered_ = std::min(source_->readFrames(buffer_.data(), kVoiceBufferFrames), kVoiceBufferFrames);
        index_ = 0;
        if (buffered_ == 0) return false;
    }
    const std::int16_t* frame = buffer_.data() + std::size_t{index_} * static_cast<unsigned>(channels_);
    current_[0] = frame[0];
    current_[1] = channels_ == 2 ? frame[1] : frame[0];
    ++index_;
    framesTaken_.fetch_add(1, std::memory_order_release);
    return true;
}

void Voice::mix(float* accumulator, unsigned n, float groupGain, unsigned mixerRate,
                std::vector<std::string>& errors) {
    if (finished_.load(std::memory_order_relaxed)) return;
    if (stopRequested_.load(std::memory_order_relaxed)) {
        finished_.store(true, std::memory_order_release);
        return;
    }
    try {
        if (!started_) {
            // The first source frame fades in from silence.
            if (!takeFrame()) {
                finished_.store(true, std::memory_order_release);
                return;
            }
            previous_[0] = previous_[1] = 0.0f;
            started_ = true;
        }
        const float gain = volume_.load(std::memory_order_relaxed) * groupGain;
        const double pitch = std::max(pitch_.load(std::memory_order_relaxed), kMinPitch);
        const double step = std::min(static_cast<double>(rate_) * pitch / mixerRate, kMaxResampleStep);
        for (unsigned i = 0; i < n; ++i) {
            const float t = static_cast<float>(phase_);
            accumulator[2 * i] += (previous_[0] + (current_[0] - previous_[0]) * t) * gain;
            accumulator[2 * i + 1] += (previous_[1] + (current_[1] - previous_[1]) * t) * gain;
            phase_ += step;
            while (phase_ >= 1.0) {
                phase_ -= 1.0;
                previous_[0] = current_[0];
                previous_[1] = current_[1];
                if (exhausted_) {
                    finished_.store(true, std::memory_order_release);
                    return;
                }
                if (!takeFrame()) {
                    // The last frame still glides to silence over one source frame.
                    exhausted_ = true;
                    current_[0] = current_[1] = 0.0f;
                }
            }
        }
    } catch (const std::exception& error) {
        // A damaged stream ends its own voice; the rest of the mix goes on.
        errors.emplace_back(error.what());
        finished_.store(true, std::memory_order_release);
    }
}

}  // namespace velk::audio
