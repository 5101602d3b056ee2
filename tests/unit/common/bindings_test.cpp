/*
 * Tests the table that gives each action two keys and one controller input, from its text form to
 * the reading of a live controller. In the literals a Binding is first key, second key and
 * controller input, with 0 for an empty key. A controller input is a kind and an index: kind 1 is
 * a button, 2 and 3 are the positive and negative half of an axis, 4 is a hat direction and 0 is
 * none. Indices count from 0, so "Joy 1" is {1, 0}. The assign tests check that an input moves to
 * its new action instead of being shared.
 */
#include "common/bindings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace velk {
namespace {

// Returns a reference into the given table. With a temporary such as defaultBindings() the result
// must be copied within the same expression, as the parse cases do, because the table is gone
// afterwards.
const Binding& bindingOf(const BindingTable& table, Action action) { return table[static_cast<size_t>(action)]; }

// The text has three places in fixed order: first key, second key, controller input. An empty
// place is written as "None", so that a second key without a first one stays in its place.
TEST(Bindings, DefaultTableAsText) {
    const struct {
        Action action;
        const char* text;
    } cases[] = {
        {Action::throttle, "Up, Num 8, Joy Y-"},      {Action::brake, "Down, Num 5, Joy Y+"},
        {Action::steerLeft, "Left, Num 4, Joy X-"},   {Action::steerRight, "Right, Num 6, Joy X+"},
        {Action::handbrake, "Shift, None, Joy 2"},    {Action::nitrous, "Space, N, Joy 1"},
        {Action::shiftUp, "Insert, A, Joy 4"},        {Action::shiftDown, "Delete, Z, Joy 3"},
        {Action::lookBack, "B, Ctrl, Joy 5"},         {Action::camera, "C, Enter, Joy 6"},
        {Action::unused10, "None, None, None"},       {Action::pause, "Escape, P, None"},
        {Action::reset, "R, Home, Joy 7"},
    };
    const BindingTable table = defaultBindings();
    for (const auto& c : cases)
        EXPECT_EQ(bindingText(bindingOf(table, c.action)), c.text) << static_cast<int>(c.action);
}

// Keys fill the two places in the order they appear, while the controller input may stand
// anywhere: "Up, Joy 3, Num 8" gives keys 38 and 104 and button index 2. "None" takes up a key
// place, so "None, P" makes P the second key. Case and surrounding blanks don't matter, and a text
// without any names is accepted as an empty binding.
TEST(Bindings, ParseAcceptedTexts) {
    const struct {
        const char* text;
        Binding expected;
    } cases[] = {
        {"up, num 8, joy y-", bindingOf(defaultBindings(), Action::throttle)},
        {"Joy Y-, Up", {38, 0, {3, 1}}},
        {"Up, Joy 3, Num 8", {38, 104, {1, 2}}},
        {"None, P", {0, 80, {}}},
        {"None, None, None", {}},
        {"", {}},
        {" , ,\t,\r\n", {}},
        {"Escape,P,None", {27, 80, {}}},
        {"pov left", {0, 0, {4, 3}}},
        {"Joy 32, Left Bracket", {219, 0, {1, 31}}},
        {"  Num -  ,  F24 ", {109, 135, {}}},
        {"Joy RZ+", {0, 0, {2, 5}}},
    };
    for (const auto& c : cases) {
        // Starts with all places taken, so a parse that filled in only the inputs it found would
        // leave old values behind and fail the comparison.
        Binding binding{1, 2, {1, 3}};
        EXPECT_TRUE(parseBinding(c.text, binding)) << '"' << c.text << '"';
        EXPECT_EQ(binding, c.expected) << '"' << c.text << '"';
    }
}

TEST(Bindings, ParseRefusedTextsLeaveBindingAlone) {
    const char* const texts[] = {
        "A, B, C",        // a third key
        "Joy 1, Joy 2",   // a second controller input
        "Key 18",         // Alt is not bindable
        "Key 8",          // nor Backspace
        "Key 255",        // only 1..254 are searched
        "Key 65",         // 65 is called "A"
        "Joy 0",  "Joy 33", "POV Centre", "Joy X", "Banana", "Up, Down, Joy X+, Left",
    };
    // In "A, B, C" the first two keys are fine and only the third is too many. The parser
    // therefore must not store anything before the whole text has been accepted.
    const Binding before{13, 80, {4, 2}};
    for (const char* text : texts) {
        Binding binding = before;
        EXPECT_FALSE(parseBinding(text, binding)) << '"' << text << '"';
        EXPECT_EQ(binding, before) << '"' << text << '"';
    }
}

TEST(Bindings, TextOfEveryBindableKeyAndInputParsesBack) {
    for (int code = 1; code <= 254; ++code) {
        if (!isBindableKey(code)) continue;
        // The second key is A, or B when A itself is under test. The two keys always differ, so a
        // mix-up of their places would show.
        const Binding binding{code, code == 'A' ? 'B' : 'A', {1, 0}};
        Binding parsed;
        ASSERT_TRUE(parseBinding(bindingText(binding), parsed)) << bindingText(binding);
        EXPECT_EQ(parsed, binding);
    }
    // Takes the first and last button, the first and last axis in both directions, and all four
    // hat directions.
    const JoystickInput inputs[] = {{1, 0}, {1, 31}, {2, 0}, {3, 0}, {2, 5}, {3, 5}, {4, 0}, {4, 1}, {4, 2}, {4, 3}};
    for (const JoystickInput& input : inputs) {
        // The first place is empty here, so the text needs its "None" for Q to come back as the
        // second key.
        const Binding binding{0, 'Q', input};
        Binding parsed;
        ASSERT_TRUE(parseBinding(bindingText(binding), parsed)) << bindingText(binding);
        EXPECT_EQ(parsed, binding);
    }
}

TEST(Bindings, AssignKeyTakesTheKeyFromOtherActions) {
    BindingTable table = defaultBindings();
    // Pause goes from {27, 80} to {13, 80}: only the chosen place changes. The camera loses 13
    // from its second place and keeps C and its button.
    assignKey(table, Action::pause, 0, 13);  // Enter, the camera's second key
    EXPECT_EQ(bindingOf(table, Action::pause), (Binding{13, 80, {}}));
    EXPECT_EQ(bindingOf(table, Action::camera), (Binding{67, 0, {1, 5}}));

    // Num 8 is replaced by Up in the second place, and the first place is emptied because a key
    // may not sit in both.
    assignKey(table, Action::throttle, 1, 38);  // its own first key moves to the second place
    EXPECT_EQ(bindingOf(table, Action::throttle), (Binding{0, 38, {3, 1}}));

    const BindingTable before = table;
    assignKey(table, Action::reset, 1, 0);  // clearing touches nobody else
    BindingTable expected = before;
    expected[static_cast<size_t>(Action::reset)].secondKey = 0;
    EXPECT_EQ(table, expected);
}

TEST(Bindings, AssignKeyOutsideTheTableChangesNothing) {
    const struct {
        int action;
        int which;
    } cases[] = {{-1, 0}, {kActionCount, 0}, {INT_MAX, 1}, {0, 2}, {0, -1}};
    for (const auto& c : cases) {
        BindingTable table = defaultBindings();
        // Key 38 is the throttle's first key. If a call with a bad place number went on to take
        // the key away from its holder, the table would differ.
        assignKey(table, static_cast<Action>(c.action), c.which, 38);
        EXPECT_EQ(table, defaultBindings()) << c.action << "/" << c.which;
        // In the last two cases only the place number is bad and action 0 is valid. The table
        // still stays equal, because {3, 1} is Joy Y-, which the throttle has by default.
        assignJoystickInput(table, static_cast<Action>(c.action), JoystickInput{3, 1});
        EXPECT_EQ(table, defaultBindings()) << c.action;
    }
}

TEST(Bindings, AssignJoystickInputTakesOnlyTheSameInput) {
    BindingTable table = defaultBindings();
    // Both kind and index must match for an input to be taken away. The throttle's {3, 1} shares
    // only the index with {2, 1}, so it stays.
    assignJoystickInput(table, Action::nitrous, JoystickInput{2, 1});  // Joy Y+, the brake's
    EXPECT_EQ(bindingOf(table, Action::nitrous).joystick, (JoystickInput{2, 1}));
    EXPECT_EQ(bindingOf(table, Action::brake).joystick, JoystickInput{});
    EXPECT_EQ(bindingOf(table, Action::throttle).joystick, (JoystickInput{3, 1}));  // same axis, other way

    // Kind 0 only clears the action's own input.
    const BindingTable before = table;
    assignJoystickInput(table, Action::reset, JoystickInput{});
    BindingTable expected = before;
    expected[static_cast<size_t>(Action::reset)].joystick = JoystickInput{};
    EXPECT_EQ(table, expected);
}

// Unlike key names in a binding text, menu words must match exactly: capitals and leading blanks
// are not accepted. "accept" and "enter" lead to the same action.
TEST(Bindings, MenuWords) {
    const struct {
        const char* word;
        std::optional<MenuAction> action;
    } cases[] = {
        {"up", MenuAction::up},         {"down", MenuAction::down},   {"left", MenuAction::left},
        {"right", MenuAction::right},   {"accept", MenuAction::accept}, {"enter", MenuAction::accept},
        {"back", MenuAction::back},     {"customize", MenuAction::customize}, {"delete", MenuAction::del},
        {"quit", MenuAction::quit},     {"Up", std::nullopt},         {" up", std::nullopt},
        {"", std::nullopt},             {"escape", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(menuActionForWord(c.word), c.action) << '"' << c.word << '"';
}

TEST(Bindings, ControllerInputValues) {
    JoystickState axisState;
    // The expected values follow from a dead zone of 0.1 with the rest stretched to 0..1: 0.55
    // gives (0.55 - 0.1) / 0.9 = 0.5, and full deflection gives 1. An axis pushed the other way
    // reads 0, and so does NaN.
    axisState.axes = {0.1f, 0.55f, 1.0f, -0.55f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    // Sets bits 0 and 31, the lowest and highest button. Index 32 has to be rejected before any
    // shift, since shifting a 32-bit value by 32 is undefined in C++.
    axisState.buttons = 0x80000001u;
    const struct {
        JoystickInput input;
        float value;
    } cases[] = {
        {{2, 0}, 0.0f}, {{2, 1}, 0.5f}, {{2, 2}, 1.0f}, {{3, 1}, 0.0f}, {{3, 3}, 0.5f}, {{3, 4}, 1.0f},
        {{2, 4}, 0.0f}, {{2, 5}, 0.0f}, {{3, 5}, 0.0f}, {{2, 6}, 0.0f}, {{3, -1}, 0.0f},
        {{1, 0}, 1.0f}, {{1, 31}, 1.0f}, {{1, 1}, 0.0f}, {{1, 32}, 0.0f}, {{1, -1}, 0.0f},
        {{0, 0}, 0.0f}, {{7, 0}, 0.0f}, {{4, 0}, 0.0f},  // hat centred
    };
    for (const auto& c : cases)
        EXPECT_NEAR(joystickInputValue(c.input, axisState), c.value, 1e-5f)
            << "kind " << c.input.kind << " index " << c.input.index;
}

// Hat angles are hundredths of a degree, clockwise from up, and negative means centred. Each
// direction reaches less than 45 degrees to either side, so 4400 is still up, 4500 is nothing and
// 4600 is right. Up wraps around zero, which is why 35900 counts as up too.
TEST(Bindings, HatDirectionsLeaveTheDiagonalsOut) {
    const struct {
        int32_t hat;
        bool up, right, down, left;
    } cases[] = {
        {0, true, false, false, false},       {4400, true, false, false, false},
        {4500, false, false, false, false},   {4600, false, true, false, false},
        {9000, false, true, false, false},    {18000, false, false, true, false},
        {27000, false, false, false, true},   {31500, false, false, false, false},
        {35900, true, false, false, false},   {-1, false, false, false, false},
        // Extremes must not overflow: 21474836 degrees is 116 degrees, right.
        {INT_MAX, false, true, false, false},  {INT_MIN, false, false, false, false},
    };
    for (const auto& c : cases) {
        JoystickState state;
        state.hat = c.hat;
        const bool expected[] = {c.up, c.right, c.down, c.left};
        for (int32_t direction = 0; direction < 4; ++direction)
            EXPECT_EQ(joystickInputValue({4, direction}, state), expected[direction] ? 1.0f : 0.0f)
                << "hat " << c.hat << " direction " << direction;
        EXPECT_EQ(joystickInputValue({4, 4}, state), 0.0f);
    }
}

TEST(Bindings, CaptureFindsWhatMovedSinceTheBaseline) {
    JoystickState rest;
    rest.axes[2] = -1.0f;  // a trigger resting at one end
    rest.buttons = 1u;     // a button held since before the capture

    // Applies a change to a copy of rest, so each case differs from the resting state only in what
    // its lambda sets. The held button and the trigger at -1 are therefore present in nearly every
    // state.
    const auto with = [&rest](auto change) {
        JoystickState state = rest;
        change(state);
        return state;
    };
    // Buttons are looked at first, then the hat, then the axes, with the lowest index winning. An
    // axis must both travel far enough from its baseline and end far enough out: 0.3 to 0.65 is a
    // travel of only 0.35, and 0 to 0.6 stops too early, while 0 to -0.7 counts. A hat at 31500 is
    // captured as up, although joystickInputValue reads that diagonal as no direction. A hat that
    // was off centre in the baseline is ignored.
    const struct {
        const char* what;
        JoystickState baseline;
        JoystickState current;
        JoystickInput expected;
    } cases[] = {
        {"nothing new", rest, rest, {}},
        {"lowest new button", rest, with([](JoystickState& s) { s.buttons = 1u | 1u << 3 | 1u << 5; }), {1, 3}},
        {"button before hat and axis", rest,
         with([](JoystickState& s) { s.buttons |= 1u << 31; s.hat = 9000; s.axes[0] = 1.0f; }), {1, 31}},
        {"hat right", rest, with([](JoystickState& s) { s.hat = 9000; }), {4, 1}},
        {"hat near up from the left side", rest, with([](JoystickState& s) { s.hat = 31500; }), {4, 0}},
        {"hat already off centre", with([](JoystickState& s) { s.hat = 0; }),
         with([](JoystickState& s) { s.hat = 18000; }), {}},
        {"hat before axis", rest, with([](JoystickState& s) { s.hat = 27000; s.axes[0] = 1.0f; }), {4, 3}},
        {"axis towards negative", rest, with([](JoystickState& s) { s.axes[4] = -0.7f; }), {3, 4}},
        {"first axis wins", rest, with([](JoystickState& s) { s.axes[1] = 0.9f; s.axes[3] = 0.9f; }), {2, 1}},
        {"trigger pulled", rest, with([](JoystickState& s) { s.axes[2] = 1.0f; }), {2, 2}},
        {"too little travel", with([](JoystickState& s) { s.axes[0] = 0.3f; }),
         with([](JoystickState& s) { s.axes[0] = 0.65f; }), {}},
        {"not far enough out", rest, with([](JoystickState& s) { s.axes[0] = 0.6f; }), {}},
        {"button released", with([](JoystickState& s) { s.buttons = 3u; }), rest, {}},
    };
    for (const auto& c : cases) {
        const JoystickInput got = captureJoystickInput(c.baseline, c.current);
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.kind << "/" << got.index;
    }
}

}  // namespace
}  // namespace velk
