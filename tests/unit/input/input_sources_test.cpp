/*
 * Tests how keys and controller readings turn into action values before any frame logic sees them.
 * KeyboardSource and JoystickSource add to an ActionValues passed to sample(), and
 * addJoystickActions does the controller part for one given state. Sources share that object, and
 * raise() keeps the stronger value, so several can feed the same action. Proportional steering
 * travels separately in analogSteer, and analogValid tells whether the stick supplied it.
 */
#include "engine/input/input_source.h"

#include "input_fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk {
namespace {

using test::buttonsHeld;
using test::hatAt;
using test::KeyWindow;
using test::ScriptedJoystick;
using test::stickAt;

// Indexes into the axes of a JoystickState, and hat angles in hundredths of a degree clockwise
// from up.
constexpr int kAxisX = 0, kAxisY = 1;
constexpr int32_t kHatLeft = 27000, kHatRight = 9000;

// Starts from fresh values, so the result shows what this one reading adds and nothing from
// another source.
ActionValues joystickValues(const JoystickState& state, const BindingTable& bindings = defaultBindings()) {
    ActionValues values;
    addJoystickActions(state, bindings, values);
    return values;
}

TEST(KeyboardSource, RaisesEveryActionWhoseFirstOrSecondKeyIsDown) {
    KeyWindow window;
    KeyboardSource source(window, defaultBindings());
    window.press(38);   // Up: throttle
    window.press(102);  // Num 6: steer right, the second key
    window.press(16);   // Shift: handbrake
    window.press(71);   // G: bound to nothing
    ActionValues values;
    source.sample(values);
    EXPECT_EQ(values.value(Action::throttle), 1.0f);
    EXPECT_EQ(values.value(Action::steerRight), 1.0f);
    EXPECT_EQ(values.value(Action::handbrake), 1.0f);
    // Three bound keys at 1 each must sum to 3. A larger total would mean that G, or one of the
    // three keys, had raised some further action.
    float total = 0;
    for (float v : values.values) total += v;
    EXPECT_EQ(total, 3.0f);
    EXPECT_FALSE(values.analogValid);
}

TEST(KeyboardSource, FollowsTheBindingsItWasBuiltFrom) {
    BindingTable bindings = defaultBindings();
    // Assigning a key already in use takes it away from its former action, so Up no longer reaches
    // throttle.
    assignKey(bindings, Action::nitrous, 0, 38);  // Up now fires nitrous and no longer accelerates
    KeyWindow window;
    KeyboardSource source(window, bindings);
    window.press(38);
    ActionValues values;
    source.sample(values);
    EXPECT_EQ(values.value(Action::nitrous), 1.0f);
    EXPECT_EQ(values.value(Action::throttle), 0.0f);
}

TEST(JoystickActions, StickOnTheSteeringAxesSteersProportionallyWithoutTouchingTheSteeringActions) {
    const ActionValues left = joystickValues(stickAt(kAxisX, -0.5f));
    EXPECT_TRUE(left.analogValid);
    EXPECT_NEAR(left.analogSteer, 0.4f / 0.9f, 1e-6);
    EXPECT_EQ(left.value(Action::steerLeft), 0.0f);
    EXPECT_EQ(left.value(Action::steerRight), 0.0f);

    const ActionValues right = joystickValues(stickAt(kAxisX, 1.0f));
    EXPECT_TRUE(right.analogValid);
    EXPECT_FLOAT_EQ(right.analogSteer, -1.0f);
}

// The edge belongs to the dead zone: exactly 0.1 still counts as centred. With analogValid false,
// keys can steer.
TEST(JoystickActions, StickInsideTheDeadZoneLeavesTheSteeringToOtherSources) {
    for (float x : {0.0f, 0.1f, -0.1f, 0.05f}) {
        const ActionValues values = joystickValues(stickAt(kAxisX, x));
        EXPECT_FALSE(values.analogValid) << x;
        EXPECT_EQ(values.analogSteer, 0.0f) << x;
    }
}

// Pushing the stick forward makes y negative and accelerates; pulling it back brakes. Beyond the
// dead zone the value is rescaled, so 0.55 gives (0.55 - 0.1) / 0.9 = 0.5.
TEST(JoystickActions, AxesOutsideSteeringActLikeKeysWithADeadZone) {
    struct Case {
        float y;
        float throttle;
        float brake;
    };
    for (const Case& c : {Case{-1.0f, 1.0f, 0.0f}, Case{-0.55f, 0.5f, 0.0f}, Case{0.55f, 0.0f, 0.5f},
                          Case{0.1f, 0.0f, 0.0f}, Case{-0.1f, 0.0f, 0.0f}}) {
        const ActionValues values = joystickValues(stickAt(kAxisY, c.y));
        EXPECT_NEAR(values.value(Action::throttle), c.throttle, 1e-6) << c.y;
        EXPECT_NEAR(values.value(Action::brake), c.brake, 1e-6) << c.y;
        EXPECT_FALSE(values.analogValid);
    }
}

TEST(JoystickActions, UnboundHatSteersWithinItsDirectionOnly) {
    struct Case {
        int32_t hat;
        float left;
        float right;
    };
    // A direction covers less than 45 degrees to either side, with the limit excluded. 4600 is 44
    // degrees from right and steers, while 4500 and 22500 are exactly 45 degrees away and do not.
    // 31400 is 44 degrees past left and still counts.
    for (const Case& c : {Case{kHatLeft, 1, 0}, Case{kHatRight, 0, 1}, Case{-1, 0, 0}, Case{0, 0, 0},
                          Case{4500, 0, 0}, Case{4600, 0, 1}, Case{22500, 0, 0}, Case{27000 + 4400, 1, 0}}) {
        const ActionValues values = joystickValues(hatAt(c.hat));
        EXPECT_EQ(values.value(Action::steerLeft), c.left) << c.hat;
        EXPECT_EQ(values.value(Action::steerRight), c.right) << c.hat;
        EXPECT_FALSE(values.analogValid) << c.hat;
    }
}

// An explicit binding takes a hat direction out of the built-in steering, so one push cannot fire
// nitrous and steer at once. This is decided per direction, not for the whole hat.
TEST(JoystickActions, HatDirectionBoundToAnActionNoLongerSteers) {
    BindingTable bindings = defaultBindings();
    assignJoystickInput(bindings, Action::nitrous, JoystickInput{4, 3});  // POV Left
    const ActionValues left = joystickValues(hatAt(kHatLeft), bindings);
    EXPECT_EQ(left.value(Action::nitrous), 1.0f);
    EXPECT_EQ(left.value(Action::steerLeft), 0.0f);
    // The other direction still steers.
    EXPECT_EQ(joystickValues(hatAt(kHatRight), bindings).value(Action::steerRight), 1.0f);
}

// Once steering is bound to digital inputs, it arrives as full-strength steer actions and
// analogValid stays false. Button indexes count from zero, so index 8 is Joy 9, and hat angle 0 is
// up.
TEST(JoystickActions, SteeringBoundToButtonsOrHatActsLikeKeys) {
    BindingTable bindings = defaultBindings();
    assignJoystickInput(bindings, Action::steerLeft, JoystickInput{1, 8});   // Joy 9
    assignJoystickInput(bindings, Action::steerRight, JoystickInput{4, 0});  // POV Up
    const ActionValues button = joystickValues(buttonsHeld(1u << 8), bindings);
    EXPECT_EQ(button.value(Action::steerLeft), 1.0f);
    EXPECT_FALSE(button.analogValid);
    const ActionValues hat = joystickValues(hatAt(0), bindings);
    EXPECT_EQ(hat.value(Action::steerRight), 1.0f);
    EXPECT_FALSE(hat.analogValid);
}

TEST(JoystickActions, ButtonsRaiseTheirActions) {
    // Joy 2 handbrake, Joy 1 nitrous, Joy 7 reset under the defaults.
    const ActionValues values = joystickValues(buttonsHeld((1u << 1) | (1u << 0) | (1u << 6)));
    EXPECT_EQ(values.value(Action::handbrake), 1.0f);
    EXPECT_EQ(values.value(Action::nitrous), 1.0f);
    EXPECT_EQ(values.value(Action::reset), 1.0f);
    EXPECT_EQ(values.value(Action::pause), 0.0f);
    EXPECT_EQ(values.value(Action::camera), 0.0f);
}

// Merging takes the maximum. A brake of 0.5 from the stick leaves the earlier 0.8 alone, while a
// throttle of 0.5 replaces the earlier 0.2.
TEST(JoystickActions, WritesOnlyAboveTheValueAnEarlierSourceLeft) {
    ActionValues values;
    values.values[static_cast<std::size_t>(Action::brake)] = 0.8f;
    values.values[static_cast<std::size_t>(Action::throttle)] = 0.2f;
    JoystickState state = stickAt(kAxisY, 0.55f);  // brake 0.5
    addJoystickActions(state, defaultBindings(), values);
    EXPECT_EQ(values.value(Action::brake), 0.8f);
    state = stickAt(kAxisY, -0.55f);  // throttle 0.5
    addJoystickActions(state, defaultBindings(), values);
    EXPECT_NEAR(values.value(Action::throttle), 0.5f, 1e-6);
}

TEST(JoystickActions, InputsOutsideTheirRangesAndGarbageReadingsAddNothing) {
    // The table starts without the defaults, so only the entries set here are bound. They use a
    // button index past 31, a negative one, axis and hat indexes beyond the last, and an unknown
    // kind.
    BindingTable bindings{};
    bindings[0].joystick = JoystickInput{1, 32};
    bindings[1].joystick = JoystickInput{1, -1};
    bindings[4].joystick = JoystickInput{2, 6};
    bindings[5].joystick = JoystickInput{3, -7};
    bindings[6].joystick = JoystickInput{4, 4};
    bindings[7].joystick = JoystickInput{9, 0};
    bindings[8].joystick = JoystickInput{2, 2};  // Z, fed NaN below
    JoystickState state;
    // All buttons are held and the other axes are at full deflection, so an index that was wrongly
    // accepted would be likely to leave a visible value.
    state.buttons = 0xFFFFFFFFu;
    state.axes = {1, 1, std::numeric_limits<float>::quiet_NaN(), 1, 1, 1};
    state.hat = 0;
    const ActionValues values = joystickValues(state, bindings);
    for (int i : {0, 1, 4, 5, 6, 7, 8}) EXPECT_EQ(values.values[static_cast<std::size_t>(i)], 0.0f) << i;
    // The hat is unbound, so pointing up steers nowhere either.
    EXPECT_EQ(values.value(Action::steerLeft), 0.0f);
    EXPECT_EQ(values.value(Action::steerRight), 0.0f);
}

// A failed poll adds nothing and does not disable the source: the next sample() polls again and
// picks up the handbrake.
TEST(JoystickSource, AddsNothingWithoutAControllerAndTheReadingWithOne) {
    JoystickSource source(std::make_unique<ScriptedJoystick>(std::deque<std::optional<JoystickState>>{
                              std::nullopt, buttonsHeld(1u << 1)}),
                          defaultBindings());
    ActionValues values;
    source.sample(values);
    EXPECT_EQ(values.value(Action::handbrake), 0.0f);
    source.sample(values);
    EXPECT_EQ(values.value(Action::handbrake), 1.0f);
}

TEST(JoystickSource, KeepsItsOwnCopyOfTheBindings) {
    BindingTable bindings = defaultBindings();
    JoystickSource source(std::make_unique<ScriptedJoystick>(std::deque<std::optional<JoystickState>>{
                              buttonsHeld(1u << 1)}),
                          bindings);
    // Clears the handbrake in the caller's table after the source was built. Joy 2 still works, so
    // later edits to that table do not reach an existing source.
    assignJoystickInput(bindings, Action::handbrake, JoystickInput{});
    ActionValues values;
    source.sample(values);
    EXPECT_EQ(values.value(Action::handbrake), 1.0f);
}

// A weaker value never lowers a stronger one, 7.0 is capped at 1, and NaN is dropped so that it
// cannot spread into later comparisons. Actions below or past the table are ignored on writing and
// read as 0.
TEST(ActionValues, RaiseKeepsTheStrongestValueInRangeAndIgnoresActionsOutsideTheTable) {
    ActionValues values;
    values.raise(Action::brake, 0.3f);
    values.raise(Action::brake, 0.2f);
    EXPECT_EQ(values.value(Action::brake), 0.3f);
    values.raise(Action::brake, 7.0f);
    EXPECT_EQ(values.value(Action::brake), 1.0f);
    values.raise(Action::throttle, std::nanf(""));
    EXPECT_EQ(values.value(Action::throttle), 0.0f);
    values.raise(static_cast<Action>(kActionCount), 1.0f);
    values.raise(static_cast<Action>(-1), 1.0f);
    EXPECT_EQ(values.value(static_cast<Action>(kActionCount)), 0.0f);
    EXPECT_EQ(values.value(static_cast<Action>(-1)), 0.0f);
}

}  // namespace
}  // namespace velk
