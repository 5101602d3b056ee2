/*
 * Feeds raceSoundCommands one car state per frame and checks the commands it returns: play a sound
 * once, start a loop in a slot, set the slot or stop it. RaceSoundState carries what one frame
 * leaves for the next, so each sequence starts with its own state, and the number, order and
 * length of the frames matter. Loop volumes move towards a target at a limited rate, and a loop
 * starts above 0.01 and stops at or below it. Single sounds come from changes between frames, from
 * impacts and from the countdown. No mixer or sound file takes part.
 */
#include "engine/audio/car_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace velk::audio {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Play-once commands carry slot 0 as a filler, so they are left out or one could be taken for a
// loop in that slot. An empty result means the frame had no command for the slot.
std::optional<SoundCommand> forSlot(const std::vector<SoundCommand>& commands, int slot) {
    for (const SoundCommand& c : commands)
        if (c.kind != kPlayOnce && c.slot == slot) return c;
    return std::nullopt;
}

std::vector<SoundCommand> onceSounds(const std::vector<SoundCommand>& commands) {
    std::vector<SoundCommand> out;
    std::copy_if(commands.begin(), commands.end(), std::back_inserter(out),
                 [](const SoundCommand& c) { return c.kind == kPlayOnce; });
    return out;
}

CarSoundInput idle() {
    CarSoundInput in;
    // A sliding wheel is heard only while it touches the ground, so tests start with contact on
    // all wheels and take it away where needed.
    for (CarSoundWheel& w : in.wheels) w.contact = true;
    return in;
}

TEST(CarSounds, EngineStartsFromSilenceAndReachesItsTargetInFourFrames) {
    RaceSoundState state;
    CarSoundInput in = idle();
    in.throttle = 1;
    // Full throttle has a target of 0.25 + 0.2 = 0.45 and the volume rises by 8 per second, or
    // 0.133 per frame. That gives 0.133, 0.267 and 0.4; the fourth step would reach 0.533 and is
    // cut off at 0.45.
    const float expected[] = {8.0f / 60, 16.0f / 60, 24.0f / 60, 0.45f, 0.45f};
    for (int frame = 0; frame < 5; ++frame) {
        const auto engine = forSlot(raceSoundCommands(state, in, kFrame), kEngineSlot);
        ASSERT_TRUE(engine) << frame;
        EXPECT_EQ(engine->kind, frame == 0 ? kPlayLoop : kSetSlot) << frame;
        EXPECT_EQ(engine->id, 0x0101);
        EXPECT_NEAR(engine->volume, expected[frame], 1e-5) << frame;
    }
}

TEST(CarSounds, EnginePitchFollowsTheRevsFromIdleToRedline) {
    RaceSoundState state;
    CarSoundInput in = idle();
    struct Case {
        float fraction, throttle, pitch;
    };
    // Out-of-range fractions and throttles clamp; not-a-number reads as 0.
    const Case cases[] = {{0.0f, 0.0f, 0.6f}, {0.25f, 0.5f, 0.95f}, {0.5f, 1.0f, 1.3f},  {1.0f, 1.0f, 2.0f},
                          {1.7f, 2.0f, 2.0f}, {-0.3f, -1.0f, 0.6f}, {NAN, NAN, 0.6f}};
    for (const Case& c : cases) {
        in.engineFraction = c.fraction;
        in.throttle = c.throttle;
        const auto engine = forSlot(raceSoundCommands(state, in, 1.0f), kEngineSlot);
        ASSERT_TRUE(engine);
        // The pitch is 0.6 + 1.4 × fraction, with the fraction held to 0 to 1: 0.25 gives 0.95,
        // while 1.7 counts as 1 and gives 2.0.
        EXPECT_NEAR(engine->pitch, c.pitch, 1e-5) << c.fraction;
        // A whole second is enough to reach the throttle's target.
        EXPECT_NEAR(engine->volume, 0.25f + 0.2f * std::clamp(std::isnan(c.throttle) ? 0.0f : c.throttle, 0.0f, 1.0f),
                    1e-5);
    }
}

