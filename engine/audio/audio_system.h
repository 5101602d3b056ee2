#pragma once

namespace velk::audio {

// What the main loop needs of the audio system: its per-frame work.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual void frame() = 0;
};

}  // namespace velk::audio
