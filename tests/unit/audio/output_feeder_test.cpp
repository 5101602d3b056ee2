#include "engine/audio/output_feeder.h"
#include "fake_output.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk::audio {
namespace {

constexpr std::uint32_t kRing = 88200;
constexpr std::uint32_t kLead = 17640;

struct Recorder {
    std::vector<std::uint32_t> frames;
    OutputFeeder::MixFunction function() {
        return [this](std::int16_t* out, std::uint32_t n) {
            frames.push_back(n);
            for (std::uint32_t i = 0; i < n * 2; ++i) out[i] = 7;
        };
    }
};

TEST(OutputFeeder, FillsTheLeadAheadOfThePlayCursor) {
    test::FakeOutput output(kRing);
    output.gap = 400;
    OutputFeeder feeder(output, kLead);
    EXPECT_EQ(feeder.nextWrite(), 400u);
    Recorder mixed;
    // Queued: the 400 bytes between the cursors; the target is the lead.
    EXPECT_EQ(feeder.step(mixed.function()), (kLead - 400) / 4);
    EXPECT_EQ(feeder.nextWrite(), kLead);
    EXPECT_EQ(feeder.step(mixed.function()), 0u);  // nothing missing
    // The device plays on by 10 ms: only that much is written.
    output.play = 1764;
    EXPECT_EQ(feeder.step(mixed.function()), 441u);
    EXPECT_EQ(feeder.nextWrite(), kLead + 1764);
    EXPECT_EQ(output.frameAt(kLead).first, 7);
}

TEST(OutputFeeder, AWideUnsafeRegionRaisesTheTarget) {
    test::FakeOutput output(kRing);
    output.gap = 16000;
    OutputFeeder feeder(output, kLead);
    Recorder mixed;
    // target = max(lead, unsafe + lead / 4) = 20410, rounded down to a frame.
    EXPECT_EQ(feeder.step(mixed.function()), (16000 + kLead / 4 - 16000) / 4);
    EXPECT_EQ(feeder.nextWrite(), (16000 + kLead / 4) & ~3u);
}

TEST(OutputFeeder, DriftIntoTheUnsafeRegionResumesAtTheWriteCursor) {
    test::FakeOutput output(kRing);
    output.gap = 400;
    OutputFeeder feeder(output, kLead);
    Recorder mixed;
    feeder.step(mixed.function());
    // The device ran past everything written (a stall): writing restarts at
    // the write cursor with a fresh target.
    output.play = 30000;
    EXPECT_EQ(feeder.step(mixed.function()), (kLead - 400) / 4);
    EXPECT_EQ(output.locks.back().offset, 30400u);
    EXPECT_EQ(feeder.nextWrite(), 30000u + kLead);
}

// Frames of the ring from byte `from` forward to byte `to` that are not silent.
int soundingFrames(const test::FakeOutput& output, std::uint32_t from, std::uint32_t to) {
    int count = 0;
    for (std::uint32_t at = from; at != to; at = (at + 4) % kRing) {
        const auto [left, right] = output.frameAt(at);
        count += left != 0 || right != 0;
    }
    return count;
}

TEST(OutputFeeder, ADeviceThatOvertakesALateWriterPlaysSilenceNotTheLastLap) {
    test::FakeOutput output(kRing);
    output.gap = 1764;
    OutputFeeder feeder(output, kLead);
    Recorder mixed;
    // More than a lap of sound, the device playing on by 10 ms (and once 40 ms) a wake.
    for (int wake = 0; wake < 80; ++wake) {
        feeder.step(mixed.function());
        output.play = (output.play + (wake % 7 == 3 ? 7056 : 1764)) % kRing;
    }
    feeder.step(mixed.function());
    // Sound only where it is queued ahead of the play cursor.
    EXPECT_EQ(soundingFrames(output, output.play, feeder.nextWrite()), static_cast<int>(kLead / 4));
    EXPECT_EQ(soundingFrames(output, feeder.nextWrite(), output.play), 0);
    // The writer stalls and the device runs 70 ms past the last written frame:
    // what it played there is silence, and writing resumes at the write cursor.
    const std::uint32_t written = feeder.nextWrite();
    output.play = (written + 12348) % kRing;
    EXPECT_EQ(soundingFrames(output, written, output.play), 0);
    feeder.step(mixed.function());
    EXPECT_EQ(output.locks.back().offset, (output.play + 1764) % kRing);
    EXPECT_EQ(soundingFrames(output, feeder.nextWrite(), output.play), 0);
}

TEST(OutputFeeder, WritesAcrossTheEndOfTheRingInTwoPieces) {
    test::FakeOutput output(kRing);
    output.play = kRing - 800;
    output.gap = 400;
    OutputFeeder feeder(output, kLead);
    Recorder mixed;
    EXPECT_EQ(feeder.step(mixed.function()), (kLead - 400) / 4);
    EXPECT_EQ(mixed.frames, (std::vector<std::uint32_t>{100, (kLead - 800) / 4}));
    EXPECT_EQ(feeder.nextWrite(), kLead - 800);
    EXPECT_EQ(output.frameAt(0).second, 7);
    EXPECT_EQ(output.lockedNow, 0);
}

TEST(OutputFeeder, UnalignedWriteCursorIsTakenBackToItsFrame) {
    test::FakeOutput output(kRing);
    output.gap = 402;
    OutputFeeder feeder(output, kLead);
    EXPECT_EQ(feeder.nextWrite(), 400u);
}

TEST(OutputFeeder, LostBufferWaitsForTheNextWake) {
    test::FakeOutput output(kRing);
    OutputFeeder feeder(output, kLead);
    output.lost = true;
    Recorder mixed;
    EXPECT_EQ(feeder.step(mixed.function()), 0u);
    EXPECT_TRUE(mixed.frames.empty());
    output.lost = false;
    EXPECT_EQ(feeder.step(mixed.function()), kLead / 4);
}

TEST(OutputFeeder, MixFailureStillUnlocks) {
    test::FakeOutput output(kRing);
    OutputFeeder feeder(output, kLead);
    EXPECT_THROW(feeder.step([](std::int16_t*, std::uint32_t) { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(output.lockedNow, 0);
}

}  // namespace
}  // namespace velk::audio
