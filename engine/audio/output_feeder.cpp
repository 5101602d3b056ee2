#include "engine/audio/output_feeder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velk::audio {
namespace {

// Cursors that are not on a frame are taken back to the frame they are in.
std::uint32_t frameAligned(std::uint32_t offset) { return offset & ~3u; }

}  // namespace

OutputFeeder::OutputFeeder(AudioOutput& output, std::uint32_t leadBytes)
    : output_(output), size_(output.bufferBytes()), lead_(leadBytes) {
    if (size_ < 8 || size_ % 4 != 0) throw std::runtime_error("Ton: Puffergröße falsch");
    if (const auto cursors = output_.cursors()) {
        nextWrite_ = frameAligned(cursors->write) % size_;
        lastPlay_ = cursors->play % size_;
    }
}

void OutputFeeder::clear(std::uint32_t offset, std::uint32_t bytes) {
    if (bytes == 0) return;
    const std::optional<OutputRegion> region = output_.lock(offset, bytes);
    if (!region) return;
    std::memset(region->first, 0, region->firstBytes);
    if (region->second) std::memset(region->second, 0, region->secondBytes);
    output_.unlock(*region);
}

std::uint32_t OutputFeeder::step(const MixFunction& mix) {
    const std::optional<OutputCursors> cursors = output_.cursors();
    if (!cursors) return 0;
    const std::uint64_t s = size_;
    const std::uint64_t p = cursors->play % size_;
    const std::uint64_t w = frameAligned(cursors->write) % size_;
    std::uint64_t queued = (s - p + nextWrite_) % s;
    const std::uint64_t unsafe = (s - p + w) % s;
    // Never more than the ring minus one frame, or the write would reach the play cursor.
    const std::uint64_t target = std::min<std::uint64_t>(std::max<std::uint64_t>(lead_, unsafe + lead_ / 4), s - 4);
    if (queued < unsafe || queued > target) {
        // Writing fell behind the device or lost its place: start again at the write cursor.
        nextWrite_ = static_cast<std::uint32_t>(w);
        queued = unsafe;
    }
    // Played since the last wake, and neither queued nor where the device may
    // be reading: cleared, so stale sound never plays a second time. A device
    // that ran more than a whole lap leaves the rest for the next wake.
    const std::uint64_t played = (s - lastPlay_ + p) % s;
    const std::uint64_t cleared = std::min(played, s - queued);
    clear(static_cast<std::uint32_t>((s + p - cleared) % s), static_cast<std::uint32_t>(cleared));
    lastPlay_ = static_cast<std::uint32_t>(p);
    if (queued >= target) return 0;
    const std::uint32_t bytes = static_cast<std::uint32_t>((target - queued) & ~std::uint64_t{3});
    if (bytes == 0) return 0;
    const std::optional<OutputRegion> region = output_.lock(nextWrite_, bytes);
    if (!region) return 0;
    const std::uint32_t firstFrames = region->firstBytes / 4;
    const std::uint32_t secondFrames = region->second ? region->secondBytes / 4 : 0;
    try {
        if (firstFrames) mix(static_cast<std::int16_t*>(region->first), firstFrames);
        if (secondFrames) mix(static_cast<std::int16_t*>(region->second), secondFrames);
    } catch (...) {
        output_.unlock(*region);
        throw;
    }
    output_.unlock(*region);
    const std::uint32_t written = region->firstBytes + (region->second ? region->secondBytes : 0);
    nextWrite_ = static_cast<std::uint32_t>((std::uint64_t{nextWrite_} + written) % s);
    return firstFrames + secondFrames;
}

}  // namespace velk::audio
