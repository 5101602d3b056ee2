#pragma once
// Paces one movie's pictures: a video clock advanced by the frame time and
// pulled to the sound's position when the two drift apart, and decoding up to
// the picture due now.
#include "engine/movie/mad_decoder.h"
#include "engine/movie/movie_file.h"

#include <cstdint>
#include <optional>

namespace velk {

// The audio clock's lead over what is heard, and the drift that pulls the
// video clock to it.
inline constexpr double kSoundLatency = 0.1;
inline constexpr double kMaxDrift = 0.25;
// Video seconds without the sound moving after which the video clock runs
// on its own: a voice that stalls must not hold the movie forever.
inline constexpr double kSoundStallLimit = 1.0;

class MoviePlayer {
public:
    explicit MoviePlayer(const Movie& movie) : movie_(movie) {}

    // One step of `dt` seconds. `soundSeconds` is the playing position of the
    // movie's sound while its voice plays (none without a voice or once it has
    // finished). Returns how many pictures were decoded; only the last of them
    // is the current picture. Throws the decoder's errors.
    std::uint32_t advance(double dt, std::optional<double> soundSeconds);

    // The last decoded picture, none before the first.
    const MadFrame* current() const { return current_; }
    std::uint32_t decoded() const { return decoded_; }
    double videoTime() const { return videoTime_; }
    bool followsSound() const { return followSound_; }
    bool ended() const { return videoTime_ >= movie_.duration(); }

private:
    void followSound(double soundSeconds);

    const Movie& movie_;
    MadDecoder decoder_;
    const MadFrame* current_ = nullptr;
    std::uint32_t decoded_ = 0;
    double videoTime_ = 0;
    bool followSound_ = true;
    std::optional<double> lastSound_;
    double soundStill_ = 0;  // video seconds since the sound last moved
};

}  // namespace velk
