/*
 * Checks the way from scripted menu input to a race request. parseScriptedInput turns an entry
 * into an action, a key or text, KeyScript releases the entries on a timer, and raceRequestOf
 * turns the menu's choice into the request for the race mode.
 */
#include "engine/frontend/menu_input.h"
#include "engine/frontend/menu_requests.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velk::frontend {
namespace {

// Just the field that belongs to kind is compared; the others hold filler, such as the
// MenuAction::up in the key and text cases.
struct InputCase {
    std::string entry;
    ScriptedInput::Kind kind;
    int keyCode;
    std::u32string text;
    MenuAction action;
};

// Lets GoogleTest print the entry in a failure instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const InputCase& c) { return out << c.entry; }

class ParsesScriptedInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(ParsesScriptedInput, Entry) {
    const InputCase& c = GetParam();
    const ScriptedInput input = parseScriptedInput(c.entry);
    EXPECT_EQ(input.kind, c.kind);
    EXPECT_EQ(input.entry, c.entry);
    if (c.kind == ScriptedInput::Kind::key) {
        EXPECT_EQ(input.keyCode, c.keyCode);
    }
    if (c.kind == ScriptedInput::Kind::text) {
        EXPECT_EQ(input.text, c.text);
    }
    if (c.kind == ScriptedInput::Kind::action) {
        EXPECT_EQ(input.action, c.action);
    }
}

using K = ScriptedInput::Kind;
// Names are case-sensitive, so "Down" is unknown while "down" is an action. An unknown key name
// still counts as a key, with code 0, and "escape" arrives as the control character U+001B and not
// as an action.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParsesScriptedInput,
    ::testing::Values(InputCase{"down", K::action, 0, U"", MenuAction::down},
                      InputCase{"enter", K::action, 0, U"", MenuAction::accept},
                      InputCase{"delete", K::action, 0, U"", MenuAction::del},
                      InputCase{"quit", K::action, 0, U"", MenuAction::quit},
                      InputCase{"key:Down", K::key, 0x28, U"", MenuAction::up},
                      InputCase{"key:nonsense", K::key, 0, U"", MenuAction::up},
                      InputCase{"type:Ab 1", K::text, 0, U"Ab 1", MenuAction::up},
                      InputCase{"escape", K::text, 0, U"\x1B", MenuAction::up},
                      InputCase{"Down", K::unknown, 0, U"", MenuAction::up},
                      InputCase{"", K::unknown, 0, U"", MenuAction::up}));

// The steps 0.5 + 0.3 reach 0.8 and release the first entry. The clock then starts again: 0.79 is
// too little, and 0.05 more releases the second. An exhausted script returns nothing, however much
// time passes.
TEST(KeyScript, HandsOutOneEntryEveryPointEightSeconds) {
    KeyScript script({"down", "accept"});
    EXPECT_FALSE(script.advance(0.5f));
    EXPECT_EQ(script.advance(0.3f), std::optional<std::string>("down"));
    EXPECT_FALSE(script.advance(0.79f));
    EXPECT_EQ(script.advance(0.05f), std::optional<std::string>("accept"));
    EXPECT_TRUE(script.empty());
    EXPECT_FALSE(script.advance(5));
    KeyScript none({});
    EXPECT_FALSE(none.advance(1));
}

TEST(MenuRequests, RaceRequestCarriesTheChoiceAndItsEvent) {
    app::RaceChoice choice;
    choice.mode = 5;
    choice.track = -1003;
    choice.reverse = true;
    choice.car = "SUPRA";
    choice.levels[10] = 3;
    choice.parts = {{2, 0xABC}};
    test::LogCapture log;
    const app::ModeRequest r = app::raceRequestOf(choice);
    EXPECT_TRUE(log.contains("Menü: Rennen Modus 5, Strecke -1003, rückwärts")) << log.lines().size();
    // The request made above keeps its own values, so r.reverse stays true; the second call serves
    // the log line without the reverse note.
    choice.reverse = false;
    app::raceRequestOf(choice);
    EXPECT_TRUE(log.contains("Menü: Rennen Modus 5, Strecke -1003"));
    EXPECT_EQ(r.mode, "race");
    EXPECT_EQ(r.track, "-1003");
    EXPECT_TRUE(r.reverse);
    EXPECT_TRUE(r.returnToMenu);
    EXPECT_EQ(r.event, "drag");
    EXPECT_EQ(r.car, "SUPRA");
    EXPECT_TRUE(r.hasLevels);
    EXPECT_EQ(r.levels[10], 3);
    EXPECT_EQ(r.carParts, choice.parts);
    // Modes 3 and -4 both give circuit, so a mode without an event of its own still gets a usable
    // name.
    for (const auto& [mode, event] : std::vector<std::pair<int, std::string>>{
             {0, "circuit"}, {1, "sprint"}, {2, "knockout"}, {3, "circuit"}, {5, "drag"}, {6, "drift"}, {-4, "circuit"}})
        EXPECT_EQ(app::raceEventOf(mode), event) << mode;
}

}  // namespace
}  // namespace velk::frontend
