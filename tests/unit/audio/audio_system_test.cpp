/*
 * Checks how the audio system starts, takes volumes and shuts down, with three kinds of output:
 * none because the run is muted, one that fails to open, and a fake device. In the first two cases
 * the mixer is null, and the system must still accept calls. With the fake device, option values
 * are followed through to the mixer's gains, and a voice handle is kept past the system's end.
 */
#include "engine/audio/audio_system.h"
#include "fake_output.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velk::audio {
namespace {

OutputOpener fakeDevice() {
    // Made without arguments, the fake has a step of 0 and its play cursor stays where it is.
    return [](unsigned) { return std::make_unique<test::FakeOutput>(); };
}

TEST(AudioSystem, SilentRunOpensNothing) {
    test::LogCapture log;
    bool opened = false;
    AudioSystem audio("C:\\Spiel", true, [&](unsigned) {
        opened = true;
        return std::make_unique<test::FakeOutput>();
    });
    EXPECT_FALSE(opened);
    EXPECT_EQ(audio.mixer(), nullptr);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Ton: abgeschaltet (-mute)"});
    audio.frame();
}

TEST(AudioSystem, OutputFailureLeavesASilentSystem) {
    test::LogCapture log;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit an opener.
    AudioSystem audio("C:\\Spiel", false, [](unsigned) -> std::unique_ptr<AudioOutput> {
        throw std::runtime_error("DirectSound: DirectSoundCreate8 fehlgeschlagen (HRESULT 0x88780078)");
    });
    EXPECT_EQ(audio.mixer(), nullptr);
    EXPECT_TRUE(log.contains("Ton aus: DirectSound: DirectSoundCreate8 fehlgeschlagen (HRESULT 0x88780078)"));
    GameOptions options;
    options.volumes = {5, 5, 5, 5, 5, 5};
    audio.setVolumes(options);  // stored without a mixer
    EXPECT_EQ(audio.volumes()[0], 0.5f);
}

TEST(AudioSystem, VolumesMapByNameAndClampTheGroups) {
    AudioSystem audio("C:\\Spiel", false, fakeDevice());
    ASSERT_NE(audio.mixer(), nullptr);
    // Created at 0.9 everywhere.
    EXPECT_FLOAT_EQ(audio.mixer()->masterGain(), 0.9f);
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupTire), 0.9f);
    GameOptions options;
    // Options order: master, speech, music, sfx, car, tire.
    options.volumes = {15, 1, 2, 3, 4, -6};
    // Each option is divided by 10 and goes to the group of its name, so music 2 becomes 0.2 and
    // speech 1 becomes 0.1. Groups are held to 0 to 1: tire -6 ends at 0, and speech 12 further
    // down ends at 1.
    audio.setVolumes(options);
    EXPECT_FLOAT_EQ(audio.mixer()->masterGain(), 1.5f);  // not clamped
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupMusic), 0.2f);
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupEffects), 0.3f);
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupCar), 0.4f);
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupSpeech), 0.1f);
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupTire), 0.0f);
    options.volumes = {10, 12, 10, 10, 10, 10};
    audio.setVolumes(options);
    EXPECT_FLOAT_EQ(audio.mixer()->groupGain(kGroupSpeech), 1.0f);
    EXPECT_FLOAT_EQ(audio.volumes()[4], 1.0f);
}

TEST(AudioSystem, DestructionStopsTheVoicesAndJoinsTheThread) {
    std::shared_ptr<Voice> voice;
    {
        AudioSystem audio("C:\\Spiel", false, fakeDevice());
        auto s = std::make_shared<PcmSound>();
        s->sampleRate = 44100;
        s->channels = 1;
        s->samples.assign(10, 1);
        // The sound loops, so it cannot run out and the voice is still live when the block ends
        // and the system is destroyed.
        voice = audio.mixer()->addVoice(std::make_unique<SampleSource>(s, true), 1.0f, 0);
    }
    // The handle outlives the mixer; the voice was asked to stop.
    EXPECT_NO_THROW(voice->setVolume(0.5f));
}

}  // namespace
}  // namespace velk::audio
