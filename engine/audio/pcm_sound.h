#pragma once
// A sound decoded whole into memory, shared by every voice that plays it.
#include <cstdint>
#include <vector>

namespace velk::audio {

struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved; frames = samples / channels
    bool hasLoop = false;
    int loopStart = 0;  // first frame of the loop
    int loopEnd = 0;    // last frame of the loop, inclusive

    std::uint32_t frameCount() const {
        return channels > 0 ? static_cast<std::uint32_t>(samples.size() / static_cast<unsigned>(channels)) : 0;
    }
};

}  // namespace velk::audio
