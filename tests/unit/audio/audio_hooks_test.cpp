/*
 * Takes the audio system through the game's changes of scene, from menu to race to movie and back,
 * using generated sound files and no output device. With no device nothing is mixed by itself, so
 * a test mixes one block before it asks whether a stopped voice has finished. The checks read the
 * captured log, the voices in the mixer and which board or song exists after each call. Handles to
 * voices are taken before the call that ends them, because the board that gave them out is gone
 * afterwards.
 */
#include "engine/audio/audio_system.h"

#include "common/paths.h"
#include "support/log_capture.h"
#include "demo_sounds_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace velk::audio {
namespace {

// A mixer without a device: nothing mixes until the test says so.
OutputOpener noDevice() {
    // A null output still leaves the system with a mixer, which these tests need; an opener that
    // throws would leave it without one.
    return [](unsigned) { return std::unique_ptr<AudioOutput>(); };
}

class Hooks : public ::testing::Test {
protected:
    static std::vector<std::string> soundLines(const test::LogCapture& log) {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of a line, so this is a
        // prefix test. The lines keep their order, and callers compare the whole sequence.
        std::copy_if(log.lines().begin(), log.lines().end(), std::back_inserter(out),
                     [](const std::string& line) { return line.rfind("Ton: ", 0) == 0; });
        return out;
    }
    static void mix(AudioSystem& audio) {
        // Each frame takes two samples, left and right. The mixed sound is dropped, since the call
        // is made for its effect on the voices.
        std::vector<std::int16_t> out(2 * 512);
        audio.mixer()->mix(out.data(), 512);
    }
    // The folder is written once and shared by the whole test program, so a test must not change
    // what is in it.
    const std::string folder_ = test::demoSoundsFolder();
};

TEST_F(Hooks, MenuRaceAndMenuAgainShareThePlaylist) {
    test::LogCapture log;
    AudioSystem audio(folder_, false, noDevice());
    ASSERT_NE(audio.menuBoard(), nullptr);
    EXPECT_EQ(audio.mixer()->voiceCount(), 0u);

    audio.enterMenu();
    audio.menuSound(6);
    EXPECT_EQ(audio.mixer()->voiceCount(), 2u);  // the song and the sound

    audio.enterRace({0, 1, 0, 0, false});
    ASSERT_NE(audio.raceBoard(), nullptr);
    CarSoundInput in;
    in.throttle = 1;
    in.engineFraction = 0.5f;
    audio.raceSounds(in, 1.0f / 60);
    const auto engine = audio.raceBoard()->slotVoice(kEngineSlot);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->group(), kGroupCar);
    // Half of the rev range gives 0.6 + 1.4 × 0.5 = 1.3.
    EXPECT_FLOAT_EQ(engine->pitch(), 1.3f);

    audio.leaveRace();
    EXPECT_EQ(audio.raceBoard(), nullptr);
    mix(audio);
    EXPECT_TRUE(engine->finished());
    EXPECT_EQ(audio.music()->currentSong(), 0);  // the race song plays on
    audio.enterMenu();
    // A song's stream number is one above its index, so song 19 is logged with stream 20 and song
    // 0 with stream 1.
    EXPECT_EQ(soundLines(log), (std::vector<std::string>{"Ton: Lied 19 (Strom 20), Menü", "Ton: Lied 0 (Strom 1), Rennen",
                                                         "Ton: Auto 0, Motor 1, Reifen 0, Nitro 0",
                                                         "Ton: Lied 19 (Strom 20), Menü"}));
}

TEST_F(Hooks, EveryRaceStartsWithSilentLoopsAndNewBaselines) {
    AudioSystem audio(folder_, false, noDevice());
    test::LogCapture log;
    CarSoundInput in;
    in.shifting = true;
    // At this speed the wind's target is loud enough to start its loop, which gives the second
    // race something to clear.
    in.speed = 70;
    audio.enterRace({9, 3, 2, 2, true});
    audio.raceSounds(in, 0.1f);
    EXPECT_TRUE(audio.raceSoundState().loops[kWindSlot].active);
    EXPECT_FALSE(audio.raceSoundState().first);
    audio.enterRace({9, 3, 2, 2, true});
    EXPECT_FALSE(audio.raceSoundState().loops[kWindSlot].active);
    // The first raceSounds call of a race uses up this flag and enterRace sets it again, so the
    // old race's shifting state cannot count as a change in the new one.
    EXPECT_TRUE(audio.raceSoundState().first);
    EXPECT_TRUE(log.contains("Ton: Auto 9, Motor 3, Reifen 2, Nitro 2, Drift"));
}

