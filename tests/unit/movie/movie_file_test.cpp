/*
 * Checks how a movie's bytes become an index of pictures and sound blocks, and how the sound is
 * then decoded from that index. The tests assemble movies in memory, with the generator's builders
 * or by joining hand-made chunks, and pass them to indexMovie; decodeMovieSound takes the Movie
 * that comes out. Order within the bytes matters: a sound header has to come before the first
 * sound block. Malformed input is compared by its exact error text.
 */
#include "engine/movie/movie_file.h"

#include "support/error_text.h"
#include "tools/gamegen/demo_movies.h"
#include "tools/gamegen/sample_bank_writer.h"
#include "tools/gamegen/stream_bank_writer.h"
#include "tools/gamegen/xa_encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::errorOf;

// The left side is taken by value, so a + b + c keeps appending to one temporary, while a named
// operand such as kFlat is copied and stays unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `size` is written least significant byte first and includes the eight header bytes, so
// chunk("JUNK", 12, 4) is consistent. It does not depend on `bodyBytes`, which lets a test declare
// a size the bytes do not match.
Bytes chunk(const char* tag, std::uint32_t size, std::size_t bodyBytes = 0) {
    Bytes out(tag, tag + 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.resize(out.size() + bodyBytes, 0);
    return out;
}

// An SCDl block declaring `samples` samples per channel over `dataBytes` bytes.
Bytes soundBlock(std::uint32_t samples, std::size_t dataBytes) {
    return gamegen::scdlChunk(samples, {Bytes(dataBytes, 0)});
}

// Samples are interleaved frame by frame. The second channel has its own sign, amplitude and
// frequency, so swapped channels would give a large error.
gamegen::MovieSoundTrack sine(std::uint32_t rate, int channels, std::size_t frames) {
    gamegen::MovieSoundTrack track{rate, channels, {}};
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            track.samples.push_back(static_cast<std::int16_t>(
                std::lround((c == 0 ? 8000 : -6000) * std::sin(static_cast<double>(i) * (0.05 + 0.02 * c)))));
    return track;
}

const Bytes kFlat = gamegen::flatMovie(32, 16, 100, 128, 128, 2, 40);

TEST(MovieIndex, PicturesSizesAndDuration) {
    // The seven bytes at the end are one short of a chunk header and must not raise an error.
    const Movie movie = indexMovie(gamegen::flatMovie(48, 32, 100, 128, 128, 30, 33) + Bytes{1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(movie.frameCount(), 30u);
    EXPECT_EQ(movie.width, 48);
    EXPECT_EQ(movie.height, 32);
    EXPECT_EQ(movie.frameDuration, 33);
    // A duration of 33 counts as 1.001 / 30 s, not 0.033 s, so 30 pictures last 1.001 s.
    EXPECT_DOUBLE_EQ(movie.frameTime(), 0.03336666666666667);
    EXPECT_NEAR(movie.duration(), 1.001, 1e-12);
    EXPECT_TRUE(movie.soundBlocks.empty());
    EXPECT_EQ(movie.frames[0].offset, 0u);
    EXPECT_EQ(movie.frames[1].offset, movie.frames[0].size);
}

TEST(MovieIndex, SoundLongerThanThePicturesSetsTheDuration) {
    gamegen::MadEncoderSettings settings;
    gamegen::MovieBuilder builder(settings);
    const gamegen::YuvPicture picture = gamegen::flatPicture(16, 16, 50, 128, 128);
    builder.key(picture);
    for (int i = 1; i < 30; ++i) builder.predicted(picture);
    // 44100 samples at 22050 per second make 2 s, more than the thirty pictures last.
    builder.sound(sine(22050, 1, 44100));
    const Movie movie = indexMovie(builder.finish());
    EXPECT_EQ(movie.soundSamples, 44100u);
    EXPECT_EQ(movie.soundHeader.sampleRate, 22050u);
    EXPECT_GT(movie.soundBlocks.size(), 1u);
    EXPECT_DOUBLE_EQ(movie.duration(), 2.0);
}

TEST(MovieIndex, OtherChunksAreSkippedAndBit31OfASampleCountIgnored) {
    const Movie movie = indexMovie(chunk("JUNK", 12, 4) + gamegen::movieSoundHeader(22050, 1) +
                                   gamegen::scdlChunk(0x80000000u | 28, {Bytes(15, 0)}) + kFlat);
    EXPECT_EQ(movie.frameCount(), 2u);
    EXPECT_EQ(movie.soundSamples, 28u);
}

TEST(MovieIndex, Errors) {
    struct Case {
        Bytes file;
        std::string error;
    };
    // Some cases sit on a limit: 62 samples in 15 bytes pass and 63 fail. Size 7 is below the
    // header's eight bytes, and size 20 claims more than the 12 bytes present; the position
    // reported is the start of the bad chunk. Two pictures of duration 0 give the same error as
    // none.
    const Case cases[] = {
        {Bytes{}, "Film ohne MAD-Bilder"},
        {Bytes{'M', 'A', 'D', 'k', 8, 0, 0}, "Film ohne MAD-Bilder"},
        {chunk("JUNK", 8), "Film ohne MAD-Bilder"},
        {gamegen::flatMovie(32, 16, 100, 128, 128, 2, 0), "Film ohne MAD-Bilder"},
        {chunk("JUNK", 7), "Film: Chunkgröße falsch bei 0"},
        {kFlat + chunk("JUNK", 20, 4), "Film: Chunkgröße falsch bei " + std::to_string(kFlat.size())},
        {soundBlock(28, 15) + kFlat, "Film: Tonblock vor dem Tonkopf"},
        {gamegen::movieSoundHeader(22050, 1, 8) + kFlat, "Film: Ton mit Codec 8 und 1 Kanälen wird nicht unterstützt"},
        {gamegen::movieSoundHeader(22050, 3) + kFlat, "Film: Ton mit Codec 10 und 3 Kanälen wird nicht unterstützt"},
        {gamegen::movieSoundHeader(22050, 1) + soundBlock(2 * 31 + 1, 15) + kFlat,
         "Film: Probenzahl eines Tonblocks zu groß"},
        {gamegen::movieSoundHeader(22050, 1) + soundBlock(2 * 31, 15) + kFlat, "(no error)"},
        {gamegen::movieSoundHeader(22050, 1) + chunk("SCDl", 8) + kFlat, "ByteView::read außerhalb des Bereichs"},
        {gamegen::madChunk('k', 33, 1040, 16, 1, {}), "MAD: Bildmaße 1040 x 16"},
    };
    // errorOf yields "(no error)" when nothing is thrown, so accepted input fits the same table.
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { indexMovie(c.file); }), c.error);
}

TEST(MovieSound, TwoChannelsWhoseBlocksHoldNoSamplesGiveAnEmptySound) {
    const Movie movie = indexMovie(gamegen::movieSoundHeader(22050, 2) +
                                   gamegen::scdlChunk(0, {Bytes(15, 0), Bytes(15, 0)}) + kFlat);
    const audio::PcmSound sound = decodeMovieSound(movie);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_TRUE(sound.samples.empty());
}

TEST(MovieSound, DecodedWholeWithTheFilterCarriedAcrossBlocks) {
    gamegen::MovieBuilder builder;
    const gamegen::YuvPicture picture = gamegen::flatPicture(16, 16, 50, 128, 128);
    builder.key(picture);
    for (int i = 1; i < 45; ++i) builder.predicted(picture);
    const gamegen::MovieSoundTrack track = sine(11025, 2, 11025 + 100);
    builder.sound(track);
    const Movie movie = indexMovie(builder.finish());
    ASSERT_GT(movie.soundBlocks.size(), 2u);

    const audio::PcmSound sound = decodeMovieSound(movie);
    EXPECT_EQ(sound.sampleRate, 11025);
    EXPECT_EQ(sound.channels, 2);
    // Stops the test on a mismatch, because the loop below indexes both arrays. 11125 frames of
    // two channels must give exactly 22250 values, with no padding.
    ASSERT_EQ(sound.samples.size(), track.samples.size());
    // The 4-bit codec is lossy; a filter restarted at a block would be far off.
    double error = 0;
    for (std::size_t i = 0; i < track.samples.size(); ++i) error += std::abs(sound.samples[i] - track.samples[i]);
    EXPECT_LT(error / static_cast<double>(track.samples.size()), 150.0);
}

}  // namespace
}  // namespace velk
