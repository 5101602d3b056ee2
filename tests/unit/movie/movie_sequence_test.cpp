/*
 * Drives a MovieSequence through lists of movie files and checks what it does to the screen, the
 * sound and the log. The files are generated into a temporary folder, while fakes stand in for the
 * window, the picture output and the voice. Constructing a sequence already opens the first movie
 * that can be opened; each update then moves time on by its step, and the one that finishes the
 * list returns true. The fakes outlive a sequence and keep their records, so results can be read
 * after it has closed.
 */
#include "engine/movie/movie_sequence.h"

#include "engine/render/game_window.h"
#include "input/input_fakes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_movies.h"
#include "tools/gamegen/stream_bank_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A press and release after the movie started: a click.
void click(GameWindow& window, int key) {
    // Press and release both happen before the next update, so the sequence has to notice a key
    // that went down and up between two updates.
    window.down[static_cast<std::size_t>(key)] = true;
    window.keyUp(key);
}

// Writes each call down as text so that tests can compare order and content. The luma of the first
// pixel is part of a "show" entry and tells which movie a picture came from, as the test movies
// are flat and differ in brightness.
class RecordingScreen final : public MovieScreen {
public:
    void open(int width, int height) override {
        // Thrown before the event is recorded, so a failed open leaves no trace in `events`.
        if (failOpen) throw std::runtime_error("Videotextur nicht anlegbar");
        events.push_back("open " + std::to_string(width) + "x" + std::to_string(height));
    }
    void show(const MadFrame& frame) override {
        events.push_back("show " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + " " +
                         std::to_string(frame.y[0]));
    }
    void close() override { events.push_back("close"); }
    std::vector<std::string> events;
    bool failOpen = false;
};

// A voice whose clock stands still until a test sets `seconds`. It reports a position only between
// play and stop; with nothing playing, the sequence gets no sound time to follow.
class RecordingSound final : public MovieSound {
public:
    bool available() const override { return mixer; }
    void play(audio::PcmSound sound) override {
        played.push_back(sound.frameCount());
        playing = true;
    }
    std::optional<double> position() const override {
        return playing ? std::optional<double>(seconds) : std::nullopt;
    }
    void stop() override { playing = false; }
    bool mixer = true;
    bool playing = false;
    double seconds = 0;
    std::vector<std::uint32_t> played;
};

// The members are built afresh for each test and outlive the sequences declared in test bodies,
// which work on these same fakes.
class MovieSequenceTest : public ::testing::Test {
protected:
    std::string movie(const std::string& name, const Bytes& bytes) {
        folder.write(name, std::string(bytes.begin(), bytes.end()));
        return folder.file(name);
    }
    // Ten pictures of a tenth of a second, luma `y`.
    std::string flat(const std::string& name, std::uint8_t y) {
        return movie(name, gamegen::flatMovie(32, 16, y, 128, 128, 10, 100));
    }
    // Returns whether an update reported the end within `limit` calls; the limit keeps a sequence
    // that never finishes from hanging the test.
    bool runToEnd(MovieSequence& sequence, double step, int limit = 1000) {
        for (int i = 0; i < limit; ++i)
            if (sequence.update(step)) return true;
        return false;
    }

    test::TempFolder folder;
    test::LogCapture log;
    test::KeyWindow window;
    RecordingScreen screen;
    RecordingSound sound;
};