TEST_F(Hooks, MissingBanksCostOnlyTheirSounds) {
    const std::vector<std::string> missing = gamegen::demoMissingSampleBanks();
    ASSERT_FALSE(missing.empty());
    // The demo leaves out the gear shifts of family 2 at stage 2 (car 0 is of family 2).
    const std::string shifting = joinPath(folder_, "Sound\\CAR_2\\ENG_UG_2\\SHIFTING_MED_MB.abk");
    // Guards the premise of the test: if the demo held this bank, there would be no failed load to
    // look for.
    ASSERT_NE(std::find(missing.begin(), missing.end(), "Sound\\CAR_2\\ENG_UG_2\\SHIFTING_MED_MB.abk"), missing.end());
    AudioSystem audio(folder_, false, noDevice());
    test::LogCapture log;
    audio.enterRace({0, 2, 0, 0, false});
    CarSoundInput in;
    for (int frame = 0; frame < 20; ++frame) {
        // The flag flips on each frame after the first, which makes 19 changes, yet the log below
        // holds just two failures.
        in.shifting = frame % 2 == 1;
        audio.raceSounds(in, 1.0f / 60);
    }
    // One line for each of the two gear-shift sounds, asked for ahead.
    EXPECT_EQ(soundLines(log), (std::vector<std::string>{"Ton: Lied 0 (Strom 1), Rennen",
                                                         "Ton: Datei nicht lesbar: " + shifting,
                                                         "Ton: Datei nicht lesbar: " + shifting,
                                                         "Ton: Auto 0, Motor 2, Reifen 0, Nitro 0"}));
    EXPECT_NE(audio.raceBoard()->slotVoice(kEngineSlot), nullptr);
}

TEST_F(Hooks, MoviesSilenceEverythingAndPlayTheirTrackAlone) {
    AudioSystem audio(folder_, false, noDevice());
    audio.enterMenu();
    audio.enterRace({0, 0, 0, 0, false});
    audio.raceSounds(CarSoundInput{}, 0.1f);
    const auto song = audio.music()->voice();
    const auto engine = audio.raceBoard()->slotVoice(kEngineSlot);
    ASSERT_TRUE(song && engine);

    PcmSound track;
    track.sampleRate = 22050;
    track.channels = 1;
    // 4000 frames at 22050 Hz last about 0.18 s, much longer than one block of 512 frames, so the
    // track is still playing after one mix.
    track.samples.assign(4000, 500);
    const auto voice = audio.playMovieSound(track);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->group(), kGroupSpeech);
    EXPECT_EQ(audio.raceBoard(), nullptr);
    EXPECT_EQ(audio.music()->currentSong(), -1);
    mix(audio);
    EXPECT_TRUE(song->finished());
    EXPECT_TRUE(engine->finished());
    EXPECT_FALSE(voice->finished());
    EXPECT_EQ(audio.mixer()->voiceCount(), 1u);

    // An empty track gives no voice, but the call still ends the track before it, and the next mix
    // leaves the mixer empty.
    EXPECT_EQ(audio.playMovieSound(PcmSound{}), nullptr);
    mix(audio);
    EXPECT_EQ(audio.mixer()->voiceCount(), 0u);
}

TEST_F(Hooks, WithoutAMixerEveryHookDoesNothing) {
    test::LogCapture log;
    AudioSystem audio(folder_, true, noDevice());
    audio.enterMenu();
    audio.menuSound(1);
    audio.enterRace({0, 1, 0, 0, false});
    audio.raceSounds(CarSoundInput{}, 0.1f);
    audio.frame();
    audio.leaveRace();
    audio.enterMovie();
    PcmSound track;
    track.sampleRate = 22050;
    track.channels = 1;
    // The track is valid, so the null result comes from the absent mixer and not from empty sound.
    track.samples.assign(10, 1);
    EXPECT_EQ(audio.playMovieSound(track), nullptr);
    EXPECT_EQ(audio.raceBoard(), nullptr);
    EXPECT_EQ(audio.music(), nullptr);
    // Comparing the whole list also shows that none of the hooks called above logged anything.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Ton: abgeschaltet (-mute)"});
}

}  // namespace
}  // namespace velk::audio
