// The mixing thread against a fake device, while the game side adds, changes
// and stops voices. Run under ThreadSanitizer by the tsan preset.
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "fake_output.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace velk::audio {
namespace {

using namespace std::chrono_literals;

// 2000 mono samples at 22050 Hz last about 91 ms. The values climb from 0 to 4900 in steps of 100
// and start over every 50 samples.
std::shared_ptr<PcmSound> tone() {
    auto s = std::make_shared<PcmSound>();
    s->sampleRate = 22050;
    s->channels = 1;
    for (int i = 0; i < 2000; ++i) s->samples.push_back(static_cast<std::int16_t>((i % 50) * 100));
    return s;
}

// Polls on the calling thread: up to 500 checks 5 ms apart, so it gives up after about 2.5 s at
// the earliest. The last check covers a condition that came true during the final sleep.
template <class Condition>
bool waitFor(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

// Reports a valid format, so the failure can only come from reading frames and not from setting
// the voice up.
class Throwing final : public PcmSource {
public:
    unsigned sampleRate() const override { return 44100; }
    int channels() const override { return 1; }
    unsigned readFrames(std::int16_t*, unsigned) override { throw std::runtime_error("OLMEK-XA: Faktorindex 9 bei 4"); }
};

TEST(MixerThread, VoicesComeGoAndChangeWhileTheThreadMixes) {
    test::LogCapture log;
    auto output = std::make_unique<test::FakeOutput>(88200, 1764);
    // Taken before the move, which leaves `output` empty. The reference is good only while the
    // mixer keeps the device alive.
    test::FakeOutput& device = *output;
    Mixer mixer(44100, std::move(output));
    const auto sound = tone();
    std::vector<std::shared_ptr<Voice>> handles;
    for (int round = 0; round < 200; ++round) {
        handles.push_back(mixer.addVoice(std::make_unique<SampleSource>(sound, round % 3 == 0), 0.3f, round % 5,
                                         0.5f + static_cast<float>(round % 7) * 0.25f));
        // The list also holds voices that already ran out or were ended by stopAll(), so the
        // setters must work on finished voices too.
        for (auto& voice : handles) {
            voice->setVolume(static_cast<float>(round % 10) / 10.0f);
            voice->setPitch(1.0f + static_cast<float>(round % 4) * 0.5f);
            (void)voice->framesTaken();
        }
        // Four handles come for each one that goes, so the list grows by three every four rounds
        // and ends at 150.
        if (round % 4 == 3) {
            handles.front()->stop();
            handles.erase(handles.begin());
        }
        mixer.setMasterGain(0.8f);
        mixer.setGroupGain(round % 5, 0.5f);
        if (round % 50 == 49) mixer.stopAll();
        if (round % 10 == 0) std::this_thread::sleep_for(1ms);
    }
    // More than 44100 frames is over one second of sound at the mixer's rate.
    EXPECT_TRUE(waitFor([&] { return mixer.framesWritten() > 44100; }));
    mixer.stopAll();
    EXPECT_TRUE(waitFor([&] { return mixer.voiceCount() == 0; }));
    EXPECT_TRUE(mixer.running());
    EXPECT_FALSE(device.stopped.load());
    // 88200 bytes at 4 bytes per stereo frame are 22050 frames, which gives the 500 ms in the
    // text.
    EXPECT_TRUE(log.contains("Ton: DirectSound 44100 Hz 16 Bit Stereo, Puffer 500 ms, Vorlauf 100 ms"));
}

TEST(MixerThread, BrokenSourceEndsItsVoiceAndTheMainThreadLogsIt) {
    test::LogCapture log;
    AudioSystem audio("C:\\Spiel", false, [](unsigned) { return std::make_unique<test::FakeOutput>(88200, 1764); });
    ASSERT_NE(audio.mixer(), nullptr);
    auto healthy = audio.mixer()->addVoice(std::make_unique<SampleSource>(tone(), true), 1.0f, kGroupMusic);
    auto broken = audio.mixer()->addVoice(std::make_unique<Throwing>(), 1.0f, kGroupMusic);
    EXPECT_TRUE(waitFor([&] { return broken->finished(); }));
    // The thread only hands the text over; the log line comes from frame().
    EXPECT_FALSE(log.anyStartsWith("Ton: Stimme beendet"));
    audio.frame();
    EXPECT_TRUE(log.contains("Ton: Stimme beendet: OLMEK-XA: Faktorindex 9 bei 4"));
    // The count is taken after the broken voice has ended, so any growth shows the other voice is
    // still being mixed.
    const std::uint32_t before = healthy->framesTaken();
    EXPECT_TRUE(waitFor([&] { return healthy->framesTaken() > before; }));
    EXPECT_TRUE(audio.mixer()->running());
}

TEST(MixerThread, DeviceFailureEndsTheThreadStopsTheDeviceAndIsLoggedByTheMainThread) {
    test::LogCapture log;
    // Filled in by the factory below while the AudioSystem is constructed; the audio system owns
    // the device, this pointer only looks at it.
    test::FakeOutput* device = nullptr;
    AudioSystem audio("C:\\Spiel", false, [&](unsigned) {
        auto output = std::make_unique<test::FakeOutput>(88200, 1764);
        device = output.get();
        return output;
    });
    auto voice = audio.mixer()->addVoice(std::make_unique<SampleSource>(tone(), true), 1.0f, kGroupMusic);
    device->failCursors = true;
    EXPECT_TRUE(waitFor([&] { return !audio.mixer()->running(); }));
    // Checked without waiting, so the thread has to stop the device before running() turns false.
    EXPECT_TRUE(device->stopped.load());
    audio.frame();
    EXPECT_TRUE(log.contains(
        "Ton: Mischfaden beendet: DirectSound: GetCurrentPosition fehlgeschlagen (HRESULT 0x88780096)"));
    // The game goes on: voices can still be made and stopped.
    auto later = audio.mixer()->addVoice(std::make_unique<SampleSource>(tone(), false), 1.0f, kGroupEffects);
    later->stop();
}

}  // namespace
}  // namespace velk::audio