TEST(CarSounds, GearShiftsSoundOnChangesButNotOnTheFirstFrame) {
    RaceSoundState state;
    CarSoundInput in = idle();
    in.shifting = true;  // the baseline: no sound
    EXPECT_TRUE(onceSounds(raceSoundCommands(state, in, kFrame)).empty());
    in.shifting = false;
    // The end of a shift plays 0x0102 and the start of one plays 0x0202. A frame without a change,
    // like the one after this, plays neither.
    EXPECT_EQ(onceSounds(raceSoundCommands(state, in, kFrame)),
              (std::vector<SoundCommand>{{kPlayOnce, 0, 0x0102, 0.4f, 1.0f}}));
    EXPECT_TRUE(onceSounds(raceSoundCommands(state, in, kFrame)).empty());
    in.shifting = true;
    EXPECT_EQ(onceSounds(raceSoundCommands(state, in, kFrame)),
              (std::vector<SoundCommand>{{kPlayOnce, 0, 0x0202, 0.4f, 1.0f}}));
}

TEST(CarSounds, NitrousStartsItsLoopAndFadesItOutAfterTheBurn) {
    RaceSoundState state;
    CarSoundInput in = idle();
    // An idle frame goes first so that the burn begins as a change on a later frame; the first one
    // only sets the baseline.
    raceSoundCommands(state, in, kFrame);
    in.nitrous = true;
    auto commands = raceSoundCommands(state, in, kFrame);
    EXPECT_EQ(onceSounds(commands), (std::vector<SoundCommand>{{kPlayOnce, 0, 0x0307, 0.5f, 1.0f}}));
    auto loop = forSlot(commands, kNitrousSlot);
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->kind, kPlayLoop);
    EXPECT_EQ(loop->id, 0x0107);
    // At 8 per second the loop needs about three frames to reach its target of 0.4, so ten more
    // are ample.
    for (int frame = 0; frame < 10; ++frame) raceSoundCommands(state, in, kFrame);
    EXPECT_FLOAT_EQ(state.loops[kNitrousSlot].volume, 0.4f);

    in.nitrous = false;
    commands = raceSoundCommands(state, in, kFrame);
    EXPECT_EQ(onceSounds(commands), (std::vector<SoundCommand>{{kPlayOnce, 0, 0x0207, 0.5f, 1.0f}}));
    // 0.4 falls at 6 per second: 0.3 over the first frame, stopped once at 0.01 or below.
    EXPECT_NEAR(forSlot(commands, kNitrousSlot)->volume, 0.3f, 1e-5);
    int frames = 1;
    std::optional<SoundCommand> last;
    // Runs until the slot gets something other than a new volume. The volumes go 0.3, counted
    // above, then 0.2 and 0.1, so frames ends at 3 and the next step reaches 0 and stops the loop.
    while ((last = forSlot(commands = raceSoundCommands(state, in, kFrame), kNitrousSlot)) && last->kind == kSetSlot)
        ++frames;
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (SoundCommand{kStopSlot, kNitrousSlot, 0, 0.0f, 1.0f}));
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(state.loops[kNitrousSlot].active);
    // The stop is sent once; after it the slot gets no more commands.
    EXPECT_FALSE(forSlot(raceSoundCommands(state, in, kFrame), kNitrousSlot));
}

TEST(CarSounds, QuietTargetsNeverStartALoop) {
    RaceSoundState state;
    CarSoundInput in = idle();
    in.speed = 15.1f;  // wind target 0.25 × 0.1 / 55: far below 0.01
    for (int frame = 0; frame < 60; ++frame) EXPECT_FALSE(forSlot(raceSoundCommands(state, in, kFrame), kWindSlot));
    // Between 15 and 70 the wind's target is 0.25 × (speed - 15) / 55, so 70 gives the full 0.25
    // and the first step is already loud enough to start the loop.
    in.speed = 70;
    const auto wind = forSlot(raceSoundCommands(state, in, kFrame), kWindSlot);
    ASSERT_TRUE(wind);
    EXPECT_EQ(wind->kind, kPlayLoop);
    EXPECT_EQ(wind->id, 0x0104);
    EXPECT_FLOAT_EQ(wind->pitch, 1.1f);
}

