/*
 * Checks the mixer's arithmetic to the exact sample, without a device or a thread: a test adds
 * voices, pulls blocks with mix and compares the output. The helpers wrap sample lists as sources,
 * and Counting is a source that counts its reads and can fail on demand. A voice's output begins
 * with one silent frame because it runs from the frame before towards the current one, so many
 * checks look at a later frame. Mixing also moves the voices along: a stopped, failed or used-up
 * voice finishes during mix and leaves the mixer.
 */
#include "engine/audio/mixer.h"
#include "support/error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace velk::audio {
namespace {

std::shared_ptr<PcmSound> sound(std::vector<std::int16_t> samples, int channels = 1, int rate = 44100) {
    auto s = std::make_shared<PcmSound>();
    s->sampleRate = rate;
    s->channels = channels;
    s->samples = std::move(samples);
    return s;
}

std::unique_ptr<PcmSource> play(std::shared_ptr<PcmSound> s, bool loop = false) {
    return std::make_unique<SampleSource>(std::move(s), loop);
}

// Left and right of each mixed frame.
std::vector<std::int16_t> mix(Mixer& mixer, std::uint32_t frames) {
    // The buffer starts out filled with 12345, so a frame that mix did not write shows up and
    // cannot pass for silence.
    std::vector<std::int16_t> out(std::size_t{frames} * 2, 12345);
    mixer.mix(out.data(), frames);
    return out;
}

std::vector<std::int16_t> left(const std::vector<std::int16_t>& stereo) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

// Delivers a fixed number of frames with every sample at 1000, so tests can choose odd rates and
// channel counts without building a sound.
class Counting final : public PcmSource {
public:
    Counting(unsigned rate, int channels, unsigned total) : rate_(rate), channels_(channels), left_(total) {}
    unsigned sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }
    unsigned readFrames(std::int16_t* out, unsigned frames) override {
        ++reads;
        // With throwAfter at 1 the first read succeeds and the second throws; the default of -1
        // turns this off.
        if (throwAfter >= 0 && reads > throwAfter) throw std::runtime_error("Strombank: Chunkgröße falsch bei 99");
        // Near the end the read comes back short, and after that it returns 0, which tells the
        // voice that the source is used up.
        const unsigned n = std::min(frames, left_);
        for (unsigned i = 0; i < n * static_cast<unsigned>(channels_); ++i) out[i] = 1000;
        left_ -= n;
        return n;
    }
    int reads = 0;
    int throwAfter = -1;

private:
    unsigned rate_;
    int channels_;
    unsigned left_;
};

TEST(Voice, OutputRunsOneSourceFrameBehind) {
    Mixer mixer(44100, nullptr);
    auto voice = mixer.addVoice(play(sound({1000})), 1.0f, kGroupEffects);
    // The frame before the first counts as 0, so 1000 comes out one frame late. The silence that
    // follows is not taken from the source, which is why framesTaken stays at 1.
    EXPECT_EQ(left(mix(mixer, 4)), (std::vector<std::int16_t>{0, 1000, 0, 0}));
    EXPECT_TRUE(voice->finished());
    EXPECT_EQ(voice->framesTaken(), 1u);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Voice, EmptySourceFinishesSilently) {
    Mixer mixer(44100, nullptr);
    auto voice = mixer.addVoice(std::make_unique<Counting>(44100, 1, 0), 1.0f, 0);
    EXPECT_EQ(mix(mixer, 3), std::vector<std::int16_t>(6, 0));
    EXPECT_TRUE(voice->finished());
}

TEST(Voice, MonoFeedsBothSidesStereoKeepsThem) {
    Mixer mixer(44100, nullptr);
    mixer.addVoice(play(sound({100, 100, 100})), 1.0f, 0);
    mixer.addVoice(play(sound({10, -20, 10, -20, 10, -20}, 2)), 1.0f, 0);
    const auto out = mix(mixer, 3);
    // Frame 1 is checked because frame 0 is still silent: 100 + 10 = 110 on the left and 100 - 20
    // = 80 on the right.
    EXPECT_EQ(out[2], 110);
    EXPECT_EQ(out[3], 80);
}

