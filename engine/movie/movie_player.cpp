#include "engine/movie/movie_player.h"

#include <algorithm>
#include <cmath>

namespace velk {

void MoviePlayer::followSound(double soundSeconds) {
    if (lastSound_ && soundSeconds == *lastSound_) {
        if (soundStill_ > kSoundStallLimit) {
            followSound_ = false;
            return;
        }
    } else {
        soundStill_ = 0;
        lastSound_ = soundSeconds;
    }
    const double audioClock = soundSeconds - kSoundLatency;
    if (audioClock > 0 && std::abs(audioClock - videoTime_) > kMaxDrift) videoTime_ = audioClock;
}

std::uint32_t MoviePlayer::advance(double dt, std::optional<double> soundSeconds) {
    if (soundSeconds && followSound_) followSound(*soundSeconds);
    videoTime_ += dt;
    soundStill_ += dt;
    // The target is taken in floating point first: a clock pulled far ahead
    // must not overflow the frame counter.
    const double due = std::floor(videoTime_ / movie_.frameTime()) + 1;
    const std::uint32_t target =
        due <= 0 ? 0 : static_cast<std::uint32_t>(std::min(due, static_cast<double>(movie_.frameCount())));
    std::uint32_t count = 0;
    // A clock pulled back leaves `target` below `decoded`: nothing to decode.
    while (decoded_ < target) {
        const MovieChunk& chunk = movie_.frames[decoded_];
        current_ = &decoder_.decode(movie_.bytes.data() + chunk.offset, chunk.size);
        ++decoded_;
        ++count;
    }
    return count;
}

}  // namespace velk
