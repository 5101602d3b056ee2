/*
 * Checks how MusicPlayer takes songs from a shared Playlist, starts them as mixer voices and moves
 * on when one ends. The mixer gets no output device, so the tests drive it by hand: mix() advances
 * the voices by 256 frames, and perFrame() then lets the player react to a finished song. The
 * factory given to the player notes each requested number in opened_ and returns a song of
 * songFrames_ frames, so that length has to be set before play(). The captured "Ton: Lied" lines
 * are a second record of what was tried.
 */
#include "engine/audio/music_player.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace velk::audio {
namespace {

// A song of `frames` frames of a constant value.
class Song final : public PcmSource {
public:
    explicit Song(unsigned frames) : left_(frames) {}
    unsigned sampleRate() const override { return 44100; }
    int channels() const override { return 1; }
    // Hands out at most what is left and then 0. A song of 300 frames read in blocks of 256 gives
    // 256, 44, 0.
    unsigned readFrames(std::int16_t* out, unsigned frames) override {
        const unsigned n = std::min(frames, left_);
        std::fill(out, out + n, std::int16_t{1000});
        left_ -= n;
        return n;
    }

private:
    unsigned left_;
};

TEST(Playlist, MenuAndRaceShareOneCursor) {
    Playlist list;
    EXPECT_EQ(list.next(kMenuMusic), 19);  // skips the race songs 0..18
    EXPECT_EQ(list.cursor(), 20);
    EXPECT_EQ(list.next(kRaceMusic), 0);  // skips 20..25 and wraps
    EXPECT_EQ(list.cursor(), 1);
    // The race goes on at 1. The menu call after it walks past the race songs 2 to 18 to reach 19,
    // so each kind of music moves the place from which the other continues.
    EXPECT_EQ(list.next(kRaceMusic), 1);
    EXPECT_EQ(list.next(kMenuMusic), 19);
    for (int song = 20; song < kPlaylistSongs; ++song) EXPECT_EQ(list.next(kMenuMusic), song);
    EXPECT_EQ(list.next(kMenuMusic), 19);
}

class Music : public ::testing::Test {
protected:
    void mix() {
        std::vector<std::int16_t> out(2 * 256);
        mixer_.mix(out.data(), 256);
    }
    // Keeps only the song lines, so that other log output can't upset the exact comparisons.
    std::vector<std::string> songLines() const {
        std::vector<std::string> out;
        std::copy_if(log_.lines().begin(), log_.lines().end(), std::back_inserter(out),
                     [](const std::string& line) { return line.rfind("Ton: Lied", 0) == 0; });
        return out;
    }