TEST(CarSounds, SkidsStartAfterASustainedSlideOnSurfacesThatSkid) {
    struct Case {
        const char* what;
        bool contact;
        std::int32_t surface;
        // A negative slip velocity counts as well, as the wheel spin case shows.
        float sideSlip, slipVelocity;
        int slot;  // the loop that must start, -1 for none
    };
    const Case cases[] = {
        {"side slide", true, 0, 7.438016f, 0, kSideSkidSlot},
        {"wheel spin", true, 3, 0, -6.077348f, kSpinSkidSlot},
        {"surface 8", true, 8, 9.0f, 9.0f, -1},
        {"surface 9", true, 9, 9.0f, 9.0f, -1},
        {"in the air", false, 0, 9.0f, 9.0f, -1},
        {"below the threshold", true, 0, 2.0f, 2.0f, -1},
    };
    for (const Case& c : cases) {
        RaceSoundState state;
        CarSoundInput in = idle();
        // The wheel takes slip velocity before side slip, the reverse of their order in Case. Both
        // are floats, so a mix-up would compile.
        in.wheels[2] = {c.contact, c.surface, c.slipVelocity, c.sideSlip};
        int startedAt = -1;
        // 30 frames are half a second, well past the delay, so a case that expects silence has had
        // time to start a loop.
        for (int frame = 0; frame < 30 && startedAt < 0; ++frame) {
            const auto commands = raceSoundCommands(state, in, kFrame);
            for (int slot : {kSideSkidSlot, kSpinSkidSlot})
                if (const auto skid = forSlot(commands, slot)) {
                    EXPECT_EQ(slot, c.slot) << c.what;
                    EXPECT_EQ(skid->kind, kPlayLoop) << c.what;
                    EXPECT_EQ(skid->id, slot == kSideSkidSlot ? 0x0103 : 0x0203) << c.what;
                    EXPECT_FLOAT_EQ(skid->pitch, 1.05f) << c.what;
                    startedAt = frame;
                }
        }
        if (c.slot < 0) {
            EXPECT_EQ(startedAt, -1) << c.what;
        } else {
            // Silent for 0.15 s of sliding, then rising towards 0.35.
            EXPECT_GE(startedAt, 8) << c.what;
            EXPECT_LE(startedAt, 10) << c.what;
        }
    }
}