TEST(Voice, ResamplesByLinearInterpolation) {
    // A 22050 Hz source at 44100 Hz: every second output frame lies halfway.
    Mixer mixer(44100, nullptr);
    mixer.addVoice(play(sound({1000, 3000, -1000}, 1, 22050)), 1.0f, 0);
    // Each output frame moves on by 22050 / 44100 = 0.5 source frames. From 0 to 1000 that gives 0
    // and 500, from 1000 to 3000 it gives 1000 and 2000, and the last sample runs out towards 0 as
    // -1000 and -500.
    EXPECT_EQ(left(mix(mixer, 8)), (std::vector<std::int16_t>{0, 500, 1000, 2000, 3000, 1000, -1000, -500}));
}

// The resampler as the format's players describe it, one source frame at a
// time, for one channel: the mixer's output must match it on each side across
// the voice's 1024-frame reads and the mixer's blocks.
std::vector<float> referenceResample(const std::vector<std::int16_t>& samples, double step, unsigned frames) {
    std::vector<float> out;
    std::size_t next = 0;
    // The first sample is read without a check, so the list must not be empty.
    float previous = 0.0f, current = static_cast<float>(samples[next++]);
    double phase = 0.0;
    bool exhausted = false;
    while (out.size() < frames) {
        out.push_back(previous + (current - previous) * static_cast<float>(phase));
        phase += step;
        // A step above 1 passes several source frames within one output frame, which is why this
        // is a loop.
        while (phase >= 1.0) {
            phase -= 1.0;
            previous = current;
            // After the last sample one frame of 0 is moved in, so the sound slides down to
            // silence. Once that frame has become the previous one the output ends, and the result
            // can be shorter than the number of frames asked for.
            if (exhausted) return out;
            if (next < samples.size()) {
                current = samples[next++];
            } else {
                exhausted = true;
                current = 0.0f;
            }
        }
    }
    return out;
}

TEST(Voice, MatchesTheFrameByFrameResamplerAcrossReadsAndBlocks) {
    std::vector<std::int16_t> first(3000), second(3000);
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The values jump widely from frame to frame and differ between the two lists, so a frame
        // lost, repeated or put on the wrong side changes the output.
        first[i] = static_cast<std::int16_t>((i * 7919) % 20000 - 10000);
        second[i] = static_cast<std::int16_t>((i * 104729) % 30000 - 15000);
    }
    std::vector<std::int16_t> interleaved;
    for (std::size_t i = 0; i < first.size(); ++i) interleaved.insert(interleaved.end(), {first[i], second[i]});
    for (const int channels : {1, 2}) {
        for (const float pitch : {0.37f, 1.0f, 1.3f, 2.9f, 40.0f}) {
            Mixer mixer(44100, nullptr);
            mixer.addVoice(play(sound(channels == 1 ? first : interleaved, channels, 22050)), 1.0f, 0, pitch);
            // The reference has no limit of its own, so the voice's limit is applied here. Pitch 1
            // gives a step of 0.5, and pitch 40 asks for 20 before the limit.
            const double step = std::min(22050.0 * pitch / 44100.0, kMaxResampleStep);
            const std::vector<float> expected[2] = {referenceResample(first, step, 12000),
                                                    referenceResample(channels == 1 ? first : second, step, 12000)};
            std::vector<std::int16_t> got;
            // The blocks add up to 11990 frames, just within the 12000 of the reference. Their
            // uneven sizes make block edges and the voice's reads fall in different places.
            for (unsigned block : {441u, 1u, 1000u, 2048u, 441u, 441u, 441u, 7177u}) {
                const auto out = mix(mixer, block);
                got.insert(got.end(), out.begin(), out.end());
            }
            for (std::size_t i = 0; i < got.size(); ++i) {
                const std::vector<float>& side = expected[i % 2];
                // The output alternates between the sides, so i % 2 picks the side and i / 2 the
                // frame. Past the end of the reference the voice must be silent. The cast cuts off
                // the fraction towards zero, as the mixer does.
                const std::int16_t want = i / 2 < side.size() ? static_cast<std::int16_t>(side[i / 2]) : 0;
                ASSERT_EQ(got[i], want) << channels << " channels, pitch " << pitch << " frame " << i / 2;
            }
        }
    }
}

