#pragma once
// Producers of interleaved 16-bit PCM that voices play: a decoded sound in
// memory or a stream of a stream bank decoded while it plays.
#include "engine/audio/pcm_sound.h"
#include "engine/audio/stream_bank.h"

#include <cstdint>
#include <memory>

namespace velk::audio {

class PcmSource {
public:
    virtual ~PcmSource() = default;
    virtual unsigned sampleRate() const = 0;
    virtual int channels() const = 0;
    // Fills up to `frames` interleaved frames and returns how many; 0 means
    // exhausted for good (a looping source never returns 0 while it can loop).
    virtual unsigned readFrames(std::int16_t* out, unsigned frames) = 0;
};

class SampleSource final : public PcmSource {
public:
    // Throws invalid-argument "SampleSource: leere Probe" for no sound or one
    // without channels.
    SampleSource(std::shared_ptr<const PcmSound> sound, bool loop);

    unsigned sampleRate() const override { return static_cast<unsigned>(sound_->sampleRate); }
    int channels() const override { return sound_->channels; }
    unsigned readFrames(std::int16_t* out, unsigned frames) override;

private:
    std::shared_ptr<const PcmSound> sound_;
    bool loop_;
    unsigned position_ = 0;
    unsigned loopStart_ = 0;
    unsigned loopEnd_ = 0;  // exclusive
};

class StreamSource final : public PcmSource {
public:
    // Throws the bank's errors for a missing stream or one it cannot decode.
    StreamSource(std::shared_ptr<StreamBank> bank, std::uint32_t stream, bool loop);

    unsigned sampleRate() const override { return decoder_.sampleRate(); }
    int channels() const override { return decoder_.channels(); }
    unsigned readFrames(std::int16_t* out, unsigned frames) override;

private:
    std::shared_ptr<StreamBank> bank_;
    StreamDecoder decoder_;
    bool loop_;
};

}  // namespace velk::audio
