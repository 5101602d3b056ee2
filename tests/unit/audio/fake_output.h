#pragma once
// A ring buffer that stands in for the sound device: its cursors move when
// the test says so (or by a fixed step on every look, for the threaded
// tests), and it keeps everything written to it.
#include "engine/audio/audio_output.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace velk::test {

class FakeOutput final : public audio::AudioOutput {
public:
    explicit FakeOutput(std::uint32_t bytes = 88200, std::uint32_t autoAdvance = 0)
        : ring_(bytes / 2), autoAdvance_(autoAdvance) {}

    std::uint32_t bufferBytes() const override { return static_cast<std::uint32_t>(ring_.size() * 2); }

    std::optional<audio::OutputCursors> cursors() override {
        std::lock_guard guard(lock_);
        if (failCursors) throw std::runtime_error("DirectSound: GetCurrentPosition fehlgeschlagen (HRESULT 0x88780096)");
        if (lost) return std::nullopt;
        const audio::OutputCursors now{play, (play + gap) % bufferBytes()};
        play = (play + autoAdvance_) % bufferBytes();
        return now;
    }

    std::optional<audio::OutputRegion> lock(std::uint32_t offset, std::uint32_t bytes) override {
        std::lock_guard guard(lock_);
        if (offset >= bufferBytes() || bytes > bufferBytes()) throw std::logic_error("lock outside the ring");
        locks.push_back({offset, bytes});
        audio::OutputRegion region;
        auto* base = reinterpret_cast<std::uint8_t*>(ring_.data());
        region.first = base + offset;
        region.firstBytes = std::min(bytes, bufferBytes() - offset);
        if (region.firstBytes < bytes) {
            region.second = base;
            region.secondBytes = bytes - region.firstBytes;
        }
        ++lockedNow;
        return region;
    }

    void unlock(const audio::OutputRegion&) override {
        std::lock_guard guard(lock_);
        --lockedNow;
    }

    void stop() noexcept override { stopped.store(true); }

    // The frame at byte offset `at` (left, right).
    std::pair<std::int16_t, std::int16_t> frameAt(std::uint32_t at) const {
        return {ring_[at / 2], ring_[at / 2 + 1]};
    }

    struct Lock {
        std::uint32_t offset;
        std::uint32_t bytes;
    };

    std::mutex lock_;
    std::uint32_t play = 0;
    std::uint32_t gap = 0;  // write cursor minus play cursor
    bool lost = false;
    std::atomic<bool> failCursors{false};
    std::atomic<bool> stopped{false};
    int lockedNow = 0;
    std::vector<Lock> locks;

private:
    std::vector<std::int16_t> ring_;
    std::uint32_t autoAdvance_;
};

}  // namespace velk::test