TEST(Voice, PitchAtOrBelowOneHundredthPlaysAtOneHundredth) {
    for (float pitch : {0.0f, -3.0f, 0.01f}) {
        Mixer mixer(44100, nullptr);
        auto voice = mixer.addVoice(std::make_unique<Counting>(44100, 1, 100000), 1.0f, 0, pitch);
        // At a step of 0.01 the frames are taken 100 output frames apart. 1050 ends midway between
        // two of them, so rounding cannot change the count.
        mix(mixer, 1050);
        EXPECT_EQ(voice->framesTaken(), 11u) << pitch;  // the first frame, then one per hundred
    }
}

TEST(Voice, HugePitchStaysBounded) {
    Mixer mixer(44100, nullptr);
    // The sound has only 100 frames and must loop to supply all that a large step takes; repeated
    // frames count again in framesTaken.
    auto voice = mixer.addVoice(play(sound(std::vector<std::int16_t>(100, 7)), true), 1.0f, 0, 1e30f);
    mix(mixer, 1000);
    EXPECT_EQ(voice->framesTaken(), 1u + 1000u * static_cast<unsigned>(kMaxResampleStep));
}

TEST(Voice, OnlyFiniteVolumeAndPitchAreStored) {
    Mixer mixer(44100, nullptr);
    // A pitch that is not a number becomes 1 at creation. Later on, a value that is not finite
    // leaves the stored one as it was, so the volume stays at 0.5.
    auto voice = mixer.addVoice(play(sound({1})), 0.5f, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(voice->pitch(), 1.0f);
    voice->setVolume(std::numeric_limits<float>::infinity());
    voice->setPitch(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(voice->volume(), 0.5f);
    EXPECT_EQ(voice->pitch(), 1.0f);
    voice->setPitch(2.0f);
    EXPECT_EQ(voice->pitch(), 2.0f);
    mixer.setMasterGain(std::numeric_limits<float>::quiet_NaN());
    mixer.setGroupGain(2, std::numeric_limits<float>::infinity());
    EXPECT_EQ(mixer.masterGain(), 1.0f);
    EXPECT_EQ(mixer.groupGain(2), 1.0f);
}

TEST(Voice, StoppedVoiceIsSilentAndIgnoresVolume) {
    Mixer mixer(44100, nullptr);
    auto voice = mixer.addVoice(play(sound(std::vector<std::int16_t>(100, 1000)), true), 1.0f, 0);
    EXPECT_EQ(left(mix(mixer, 3)), (std::vector<std::int16_t>{0, 1000, 1000}));
    voice->stop();
    // A new volume after the stop must not make the voice audible again; the next mix writes
    // silence and drops the voice.
    voice->setVolume(2.0f);
    EXPECT_EQ(mix(mixer, 3), std::vector<std::int16_t>(6, 0));
    EXPECT_TRUE(voice->finished());
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Voice, StopAllStopsEveryVoice) {
    Mixer mixer(44100, nullptr);
    auto a = mixer.addVoice(play(sound({5, 5, 5}), true), 1.0f, 0);
    // The voices are in different groups, and both must end.
    auto b = mixer.addVoice(play(sound({5, 5, 5}), true), 1.0f, 3);
    mixer.stopAll();
    EXPECT_EQ(mix(mixer, 2), std::vector<std::int16_t>(4, 0));
    EXPECT_TRUE(a->finished() && b->finished());
}

TEST(Voice, CreationErrors) {
    Mixer mixer(44100, nullptr);
    EXPECT_EQ(test::errorOf([&] { mixer.addVoice(nullptr, 1.0f, 0); }), "Voice ohne Quelle");
    EXPECT_EQ(test::runtimeErrorOf([&] { mixer.addVoice(std::make_unique<Counting>(44100, 6, 1), 1.0f, 0); }),
              "Stimme: nur ein oder zwei Kanäle, Quelle hat 6");
    EXPECT_EQ(test::runtimeErrorOf([&] { mixer.addVoice(std::make_unique<Counting>(0, 1, 1), 1.0f, 0); }),
              "Stimme: Abtastrate 0");
    EXPECT_EQ(test::errorOf([&] { mixer.addVoice(play(sound({1})), 1.0f, 5); }), "Stimme: Lautstärkegruppe 5");
    EXPECT_EQ(test::errorOf([] { Mixer(0, nullptr); }), "Mixer: Rate 0");
    EXPECT_EQ(test::errorOf([] { SampleSource(nullptr, false); }), "SampleSource: leere Probe");
    EXPECT_EQ(test::errorOf([] { SampleSource(sound({}, 0), false); }), "SampleSource: leere Probe");
    // None of the refused calls above may leave a voice behind.
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(Mixer, ClipsAndTruncatesTowardZero) {
    struct Case {
        float sum;
        std::int16_t written;
    };
    for (const Case c : {Case{40000, 32767}, Case{-40000, -32768}, Case{1.9f, 1}, Case{-1.9f, -1},
                         Case{32767.5f, 32767}, Case{-32768.0f, -32768}}) {
        Mixer mixer(44100, nullptr);
        // Volume carries the fraction: a value of 1000 scaled to the sum.
        mixer.addVoice(play(sound({1000, 1000}), true), c.sum / 1000.0f, 0);
        // A volume of 40 turns the sample 1000 into 40000, which is cut to 32767, and a volume of
        // 0.0019 turns it into 1.9, which is written as 1. Frame 2 lies past the silent start.
        EXPECT_EQ(left(mix(mixer, 3))[2], c.written) << c.sum;
    }
}

TEST(Mixer, GainsMultiplyVolumeGroupAndMaster) {
    Mixer mixer(44100, nullptr);
    mixer.addVoice(play(sound({1000, 1000}), true), 0.5f, kGroupCar);
    mixer.addVoice(play(sound({1000, 1000}), true), 1.0f, kGroupTire);
    mixer.setGroupGain(kGroupCar, 0.4f);
    mixer.setGroupGain(kGroupTire, 0.0f);
    mixer.setMasterGain(2.0f);
    // The car voice gives 1000 × 0.5 × 0.4 × 2 = 400, and the tire voice adds nothing because its
    // group gain is 0.
    EXPECT_EQ(left(mix(mixer, 3))[2], 400);
}

TEST(SampleSourceLoop, RepeatsTheLoopAndNeverPlaysWhatFollows) {
    auto s = sound({0, 1, 2, 3, 4, 5, 6, 7});
    s->hasLoop = true;
    s->loopStart = 2;
    s->loopEnd = 4;
    SampleSource looping(s, true);
    std::vector<std::int16_t> out(12);
    EXPECT_EQ(looping.readFrames(out.data(), 12), 12u);
    // The loop end is part of the loop: frames 2, 3 and 4 repeat, and 5 to 7 are never reached.
    EXPECT_EQ(out, (std::vector<std::int16_t>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2}));
    SampleSource once(s, false);
    // Without looping the loop points have no effect and all 8 frames are delivered; the short
    // count and then 0 mark the end.
    EXPECT_EQ(once.readFrames(out.data(), 12), 8u);
    EXPECT_EQ(once.readFrames(out.data(), 12), 0u);
    EXPECT_EQ(once.readFrames(out.data(), 0), 0u);
    // Without loop points a looping source repeats the whole sound.
    SampleSource whole(sound({1, 2, 3}), true);
    EXPECT_EQ(whole.readFrames(out.data(), 7), 7u);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 7), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
}

TEST(Mixer, SourceErrorEndsOnlyItsVoiceAndIsHandedOverForTheLog) {
    Mixer mixer(44100, nullptr);
    auto failing = std::make_unique<Counting>(44100, 1, 1000000);
    failing->throwAfter = 1;
    auto bad = mixer.addVoice(std::move(failing), 1.0f, 0);
    auto good = mixer.addVoice(play(sound({200, 200}), true), 1.0f, 0);
    // A voice reads 1024 frames at a time, so 2000 output frames need a second read, and that is
    // the one that throws in the middle of the block.
    const auto out = left(mix(mixer, 2000));
    EXPECT_TRUE(bad->finished());
    EXPECT_FALSE(good->finished());
    // The last frame of the block still has the good voice's full value, so the failure did not
    // cut the mix short.
    EXPECT_EQ(out[1999], 200);
    EXPECT_EQ(mixer.takeMessages(), std::vector<std::string>{"Ton: Stimme beendet: Strombank: Chunkgröße falsch bei 99"});
    // Taking the messages empties the list, so an error is handed over once.
    EXPECT_TRUE(mixer.takeMessages().empty());
}

}  // namespace
}  // namespace velk::audio