TEST(CarSounds, ImpactsPickTheirSampleAndVolumeAndPauseAfterwards) {
    struct Case {
        const char* what;
        // Contact on the frame before makes the car less sensitive to walls: an impact of 5 is
        // then ignored, while 7 still sounds.
        bool contactBefore;
        float wall, player;
        int sample;  // 0: no sound
        float volume;
    };
    // The stronger impact decides the sample and the volume, which is 0.25 + 0.025 × impact: 8
    // gives 0.45 and 14 gives 0.6. An impact of 20 would give 0.75 but is held at 0.65, and 1.9 is
    // too weak for any sound.
    const Case cases[] = {
        {"wall of 5 while scraping", true, 5, 0, 0, 0},
        {"wall of 5", false, 5, 0, 1, 0.375f},
        {"wall of 8", false, 8, 0, 2, 0.45f},
        {"wall of 14", false, 14, 0, 3, 0.6f},
        {"wall of 1.9", false, 1.9f, 1.9f, 0, 0},
        {"player of 20", false, 0, 20, 6, 0.65f},
        {"player over the wall", false, 3, 4, 4, 0.35f},
        {"wall over the player", false, 8, 3, 2, 0.45f},
        {"scraping wall of 7, player of 3", true, 7, 3, 2, 0.425f},
    };
    for (const Case& c : cases) {
        RaceSoundState state;
        CarSoundInput in = idle();
        in.wallContact = c.contactBefore;
        // This frame leaves its wall contact in the state, where the impact frame finds it
        // although its own flag is false.
        raceSoundCommands(state, in, kFrame);
        in.wallContact = false;
        in.wallImpact = c.wall;
        in.playerImpact = c.player;
        const auto sounds = onceSounds(raceSoundCommands(state, in, kFrame));
        if (c.sample == 0) {
            EXPECT_TRUE(sounds.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sounds.size(), 1u) << c.what;
        EXPECT_EQ(sounds[0].id, soundId(5, c.sample)) << c.what;
        EXPECT_NEAR(sounds[0].volume, c.volume, 1e-5) << c.what;
        // The next hits within 0.25 s make no sound.
        for (int frame = 0; frame < 14; ++frame)
            EXPECT_TRUE(onceSounds(raceSoundCommands(state, in, kFrame)).empty()) << c.what << frame;
        // The 14 frames above add up to 0.233 s, still inside the pause. Another 0.1 s goes past
        // its end, and the impact, still set in the input, sounds again.
        EXPECT_EQ(onceSounds(raceSoundCommands(state, in, 0.1f)).size(), 1u) << c.what;
    }
}

TEST(CarSounds, ScrapingHoldsItsLoopBrieflyAfterTheContact) {
    RaceSoundState state;
    CarSoundInput in = idle();
    in.speed = 15;
    in.wallContact = true;
    auto scrape = forSlot(raceSoundCommands(state, in, 0.1f), kScrapeSlot);
    ASSERT_TRUE(scrape);
    EXPECT_EQ(scrape->kind, kPlayLoop);
    EXPECT_EQ(scrape->id, 0x0106);
    // A step of 0.1 s allows a rise of 0.8, so the loop reaches its target of 0.2 at once.
    EXPECT_FLOAT_EQ(scrape->volume, 0.2f);
    in.wallContact = false;
    // 0.1 s after the contact the hold still applies; the next step brings the time to 0.2 s and
    // ends it. A fall of 6 per second then takes away up to 0.6 in that step, more than the 0.2
    // left.
    EXPECT_EQ(forSlot(raceSoundCommands(state, in, 0.1f), kScrapeSlot)->volume, 0.2f);  // held 0.15 s
    // Then the target drops to 0; faded out within the frame, the loop stops.
    EXPECT_EQ(forSlot(raceSoundCommands(state, in, 0.1f), kScrapeSlot),
              (SoundCommand{kStopSlot, kScrapeSlot, 0, 0.0f, 1.0f}));
    EXPECT_FALSE(forSlot(raceSoundCommands(state, in, 0.1f), kScrapeSlot));
}

TEST(CarSounds, CountdownAndStartSignalComeFirst) {
    RaceSoundState state;
    CarSoundInput in = idle();
    in.countdown = 3;
    in.startSignal = true;  // both in one frame, in that order
    const auto commands = raceSoundCommands(state, in, kFrame);
    // Stops the test before the lines below would index past the end of a shorter list.
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], (SoundCommand{kPlayOnce, 0, 0x0100, 0.6f, 1.0f}));
    EXPECT_EQ(commands[1], (SoundCommand{kPlayOnce, 0, 0x0500, 0.7f, 1.0f}));
    EXPECT_EQ(commands[2].slot, kEngineSlot);
}

TEST(CarSounds, PauseSilencesTheActiveLoopsAndResumeRestoresThem) {
    RaceSoundState state;
    CarSoundInput in = idle();
    in.throttle = 1;
    in.speed = 70;
    // Half a second brings both loops to their targets, the engine to 0.45 and the wind to 0.25.
    for (int frame = 0; frame < 30; ++frame) raceSoundCommands(state, in, kFrame);
    in.paused = true;
    // The countdown and the impact arrive during the pause to show that they are ignored: the
    // result holds nothing but the two loops' volumes.
    in.countdown = 2;
    in.wallImpact = 30;
    const auto paused = raceSoundCommands(state, in, kFrame);
    EXPECT_EQ(paused, (std::vector<SoundCommand>{{kSetSlot, kEngineSlot, 0x0100, 0.0f, 1.0f},
                                                 {kSetSlot, kWindSlot, 0x0100, 0.0f, 1.0f}}));
    EXPECT_TRUE(state.loops[kEngineSlot].active);
    in = idle();
    in.throttle = 1;
    in.speed = 70;
    const auto resumed = raceSoundCommands(state, in, kFrame);
    // The pause sends volume 0 but leaves the volumes in the state, so the engine is back at 0.45
    // in one frame; a fresh rise would give only 0.133. For the same reason the loops are set and
    // not started again.
    EXPECT_FLOAT_EQ(forSlot(resumed, kEngineSlot)->volume, 0.45f);
    EXPECT_FLOAT_EQ(forSlot(resumed, kWindSlot)->volume, 0.25f);
    EXPECT_EQ(forSlot(resumed, kWindSlot)->kind, kSetSlot);
}

}  // namespace
}  // namespace velk::audio