    // Order matters: the log capture exists before the mixer and the player are built, and player_
    // comes last because it refers to the mixer, the playlist and, through its lambda, to opened_
    // and songFrames_. It is also destroyed first.
    test::LogCapture log_;
    Mixer mixer_{44100, nullptr};
    Playlist playlist_;
    std::vector<int> opened_;
    unsigned songFrames_ = 100000;
    MusicPlayer player_{mixer_, playlist_, [this](int song) {
                            opened_.push_back(song);
                            return std::make_unique<Song>(songFrames_);
                        }};
};

TEST_F(Music, MenuAndRaceTakeTurnsOnThePlaylist) {
    player_.play(kMenuMusic, 0.6f);
    EXPECT_EQ(player_.currentSong(), 19);
    ASSERT_NE(player_.voice(), nullptr);
    EXPECT_FLOAT_EQ(player_.voice()->volume(), 0.6f);
    EXPECT_EQ(player_.voice()->group(), kGroupMusic);
    // A copy of the handle, since player_.voice() returns another voice once the race song starts.
    const auto menuSong = player_.voice();

    player_.play(kRaceMusic, 0.35f);
    EXPECT_EQ(player_.currentSong(), 0);
    mix();
    EXPECT_TRUE(menuSong->finished());  // the menu song was stopped

    // After the race a menu song starts although the race song still plays
    // (the cursor, behind song 0, finds 19 again); asked again, the playing
    // menu song only takes the volume.
    player_.play(kMenuMusic, 0.6f);
    EXPECT_EQ(player_.currentSong(), 19);
    EXPECT_EQ(playlist_.cursor(), 20);
    player_.play(kMenuMusic, 0.3f);
    EXPECT_EQ(player_.currentSong(), 19);
    EXPECT_FLOAT_EQ(player_.voice()->volume(), 0.3f);
    // The race after it walks on from 20 and wraps to song 0 again.
    player_.play(kRaceMusic, 0.35f);
    EXPECT_EQ(player_.currentSong(), 0);
    // Five plays but four opened songs: the play at volume 0.3 opened nothing.
    EXPECT_EQ(opened_, (std::vector<int>{19, 0, 19, 0}));
    EXPECT_EQ(songLines(), (std::vector<std::string>{"Ton: Lied 19 (Strom 20), Menü", "Ton: Lied 0 (Strom 1), Rennen",
                                                     "Ton: Lied 19 (Strom 20), Menü", "Ton: Lied 0 (Strom 1), Rennen"}));
}

TEST_F(Music, AFinishedSongIsFollowedByTheNextOfItsList) {
    // Longer than one mix() of 256 frames and shorter than two, so the song ends during the second
    // pass.
    songFrames_ = 300;
    player_.play(kRaceMusic, 0.35f);
    EXPECT_EQ(player_.currentSong(), 0);
    player_.perFrame();  // still playing
    EXPECT_EQ(player_.currentSong(), 0);
    mix();
    mix();
    ASSERT_TRUE(player_.voice()->finished());
    player_.perFrame();
    EXPECT_EQ(player_.currentSong(), 1);
    // The volume given to play() carries over to the song that follows.
    EXPECT_FLOAT_EQ(player_.voice()->volume(), 0.35f);
    EXPECT_EQ(songLines().back(), "Ton: Lied 1 (Strom 2), Rennen");
}

TEST_F(Music, EmptySongsDoNotStartAndLogOneEveryFrame) {
    songFrames_ = 0;
    player_.play(kMenuMusic, 0.6f);
    // Far more rounds than there are menu songs (19 to 25), so a player that kept retrying would
    // log more lines than the list has songs.
    for (int frame = 0; frame < 100; ++frame) {
        mix();
        player_.perFrame();
    }
    // Each menu song tried once, then the music rests.
    EXPECT_EQ(songLines().size(), static_cast<std::size_t>(Playlist::songsIn(kMenuMusic)));
    EXPECT_EQ(player_.currentSong(), -1);
    EXPECT_EQ(player_.voice(), nullptr);
    // The next play tries again, and a song with frames resets the count.
    songFrames_ = 100000;
    player_.play(kMenuMusic, 0.6f);
    EXPECT_NE(player_.currentSong(), -1);
}

TEST_F(Music, SongsThatCannotBeOpenedLeaveTheMusicSilent) {
    // A second player on the same mixer and playlist. The fixture's own player never starts here,
    // so the voice count at the end speaks for this one alone.
    MusicPlayer failing(mixer_, playlist_, [](int) -> std::unique_ptr<PcmSource> {
        throw std::out_of_range("Strombank X hat nur 3 Ströme, verlangt 20");
    });
    failing.play(kMenuMusic, 0.6f);
    EXPECT_EQ(failing.currentSong(), -1);
    EXPECT_EQ(failing.voice(), nullptr);
    // A frame after the failure must not try another song; the single log line below proves it.
    failing.perFrame();
    EXPECT_EQ(songLines(), std::vector<std::string>{"Ton: Lied 19: Strombank X hat nur 3 Ströme, verlangt 20"});
    EXPECT_EQ(mixer_.voiceCount(), 0u);
}

TEST_F(Music, SongsOutsideTheListStopTheMusic) {
    player_.play(kMenuMusic, 0.6f);
    const auto voice = player_.voice();
    // The numbers just below and just past the list. The second one arrives when the music is
    // already off.
    for (int song : {-1, kPlaylistSongs}) {
        player_.playSong(song);
        EXPECT_EQ(player_.currentSong(), -1);
        EXPECT_EQ(player_.voice(), nullptr);
    }
    mix();
    EXPECT_TRUE(voice->finished());
    // The factory was not asked for either number.
    EXPECT_EQ(opened_, std::vector<int>{19});
}

}  // namespace
}  // namespace velk::audio
