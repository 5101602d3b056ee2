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
      buffer_(std::size_t{kVoiceBufferFrames} * static_cast<unsigned>(channels_)),
      frames_(2 * (std::size_t{kVoiceBufferFrames} + 2)) {}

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
    framesTaken_.store(++taken_, std::memory_order_release);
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
        // Locals: the accumulator's stores cannot then be taken for writes to
        // the voice's own frames, which would reload them every frame.
        double phase = phase_;
        float previousLeft = previous_[0], previousRight = previous_[1];
        float currentLeft = current_[0], currentRight = current_[1];
        const auto keep = [&] {
            phase_ = phase;
            previous_[0] = previousLeft;
            previous_[1] = previousRight;
            current_[0] = currentLeft;
            current_[1] = currentRight;
            framesTaken_.store(taken_, std::memory_order_release);
        };
        unsigned i = 0;
        while (i < n) {
            const unsigned ahead = buffered_ - index_;
            if (!exhausted_ && ahead > 0) {
                // While every frame the phase moves to is already buffered,
                // frames are addressed by index: moving on costs no branch that
                // follows the phase. Slot 0 is the previous frame, 1 the current.
                float* __restrict left = frames_.data();
                float* __restrict right = left + (kVoiceBufferFrames + 2);
                left[0] = previousLeft;
                right[0] = previousRight;
                left[1] = currentLeft;
                right[1] = currentRight;
                // Only as many frames as this block can reach are converted.
                const auto reach = static_cast<unsigned>(std::min<double>(ahead, (n - i) * step + 2.0));
                const auto c = static_cast<unsigned>(channels_);
                const std::int16_t* source = buffer_.data() + std::size_t{index_} * c;
                if (c == 1) {
                    for (unsigned k = 0; k < reach; ++k) left[k + 2] = source[k];
                } else {
                    for (unsigned k = 0; k < reach; ++k) {
                        left[k + 2] = source[k * c];
                        right[k + 2] = source[k * c + c - 1];
                    }
                }
                const unsigned last = reach + 1;
                unsigned q = 1;
                bool beyond = false;
                // Both sides of a mono frame are the same value, so a mono
                // voice interpolates once per output frame.
                const auto run = [&]<bool mono>() {
                    // Locals again: the accumulator is float too, so a captured
                    // gain would be reloaded after every store.
                    const float g = gain;
                    const double stepWhole = std::floor(step);
                    const double oneMore = stepWhole + 1.0, twoMore = stepWhole + 2.0;
                    double p = phase;
                    unsigned k = i, at = q;
                    for (; k < n; ++k) {
                        const float t = static_cast<float>(p);
                        const float l = left[at - 1] + (left[at] - left[at - 1]) * t;
                        accumulator[2 * k] += l * g;
                        accumulator[2 * k + 1] += (mono ? l : right[at - 1] + (right[at] - right[at - 1]) * t) * g;
                        const double next = p + step;
                        // Taking whole frames off a phase below 65 is exact: the
                        // same value as subtracting 1 once per frame. With the
                        // phase below 1 the whole part of the sum is the step's
                        // or one or two more. All three differences are formed
                        // beside the comparisons that pick one, so only an
                        // addition and a selection lie on the chain from one
                        // phase to the next, and no conversion.
                        const bool one = next >= oneMore, two = next >= twoMore;
                        double whole = stepWhole, rest = next - stepWhole;
                        whole = one ? oneMore : whole;
                        rest = one ? next - oneMore : rest;
                        whole = two ? twoMore : whole;
                        rest = two ? next - twoMore : rest;
                        const auto advance = static_cast<unsigned>(whole);
                        if (at + advance > last) {
                            p = next;
                            beyond = true;
                            ++k;
                            break;
                        }
                        p = rest;
                        at += advance;
                    }
                    phase = p;
                    i = k;
                    q = at;
                };
                if (c == 1)
                    run.template operator()<true>();
                else
                    run.template operator()<false>();
                previousLeft = left[q - 1];
                currentLeft = left[q];
                previousRight = c == 1 ? previousLeft : right[q - 1];
                currentRight = c == 1 ? currentLeft : right[q];
                index_ += q - 1;
                taken_ += q - 1;
                if (!beyond) break;
            } else {
                const float t = static_cast<float>(phase);
                accumulator[2 * i] += (previousLeft + (currentLeft - previousLeft) * t) * gain;
                accumulator[2 * i + 1] += (previousRight + (currentRight - previousRight) * t) * gain;
                phase += step;
                ++i;
            }
            while (phase >= 1.0) {
                phase -= 1.0;
                previousLeft = currentLeft;
                previousRight = currentRight;
                if (exhausted_) {
                    keep();
                    finished_.store(true, std::memory_order_release);
                    return;
                }
                if (index_ < buffered_) {
                    const std::int16_t* frame = buffer_.data() + std::size_t{index_} * static_cast<unsigned>(channels_);
                    currentLeft = frame[0];
                    currentRight = frame[channels_ - 1];
                    ++index_;
                    ++taken_;
                } else {
                    keep();
                    if (takeFrame()) {
                        currentLeft = current_[0];
                        currentRight = current_[1];
                    } else {
                        // The last frame still glides to silence over one source frame.
                        exhausted_ = true;
                        currentLeft = currentRight = 0.0f;
                    }
                }
            }
        }
        keep();
    } catch (const std::exception& error) {
        // A damaged stream ends its own voice; the rest of the mix goes on.
        errors.emplace_back(error.what());
        finished_.store(true, std::memory_order_release);
    }
}

}  // namespace velk::audio
