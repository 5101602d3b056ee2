#pragma once
// Movie files: MAD pictures with an optional sound track in the stream
// format, and the demo game's movies (the three intro movies and small
// movies for exact checks) in its "Movies" folder.
#include "tools/gamegen/mad_encoder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace velk::gamegen {

struct MovieSoundTrack {
    std::uint32_t rate = 22050;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved
};

// Builds a movie picture by picture. Predicted pictures are coded against
// the picture the decoder will hold, which the builder follows by decoding
// what it wrote.
class MovieBuilder {
public:
    explicit MovieBuilder(MadEncoderSettings settings = {});
    ~MovieBuilder();
    MovieBuilder(const MovieBuilder&) = delete;
    MovieBuilder& operator=(const MovieBuilder&) = delete;

    void key(const YuvPicture& picture);
    void predicted(const YuvPicture& picture, char type = 'm');
    // Any chunk, written as it is between the pictures.
    void raw(const std::vector<std::uint8_t>& chunk);
    // The sound track: an "SCHl" first, its "SCDl" blocks spread between the
    // pictures in time.
    void sound(const MovieSoundTrack& track) { sound_ = track; }
    std::vector<std::uint8_t> finish() const;

private:
    struct State;
    MadEncoderSettings settings_;
    std::vector<std::vector<std::uint8_t>> chunks_;
    std::vector<double> chunkTimes_;  // the start of each chunk's picture
    double time_ = 0;
    MovieSoundTrack sound_;
    std::unique_ptr<State> state_;
};

// A "SCHl" chunk of a movie's sound (codec 10 unless given).
std::vector<std::uint8_t> movieSoundHeader(std::uint32_t rate, int channels, std::uint8_t codec = 10);

// `count` key and predicted pictures of one colour.
std::vector<std::uint8_t> flatMovie(int width, int height, std::uint8_t y, std::uint8_t cb, std::uint8_t cr, int count,
                                    std::uint16_t frameDuration);

// The colour of the flat test movie, as the player converts it.
inline constexpr std::uint8_t kFlatMovieY = 120, kFlatMovieCb = 80, kFlatMovieCr = 170;

// Movies\logo_eng.mad, thx_logo.mad and e3_title.mad, and the test movies
// test_flat.mad, test_size.mad and test_broken.mad.
void writeDemoMovies(const std::filesystem::path& root);

}  // namespace velk::gamegen
