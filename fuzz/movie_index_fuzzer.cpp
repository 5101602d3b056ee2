// Indexes arbitrary bytes as a movie file, decodes its sound track and plays
// its pictures to the end on the video clock.
#include "engine/data/byte_view.h"
#include "engine/movie/movie_file.h"
#include "engine/movie/movie_player.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

// Volatile, so the compiler has to keep the final write and cannot drop the calls that lead to it.
static volatile std::uint32_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::Movie movie = velk::indexMovie(std::vector<std::uint8_t>(data, data + size));
        if (movie.frames.empty() || movie.soundSamples > 2ull * size) std::abort();
        // The offset is compared with size first, so size - offset cannot wrap. With 100 bytes, a
        // chunk of 8 at offset 96 fails because 8 > 4.
        for (const velk::MovieChunk& chunk : movie.frames)
            if (chunk.size < 8 || chunk.offset > size || chunk.size > size - chunk.offset) std::abort();
        if (!movie.soundBlocks.empty()) {
            const velk::audio::PcmSound sound = velk::decodeMovieSound(movie);
            if (sound.frameCount() != movie.soundSamples) std::abort();
        }
        velk::MoviePlayer player(movie);
        // At most 64 steps of 0.25, 16 in sum, so a movie that never reports its end cannot hold
        // up the run.
        for (int step = 0; step < 64 && !player.ended(); ++step) player.advance(0.25, std::nullopt);
        sink = player.decoded();
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
