/*
 * Drives InputActions frame by frame through simulated keys and scripted controller readings, and
 * checks what the game would read back. A test changes the key state, calls update() once per
 * frame, then queries values, edges, hold counts or driveControls(). Edges come from comparing the
 * current update with the one before, so a release that no update sees does not count as a
 * release. The last tests cover makeDriverInput, which decides whether a controller source joins
 * the keyboard.
 */
#include "engine/input/input_actions.h"

#include "input_fakes.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

using test::buttonsHeld;
using test::KeyWindow;
using test::ScriptedJoystick;
using test::stickAt;

// Windows virtual key codes. Under the default bindings Up accelerates, Left and Right steer,
// Insert shifts up, Delete shifts down, Space fires nitrous and B looks back.
constexpr int kUp = 38, kLeft = 37, kRight = 39, kInsert = 45, kDelete = 46, kSpace = 32, kB = 66;

// Bundles a window and the actions reading from it. The window is declared first, so it is built
// before the keyboard source that uses it and destroyed after it. Without readings no joystick
// source is added; otherwise each update consumes one reading until the last, which then repeats.
struct Driver {
    KeyWindow window;
    InputActions actions;
    explicit Driver(std::deque<std::optional<JoystickState>> readings = {}) {
        actions.addSource(std::make_unique<KeyboardSource>(window, defaultBindings()));
        if (!readings.empty())
            actions.addSource(std::make_unique<JoystickSource>(
                std::make_unique<ScriptedJoystick>(std::move(readings)), defaultBindings()));
    }
};

TEST(InputActions, PressedOnTheFirstFrameHeldWhileDownReleasedOnTheFirstFrameUp) {
    Driver d;
    d.window.press(kB);
    struct Frame {
        bool down;
        bool pressed;
        bool held;
        bool released;
        int heldFrames;
    };
    // Each row sets the key before one update. The hold count starts at 1 on the press frame and
    // drops to 0 on the release frame, and the last row shows a new press counting from 1 again.
    const Frame frames[] = {{true, true, true, false, 1},   {true, false, true, false, 2},
                            {true, false, true, false, 3},  {false, false, false, true, 0},
                            {false, false, false, false, 0}, {true, true, true, false, 1}};
    int n = 0;
    for (const Frame& f : frames) {
        f.down ? d.window.press(kB) : d.window.release(kB);
        d.actions.update();
        EXPECT_EQ(d.actions.pressed(Action::lookBack), f.pressed) << n;
        EXPECT_EQ(d.actions.held(Action::lookBack), f.held) << n;
        EXPECT_EQ(d.actions.released(Action::lookBack), f.released) << n;
        EXPECT_EQ(d.actions.heldFrames(Action::lookBack), f.heldFrames) << n;
        ++n;
    }
}

TEST(InputActions, EdgesUseHalfPressAsTheThreshold) {
    // Throttle on the stick: just below half is not held, just above is.
    Driver d({stickAt(1, -0.54f), stickAt(1, -0.56f), stickAt(1, -0.56f), stickAt(1, -0.2f)});
    // The 0.1 dead zone is cut off and the rest rescaled: 0.54 gives 0.44 / 0.9 = 0.489, under
    // half, while 0.56 gives 0.46 / 0.9 = 0.511, over half.
    d.actions.update();
    EXPECT_NEAR(d.actions.value(Action::throttle), 0.44f / 0.9f, 1e-6);
    EXPECT_FALSE(d.actions.held(Action::throttle));
    d.actions.update();
    EXPECT_TRUE(d.actions.pressed(Action::throttle));
    d.actions.update();
    EXPECT_TRUE(d.actions.held(Action::throttle));
    EXPECT_FALSE(d.actions.pressed(Action::throttle));
    EXPECT_NEAR(d.actions.previousValue(Action::throttle), 0.46f / 0.9f, 1e-6);
    d.actions.update();
    EXPECT_TRUE(d.actions.released(Action::throttle));
}

