/*
 * Indexes a movie held in memory and decodes its sound track. indexMovie walks the chunks once,
 * takes picture size and duration from the first picture, and notes where picture and sound chunks
 * lie without copying them; the offsets refer to the bytes the movie keeps. decodeMovieSound reads
 * the sound chunks again and relies on the sample total and the limits checked by the walk, so it
 * needs a movie that came from indexMovie.
 */
#include "engine/movie/movie_file.h"

#include "engine/audio/xa_codec.h"
#include "engine/data/byte_view.h"
#include "engine/movie/mad_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace velk {
namespace {

// Compares four bytes without a range check; the walk calls it only where at least eight remain.
bool tagIs(ByteView file, std::uint32_t offset, const char* tag) {
    return std::memcmp(file.data() + offset, tag, 4) == 0;
}

}  // namespace

double Movie::frameTime() const { return frameDuration == 33 ? 0.03336666666666667 : frameDuration / 1000.0; }

double Movie::duration() const {
    const double video = frames.size() * frameTime();
    if (soundBlocks.empty() || soundHeader.sampleRate == 0) return std::max(video, 0.0);
    return std::max(video, static_cast<double>(soundSamples) / soundHeader.sampleRate);
}

Movie indexMovie(std::vector<std::uint8_t> bytes) {
    Movie movie;
    movie.bytes = std::move(bytes);
    // A view never reaches past 4 GiB; a larger file is read as its first part.
    const ByteView file(movie.bytes.data(), static_cast<std::uint32_t>(std::min<std::size_t>(
                                                movie.bytes.size(), std::numeric_limits<std::uint32_t>::max())));
    bool haveSoundHeader = false;
    std::uint32_t offset = 0;
    // The offset never passes the length, so the subtraction cannot wrap. Up to seven bytes left
    // at the end are ignored.
    while (file.length() - offset >= 8) {
        const std::uint32_t size = file.u32(offset + 4);
        // A size of zero would loop forever. Comparing with the remainder avoids an overflow in
        // offset + size.
        if (size < 8 || size > file.length() - offset)
            throw std::runtime_error("Film: Chunkgröße falsch bei " + std::to_string(offset));
        const ByteView chunk = file.sub(offset, size);
        if (tagIs(file, offset, "MADk") || tagIs(file, offset, "MADm") || tagIs(file, offset, "MADe")) {
            if (movie.frames.empty()) {
                const MadFrameHeader header = parseFrameHeader(chunk.data(), chunk.length());
                movie.width = header.width;
                movie.height = header.height;
                movie.frameDuration = header.frameDuration;
            }
            movie.frames.push_back({offset, size});
        } else if (tagIs(file, offset, "SCHl")) {
            const audio::PtHeader header = audio::parseHeader(chunk, 8);
            if (header.codec != audio::kCodecXa || header.channels > 2)
                throw std::runtime_error("Film: Ton mit Codec " + std::to_string(header.codec) + " und " +
                                         std::to_string(header.channels) + " Kanälen wird nicht unterstützt");
            movie.soundHeader = header;
            haveSoundHeader = true;
        } else if (tagIs(file, offset, "SCDl")) {
            if (!haveSoundHeader) throw std::runtime_error("Film: Tonblock vor dem Tonkopf");
            const std::uint32_t samples = chunk.u32(8) & 0x7FFFFFFFu;
            // Caps the later allocation: a block of 1000 bytes may declare at most 2000 samples
            // per channel.
            if (samples > 2ull * size) throw std::runtime_error("Film: Probenzahl eines Tonblocks zu groß");
            movie.soundSamples += samples;
            movie.soundBlocks.push_back({offset, size});
        }
        offset += size;
    }
    // A duration of zero would make the player divide by zero when it works out the picture due.
    if (movie.frames.empty() || movie.frameDuration == 0) throw std::runtime_error("Film ohne MAD-Bilder");
    return movie;
}

audio::PcmSound decodeMovieSound(const Movie& movie) {
    const int channels = movie.soundHeader.channels;
    audio::PcmSound sound;
    sound.sampleRate = static_cast<int>(movie.soundHeader.sampleRate);
    sound.channels = channels;
    // Bounded by the index: every block declares at most twice its size.
    sound.samples.resize(static_cast<std::size_t>(movie.soundSamples) * static_cast<std::size_t>(channels));
    const ByteView file(movie.bytes.data(), static_cast<std::uint32_t>(std::min<std::size_t>(
                                                movie.bytes.size(), std::numeric_limits<std::uint32_t>::max())));
    std::vector<audio::XaChannelState> states(static_cast<std::size_t>(channels));
    std::size_t frame = 0;
    for (const MovieChunk& block : movie.soundBlocks) {
        const ByteView chunk = file.sub(block.offset, block.size);
        const std::uint32_t count = chunk.u32(8) & 0x7FFFFFFFu;
        const std::uint32_t table = 12 + 4u * static_cast<std::uint32_t>(channels);
        for (int c = 0; c < channels; ++c) {
            // The offsets count from the end of their table: with two channels they are stored at
            // 12 and 16, and the data begins at 20 plus the offset. The 64-bit sum cannot wrap.
            const std::uint64_t start = table + static_cast<std::uint64_t>(chunk.u32(12 + 4u * static_cast<unsigned>(c)));
            // A block of no samples writes nothing, and when every block is
            // like it the sound has no storage to point into.
            if (count == 0) continue;
            // The output is interleaved: in stereo, a block starting at frame 100 writes channel 1
            // from index 201 in steps of 2.
            audio::decodeXaChannel(states[static_cast<std::size_t>(c)], chunk, start, count,
                                   sound.samples.data() + frame * static_cast<std::size_t>(channels) +
                                       static_cast<std::size_t>(c),
                                   static_cast<std::uint32_t>(channels));
        }
        frame += count;
    }
    return sound;
}

}  // namespace velk
