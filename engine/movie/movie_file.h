#pragma once
// A movie file of the game: chunks of a 4-byte tag and a 4-byte size that
// counts the header, holding MAD pictures ("MADk", "MADm", "MADe") and the
// sound track in the stream format ("SCHl" header, "SCDl" blocks).
#include "engine/audio/pcm_sound.h"
#include "engine/audio/pt_header.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

struct MovieChunk {
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

struct Movie {
    std::vector<std::uint8_t> bytes;
    std::vector<MovieChunk> frames;       // MAD chunks in file order
    std::vector<MovieChunk> soundBlocks;  // SCDl chunks in file order
    audio::PtHeader soundHeader;          // the defaults when there is no SCHl
    std::uint64_t soundSamples = 0;       // per channel, over every block
    int width = 0;
    int height = 0;
    std::uint16_t frameDuration = 0;      // of the first picture, milliseconds

    // Seconds per picture; 33 stands for 29.97 pictures a second.
    double frameTime() const;
    // The pictures' length, or the sound's when that is longer.
    double duration() const;
    std::uint32_t frameCount() const { return static_cast<std::uint32_t>(frames.size()); }
};

// Walks the chunks of a movie file held in memory. Throws runtime errors
// ("Film: ...", the first picture's header errors) and the byte view's
// range errors.
Movie indexMovie(std::vector<std::uint8_t> bytes);

// The whole sound track, decoded block by block with the channels' filter
// state carried across blocks.
audio::PcmSound decodeMovieSound(const Movie& movie);

}  // namespace velk