TEST_F(MovieSequenceTest, PlaysTheListInOrderThenFinishesOnce) {
    const std::string first = flat("a.mad", 40), second = flat("b.mad", 90);
    MovieSequence sequence({first, second}, window, screen, sound, true);
    EXPECT_TRUE(log.contains("Film: " + first + ", 32 x 16, 10 Bilder, 1.0 s"));
    EXPECT_FALSE(sequence.update(0.5));  // the first update shows the first picture at time 0
    EXPECT_EQ(screen.events.back(), "show 32x16 40");
    EXPECT_EQ(sequence.player()->videoTime(), 0.0);
    EXPECT_TRUE(runToEnd(sequence, 0.125));
    EXPECT_TRUE(sequence.finished());
    // The end is reported once: further updates return false although finished() stays true.
    EXPECT_FALSE(sequence.update(0.1));

    std::vector<std::string> lines;
    // The closing line carries a measured decoding time that differs from run to run, so it is cut
    // off at ", Dekodieren". Lines without that text are kept whole, because find then returns
    // npos.
    for (const std::string& line : log.lines())
        if (line.rfind("Film: ", 0) == 0) lines.push_back(line.substr(0, line.find(", Dekodieren")));
    const std::vector<std::string> expected = {
        "Film: " + first + ", 32 x 16, 10 Bilder, 1.0 s", "Film: 10 von 10 Bildern, 1.0 s",
        "Film: " + second + ", 32 x 16, 10 Bilder, 1.0 s", "Film: 10 von 10 Bildern, 1.0 s"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(log.anyStartsWith("Film: 10 von 10 Bildern, 1.0 s, Dekodieren und Wandeln im Mittel "));
    EXPECT_EQ(screen.events.front(), "open 32x16");
    EXPECT_EQ(screen.events[screen.events.size() - 2], "show 32x16 90");
    EXPECT_EQ(screen.events.back(), "close");
}

// Covers three ways to fail: a file that is not there, one that cannot be indexed, and one that
// indexes well but breaks while decoding.
TEST_F(MovieSequenceTest, BrokenMoviesAreLoggedAndTheNextPlays) {
    Bytes soundFirst = gamegen::scdlChunk(28, {Bytes(15, 0)});
    const Bytes flatBytes = gamegen::flatMovie(32, 16, 60, 128, 128, 2, 100);
    soundFirst.insert(soundFirst.end(), flatBytes.begin(), flatBytes.end());
    Bytes broken = gamegen::flatMovie(32, 16, 60, 128, 128, 1, 100);
    gamegen::MadBitWriter bits;
    bits.dc(0);
    bits.put(0, 16);
    // The chunk itself is well formed, so the movie is indexed with two pictures; the error
    // appears only when the second one is decoded.
    const Bytes bad = gamegen::madChunk('m', 100, 32, 16, 4, bits.finish());
    broken.insert(broken.end(), bad.begin(), bad.end());

    const std::string missing = folder.file("missing.mad"), early = movie("early.mad", soundFirst),
                      decodes = movie("broken.mad", broken), good = flat("good.mad", 77);
    MovieSequence sequence({missing, early, decodes, good}, window, screen, sound, true);
    EXPECT_TRUE(log.contains("Film " + missing + ": Datei nicht lesbar: " + missing));
    EXPECT_TRUE(log.contains("Film " + early + ": Film: Tonblock vor dem Tonkopf"));
    // The constructor has passed over both movies that could not be opened and stands at the
    // third.
    EXPECT_EQ(sequence.path(), decodes);

    sequence.update(0);
    // The second picture is due at 0.1 s. Its error ends this movie and the same update moves on
    // to the next, so the list is not finished yet.
    EXPECT_FALSE(sequence.update(0.1));
    EXPECT_TRUE(log.contains("Film: MAD: ungültiger Code im Block"));
    EXPECT_TRUE(log.anyStartsWith("Film: 1 von 2 Bildern, "));
    EXPECT_EQ(sequence.path(), good);
    EXPECT_TRUE(runToEnd(sequence, 0.1));
    EXPECT_EQ(screen.events.back(), "close");
    EXPECT_NE(std::find(screen.events.begin(), screen.events.end(), "show 32x16 77"), screen.events.end());
}

TEST_F(MovieSequenceTest, ATextureThatCannotBeMadeSkipsTheMovie) {
    screen.failOpen = true;
    const std::string path = flat("a.mad", 40);
    MovieSequence sequence({path}, window, screen, sound, true);
    EXPECT_TRUE(log.contains("Film " + path + ": Videotextur nicht anlegbar"));
    EXPECT_TRUE(sequence.update(0.1));  // nothing could be opened: finished in the first update
}

TEST_F(MovieSequenceTest, AClickSkipsButAKeyHeldAtTheStartDoesNot) {
    const std::string first = flat("a.mad", 40), second = flat("b.mad", 90);
    // Set before the sequence is constructed, so this key counts as already held and its later
    // release must not skip.
    window.down[13] = true;  // Enter held while the movie starts
    MovieSequence sequence({first, second}, window, screen, sound, true);
    sequence.update(0);
    window.keyUp(13);
    sequence.update(0.1);
    EXPECT_EQ(sequence.path(), first);
    EXPECT_FALSE(log.contains("Film: übersprungen"));

    // Only about 0.1 s of a one-second movie has passed, so a change of path can only come from
    // the skip.
    click(window, 27);
    click(window, 1);  // both clicks are taken by the same update
    sequence.update(0.1);
    EXPECT_TRUE(log.contains("Film: übersprungen"));
    EXPECT_EQ(sequence.path(), second);
    // A click left over from the previous update would skip the second movie here.
    sequence.update(0);
    EXPECT_EQ(sequence.path(), second);
    click(window, 2);
    EXPECT_TRUE(sequence.update(0.1));
}

TEST_F(MovieSequenceTest, SoundPlaysOnlyWithAMixerAtNormalSpeed) {
    gamegen::MovieBuilder builder;
    const gamegen::YuvPicture picture = gamegen::flatPicture(16, 16, 50, 128, 128);
    builder.key(picture);
    for (int i = 1; i < 30; ++i) builder.predicted(picture);
    gamegen::MovieSoundTrack track;
    for (int i = 0; i < 44100; ++i) track.samples.push_back(static_cast<std::int16_t>(1000 * std::sin(i * 0.1)));
    builder.sound(track);
    const std::string path = movie("sound.mad", builder.finish());

    {
        MovieSequence sequence({path}, window, screen, sound, true);
        sequence.update(0.1);
        ASSERT_EQ(sound.played, std::vector<std::uint32_t>{44100});
        // The pictures end at 1.001 s; the movie lasts as long as its sound.
        sound.seconds = 1.2;
        sequence.update(0.05);
        EXPECT_FALSE(sequence.finished());
        EXPECT_EQ(sequence.player()->decoded(), 30u);
        sound.seconds = 2.1;
        EXPECT_TRUE(sequence.update(0.1));
        EXPECT_FALSE(sound.playing) << "the voice is stopped when the movie closes";
    }
    sound.played.clear();
    {
        MovieSequence sequence({path}, window, screen, sound, false);
        sequence.update(0.1);
        EXPECT_TRUE(sound.played.empty());
    }
    sound.mixer = false;
    {
        MovieSequence sequence({path}, window, screen, sound, true);
        sequence.update(0.1);
        EXPECT_TRUE(sound.played.empty());
        // No voice gives a position now, so the steps alone must reach the end: 25 updates of 0.1
        // s cover at most 2.5 s.
        EXPECT_TRUE(runToEnd(sequence, 0.1, 25));
    }
}

}  // namespace
}  // namespace velk
