#include "engine/movie/movie_player.h"

#include "tools/gamegen/demo_movies.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

// Pictures whose brightness counts them: picture i has luma 20 + 2 i.
Movie countingMovie(int count, std::uint16_t frameDuration) {
    gamegen::MadEncoderSettings settings;
    settings.frameDuration = frameDuration;
    gamegen::MovieBuilder builder(settings);
    for (int i = 0; i < count; ++i) {
        const gamegen::YuvPicture picture =
            gamegen::flatPicture(16, 16, static_cast<std::uint8_t>(20 + 2 * i), 128, 128);
        if (i == 0)
            builder.key(picture);
        else
            builder.predicted(picture);
    }
    return indexMovie(builder.finish());
}

int shownPicture(const MoviePlayer& player) { return (player.current()->y[0] - 20) / 2; }

TEST(MoviePlayer, DecodesUpToThePictureDueNow) {
    const Movie movie = countingMovie(30, 100);
    MoviePlayer player(movie);
    EXPECT_EQ(player.current(), nullptr);
    EXPECT_EQ(player.advance(0, std::nullopt), 1u);  // the first picture at video time 0
    EXPECT_EQ(shownPicture(player), 0);
    EXPECT_EQ(player.advance(0.05, std::nullopt), 0u);
    EXPECT_EQ(player.advance(0.26, std::nullopt), 3u);
    EXPECT_EQ(player.decoded(), 4u);
    EXPECT_EQ(shownPicture(player), 3);
}

TEST(MoviePlayer, StopsAtTheEndOfThePictures) {
    const Movie movie = countingMovie(10, 100);
    MoviePlayer player(movie);
    player.advance(0, std::nullopt);
    EXPECT_EQ(player.advance(50.0, std::nullopt), 9u);
    EXPECT_EQ(player.decoded(), 10u);
    EXPECT_EQ(shownPicture(player), 9);
    EXPECT_TRUE(player.ended());
    EXPECT_EQ(player.advance(1e300, std::nullopt), 0u);
}

TEST(MoviePlayer, SoundAheadPullsTheClockAndDecodesThePicturesBetween) {
    const Movie movie = countingMovie(40, 100);
    MoviePlayer player(movie);
    player.advance(0, 0.0);
    // The sound is at 2.0 s while the pictures are at 0: the clock jumps to
    // the sound less its lead, and every picture up to that one is decoded.
    EXPECT_EQ(player.advance(0.05, 2.0), 19u);
    EXPECT_DOUBLE_EQ(player.videoTime(), 1.95);
    EXPECT_EQ(shownPicture(player), 19);
    // Small drift is left alone.
    player.advance(0.1, 2.2);
    EXPECT_DOUBLE_EQ(player.videoTime(), 2.05);
}

TEST(MoviePlayer, ClockPulledBackDecodesNothing) {
    const Movie movie = countingMovie(40, 100);
    MoviePlayer player(movie);
    player.advance(0, std::nullopt);
    player.advance(2.05, std::nullopt);
    ASSERT_EQ(player.decoded(), 21u);
    EXPECT_EQ(player.advance(0, 1.0), 0u);
    EXPECT_DOUBLE_EQ(player.videoTime(), 0.9);
    EXPECT_EQ(player.decoded(), 21u);
    EXPECT_EQ(shownPicture(player), 20);
    // The pictures resume once the clock has caught up with the last one.
    EXPECT_EQ(player.advance(0.1, 2.15), 1u);
    EXPECT_EQ(shownPicture(player), 21);
}

TEST(MoviePlayer, SoundThatStopsMovingIsNoLongerFollowed) {
    const Movie movie = countingMovie(20, 100);
    MoviePlayer player(movie);
    player.advance(0, 0.5);
    int updates = 0;
    while (!player.ended() && updates < 1000) {
        player.advance(0.1, 0.5);  // a voice that hangs at the same position
        ++updates;
    }
    EXPECT_TRUE(player.ended());
    EXPECT_FALSE(player.followsSound());
    EXPECT_LT(updates, 40);
    EXPECT_EQ(player.decoded(), 20u);
}

TEST(MoviePlayer, DecoderErrorsReachTheCaller) {
    std::vector<std::uint8_t> bytes = gamegen::flatMovie(16, 16, 50, 128, 128, 1, 100);
    gamegen::MadBitWriter bits;
    bits.dc(0);
    bits.put(0, 16);
    const std::vector<std::uint8_t> broken = gamegen::madChunk('k', 100, 16, 16, 4, bits.finish());
    bytes.insert(bytes.end(), broken.begin(), broken.end());
    const Movie movie = indexMovie(bytes);
    MoviePlayer player(movie);
    player.advance(0, std::nullopt);
    EXPECT_THROW(player.advance(0.1, std::nullopt), std::runtime_error);
}

}  // namespace
}  // namespace velk
