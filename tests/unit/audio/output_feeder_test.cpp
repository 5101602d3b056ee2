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