TEST(InputActions, HoldingShiftUpShiftsOnceAndNitrousFiresOncePerPress) {
    Driver d;
    d.window.press(kInsert);
    d.window.press(kSpace);
    std::vector<int> shifts;
    std::vector<bool> nitrous;
    for (int frame = 0; frame < 4; ++frame) {
        // Space is up for frame 2 only, so frame 3 is a fresh press and fires again. Insert stays
        // down throughout, hence a single shift on frame 0.
        if (frame == 2) d.window.release(kSpace);
        if (frame == 3) d.window.press(kSpace);
        d.actions.update();
        const DriveControls controls = d.actions.driveControls();
        shifts.push_back(controls.shift);
        nitrous.push_back(controls.nitrous);
    }
    EXPECT_EQ(shifts, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(nitrous, (std::vector<bool>{true, false, false, true}));
}

TEST(InputActions, ShiftUpWinsOverShiftDownPressedInTheSameFrame) {
    Driver d;
    d.window.press(kDelete);
    d.actions.update();
    EXPECT_EQ(d.actions.driveControls().shift, -1);
    // The update after the release lets the actions see Delete up. Without it the next press would
    // be a continued hold, and the final check could pass without both shifts competing.
    d.window.release(kDelete);
    d.actions.update();
    d.window.press(kDelete);
    d.window.press(kInsert);
    d.actions.update();
    EXPECT_EQ(d.actions.driveControls().shift, 1);
}

// Positive steer is left and negative is right. A centred stick leaves steering to the Right key,
// giving -1. In the second frame the stick at -0.5 gives (0.5 - 0.1) / 0.9 = 0.444 to the left,
// whatever the two steering keys say.
TEST(InputActions, KeysSteerUnlessTheStickIsOutOfItsDeadZone) {
    Driver d({stickAt(0, 0.0f), stickAt(0, -0.5f)});
    d.window.press(kRight);
    d.window.press(kUp);
    d.actions.update();
    DriveControls controls = d.actions.driveControls();
    EXPECT_EQ(controls.steer, -1.0f);
    EXPECT_EQ(controls.throttle, 1.0f);
    d.window.press(kLeft);
    d.actions.update();
    // The stick takes over the steering entirely; the keys still accelerate.
    controls = d.actions.driveControls();
    EXPECT_NEAR(controls.steer, 0.4f / 0.9f, 1e-6);
    EXPECT_EQ(controls.throttle, 1.0f);
}

TEST(InputActions, DriveControlsCarryTheValuesAndTheGearboxFlag) {
    Driver d({stickAt(1, 0.55f)});
    d.window.press(16);  // Shift: handbrake
    d.actions.setAutomaticGearbox(false);
    d.actions.update();
    const DriveControls controls = d.actions.driveControls();
    EXPECT_NEAR(controls.brake, 0.5f, 1e-6);
    EXPECT_EQ(controls.handbrake, 1.0f);
    EXPECT_EQ(controls.throttle, 0.0f);
    EXPECT_EQ(controls.steer, 0.0f);
    EXPECT_FALSE(controls.automatic);
    EXPECT_FALSE(controls.nitrous);
    // No update follows, so the gearbox flag must reach driveControls() directly instead of
    // waiting for the next frame.
    d.actions.setAutomaticGearbox(true);
    EXPECT_TRUE(d.actions.driveControls().automatic);
}

// Values are rebuilt on each update rather than carried over. When the second poll fails, the
// handbrake falls from 1 to 0 and that drop counts as a release.
TEST(InputActions, EveryFrameStartsFromNothing) {
    Driver d({buttonsHeld(1u << 1), std::nullopt});
    d.actions.update();
    EXPECT_EQ(d.actions.value(Action::handbrake), 1.0f);
    d.actions.update();  // the controller stopped answering
    EXPECT_EQ(d.actions.value(Action::handbrake), 0.0f);
    EXPECT_TRUE(d.actions.released(Action::handbrake));
}

TEST(InputActions, RepeatsAfterADelayAtAnInterval) {
    Driver d;
    d.window.press(kB);
    std::vector<int> repeats;
    for (int frame = 0; frame < 9; ++frame) {
        d.actions.update();
        if (d.actions.repeated(Action::lookBack, 3, 2)) repeats.push_back(frame);
    }
    // With delay 3 and interval 2 the press frame fires at once, then the first repeat comes 3
    // frames later and the others every 2 frames: 0, 3, 5, 7.
    EXPECT_EQ(repeats, (std::vector<int>{0, 3, 5, 7}));
    d.window.release(kB);
    d.actions.update();
    EXPECT_FALSE(d.actions.repeated(Action::lookBack, 3, 2));
    d.window.press(kB);
    d.actions.update();
    // Delay and interval 0 mean no repeating: true on the press frame, false on the next although
    // B is still down.
    EXPECT_TRUE(d.actions.repeated(Action::lookBack, 0, 0));
    d.actions.update();
    EXPECT_FALSE(d.actions.repeated(Action::lookBack, 0, 0));
}

TEST(InputActions, ActionsOutsideTheTableAreNeverPressed) {
    Driver d;
    // With codes 1 to 254 all down, an out-of-table action that read some neighbouring value would
    // likely show up as pressed.
    for (int key = 1; key < 255; ++key) d.window.press(key);
    d.actions.update();
    for (Action action : {static_cast<Action>(-1), static_cast<Action>(kActionCount), static_cast<Action>(1000)}) {
        EXPECT_EQ(d.actions.value(action), 0.0f);
        EXPECT_FALSE(d.actions.held(action));
        EXPECT_FALSE(d.actions.pressed(action));
        EXPECT_EQ(d.actions.heldFrames(action), 0);
        EXPECT_FALSE(d.actions.repeated(action, 0, 1));
    }
    EXPECT_TRUE(d.actions.pressed(Action::reset));
    EXPECT_TRUE(d.actions.pressed(Action::pause));
}

TEST(DriverInput, KeyboardThenControllerWhenOneOpens) {
    KeyWindow window;
    int opened = 0;
    auto actions = makeDriverInput(window, defaultBindings(), [&]() -> std::unique_ptr<JoystickReader> {
        ++opened;
        return std::make_unique<ScriptedJoystick>(std::deque<std::optional<JoystickState>>{buttonsHeld(1u << 1)});
    }, false);
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(actions->sourceCount(), 2u);
    window.press(kUp);
    actions->update();
    EXPECT_EQ(actions->value(Action::throttle), 1.0f);
    EXPECT_EQ(actions->value(Action::handbrake), 1.0f);

    // An opener that returns null and an empty opener both leave the keyboard as the only source.
    auto keyboardOnly = makeDriverInput(window, defaultBindings(), [] { return std::unique_ptr<JoystickReader>(); },
                                        false);
    EXPECT_EQ(keyboardOnly->sourceCount(), 1u);
    EXPECT_EQ(makeDriverInput(window, defaultBindings(), JoystickOpener(), false)->sourceCount(), 1u);
}

TEST(DriverInput, BackgroundRunNeverOpensTheController) {
    // The capture has to exist before makeDriverInput runs, because the message is logged during
    // that call.
    test::LogCapture log;
    KeyWindow window;
    int opened = 0;
    auto actions = makeDriverInput(window, defaultBindings(), [&]() -> std::unique_ptr<JoystickReader> {
        ++opened;
        // All buttons are held, so the handbrake would read 1 if this controller were ever opened
        // and sampled.
        return std::make_unique<ScriptedJoystick>(std::deque<std::optional<JoystickState>>{buttonsHeld(~0u)});
    }, true);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(actions->sourceCount(), 1u);
    EXPECT_TRUE(log.contains("Eingabe: Hintergrundlauf, Controller wird nicht gelesen"));
    window.press(kUp);
    actions->update();
    EXPECT_EQ(actions->value(Action::throttle), 1.0f);
    EXPECT_EQ(actions->value(Action::handbrake), 0.0f);
}

}  // namespace
}  // namespace velk
