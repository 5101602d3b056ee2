#pragma once
// The sound device as the mixing thread sees it: a looping ring buffer of
// 16-bit stereo frames with a play and a write cursor. DirectSound supplies
// it on Windows; tests supply a fake that moves its cursors on demand.
#include <cstdint>
#include <optional>

namespace velk::audio {

struct OutputCursors {
    std::uint32_t play = 0;
    std::uint32_t write = 0;
};

// A locked part of the ring: up to two pieces when it wraps.
struct OutputRegion {
    void* first = nullptr;
    std::uint32_t firstBytes = 0;
    void* second = nullptr;
    std::uint32_t secondBytes = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The ring's size in bytes (4 bytes a frame).
    virtual std::uint32_t bufferBytes() const = 0;
    // None when the buffer was lost and could not be restored yet (try again
    // on the next wake). Other failures throw runtime errors.
    virtual std::optional<OutputCursors> cursors() = 0;
    virtual std::optional<OutputRegion> lock(std::uint32_t offset, std::uint32_t bytes) = 0;
    virtual void unlock(const OutputRegion& region) = 0;
    // Called first on the mixing thread (the Windows output raises its priority).
    virtual void threadStarted() {}
    // Silences the device for good after a fatal error, so the ring's last
    // contents do not loop.
    virtual void stop() noexcept = 0;
};

}  // namespace velk::audio
