#pragma once
// Keeps a ring buffer filled a fixed lead ahead of its play cursor: what the
// mixing thread does on each wake. What the device has played is cleared
// behind it, so a device that overtakes a late writer plays silence, never
// the sound of a lap ago.
#include "engine/audio/audio_output.h"

#include <cstdint>
#include <functional>

namespace velk::audio {

class OutputFeeder {
public:
    // Mixes `frames` stereo frames into `out`.
    using MixFunction = std::function<void(std::int16_t* out, std::uint32_t frames)>;

    // Starts writing at the output's current write cursor.
    OutputFeeder(AudioOutput& output, std::uint32_t leadBytes);

    // One wake: mixes what is missing to reach the target ahead of the play
    // cursor; returns the frames written. Throws the output's errors.
    std::uint32_t step(const MixFunction& mix);
    std::uint32_t nextWrite() const { return nextWrite_; }

private:
    void clear(std::uint32_t offset, std::uint32_t bytes);

    AudioOutput& output_;
    std::uint32_t size_;
    std::uint32_t lead_;
    std::uint32_t nextWrite_ = 0;
    std::uint32_t lastPlay_ = 0;  // the play cursor at the previous wake
};

}  // namespace velk::audio
