/*
 * Tests the table of engine switches that the launcher offers, the check of typed values against
 * it, and the lists of tracks and cars read from a game folder. The value tests go through the
 * helper check, which looks the switch up and returns nullopt for an accepted value or the message
 * for a refused one. The folder tests write small files with matching and nearly matching names
 * and expect just the former in the lists.
 */
#include "common/launcher_switches.h"

#include "support/temp_folder.h"
#include "tools/gamegen/game_folder.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

// An unknown name would also return nullopt and look like an accepted value, which is why the
// lookup is itself an expectation that fails the test.
std::optional<std::string> check(std::string_view name, std::string_view value) {
    const DevSwitch* entry = findDevSwitch(name);
    EXPECT_NE(entry, nullptr) << name;
    return entry ? checkSwitchValue(*entry, value) : std::nullopt;
}

TEST(DevSwitches, TableOrderAndControls) {
    std::vector<std::string> names;
    for (const DevSwitch& entry : devSwitchTable()) names.emplace_back(entry.name);
    // Moving an entry changes more than this test: the engine's command line and the launcher's
    // ini file list the switches in table order.
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names.front(), "mode");
    EXPECT_EQ(names[10], "traffic");
    EXPECT_EQ(names.back(), "movie");
    EXPECT_EQ(findDevSwitch("traffic")->control, 1194);
    EXPECT_EQ(findDevSwitch("nonsense"), nullptr);
    // A choice may have a display text that differs from the value passed on; one without such a
    // text is shown as its value.
    EXPECT_EQ(choiceDisplayText("mode", "track"), "City viewer");
    EXPECT_EQ(choiceDisplayText("opponents", "2"), "2");
    EXPECT_EQ(choiceValues(*findDevSwitch("event")).size(), 5u);
}

TEST(DevSwitches, AcceptedValues) {
    // The limits themselves are valid, as 0.1 and 20 for speed show, and so are leading zeros and
    // empty items between commas in keys. A blank value is accepted for a number too, since it
    // means that the switch is not set.
    const std::pair<const char*, const char*> accepted[] = {
        {"speed", "0,5"},      {"speed", " 20 "},         {"speed", "0.1"},    {"speed", "1e1"},
        {"laps", "99"},        {"event-id", "0"},          {"track", "0007"},   {"quit", "86400"},
        {"fixed-dt", "0.001"}, {"shot-at", "0"},           {"mode", "car"},     {"opponents", "0"},
        {"reverse", "1"},      {"car", "RX7 wide body"},   {"cam", "1,2.5,-3, 4e1 ,0"},
        {"keys", "accept,key:Num 8,type:abc"},             {"keys", "up,,escape,pause,enter"},
        {"laps", ""},          {"speed", "  "},
    };
    for (auto [name, value] : accepted) EXPECT_EQ(check(name, value), std::nullopt) << name << " " << value;
}

TEST(DevSwitches, RefusedValuesWithTheirMessages) {
    struct Case {
        const char* name;
        const char* value;
        const char* message;
    };
    // Several rows have a number in range but in a form that is refused, such as 0x1 or +5. A nan
    // compares false with both limits and so needs a test of its own, and the twenty nines do not
    // fit in 64 bits. The value 0,05 is understood as 0.05 and refused for being below 0.1.
    const Case cases[] = {
        {"speed", "25", "-speed: \"25\" is not valid, expected a number from 0.1 to 20."},
        {"speed", "nan", "-speed: \"nan\" is not valid, expected a number from 0.1 to 20."},
        {"speed", "inf", "-speed: \"inf\" is not valid, expected a number from 0.1 to 20."},
        {"speed", "0x1", "-speed: \"0x1\" is not valid, expected a number from 0.1 to 20."},
        {"speed", "1.5x", "-speed: \"1.5x\" is not valid, expected a number from 0.1 to 20."},
        {"speed", "1 5", "-speed: \"1 5\" is not valid, expected a number from 0.1 to 20."},
        {"speed", "0,05", "-speed: \"0,05\" is not valid, expected a number from 0.1 to 20."},
        {"fixed-dt", "1e-5", "-fixed-dt: \"1e-5\" is not valid, expected a number from 0.001 to 0.1."},
        {"laps", "1.5", "-laps: \"1.5\" is not valid, expected a whole number from 1 to 99."},
        {"laps", "+5", "-laps: \"+5\" is not valid, expected a whole number from 1 to 99."},
        {"autocareer", "0", "-autocareer: \"0\" is not valid, expected a whole number from 1 to 9999."},
        {"track", "99999999999999999999", "-track: \"99999999999999999999\" is not valid, expected a whole number from 1 to 9999."},
        {"mode", "movie", "-mode: \"movie\" is not valid, expected one of menu|race|track|car."},
        {"reverse", "0", "-reverse: \"0\" is not valid, expected a single line of text."},
        {"cam", "1,2,3,4", "-cam: \"1,2,3,4\" is not valid, expected x,y,z,yaw,pitch (five numbers with a decimal point)."},
        {"cam", "1,2,3,4,nan", "-cam: \"1,2,3,4,nan\" is not valid, expected x,y,z,yaw,pitch (five numbers with a decimal point)."},
        {"keys", "type:", "-keys: \"type:\" is not valid, expected up, down, left, right, accept, back, customize, "
                          "delete, quit, escape, pause, type:<text> or key:<name>, separated by commas."},
        {"keys", "jump", nullptr},
        {"keys", "key:Nokey", nullptr},
        {"keys", "Accept", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        std::optional<std::string> message = check(c.name, c.value);
        // This has to be an ASSERT, because the message is dereferenced right after it.
        ASSERT_TRUE(message.has_value());
        // A null message in the table means that the refusal counts and its wording is left open.
        if (c.message) {
            EXPECT_EQ(*message, c.message);
        }
    }
    // A text switch takes one line only.
    EXPECT_TRUE(check("movie", "a\nb").has_value());
}

TEST(DevSwitches, WindowSizeUsesTheWholeNumberCheck) {
    EXPECT_TRUE(isWholeNumberIn("320", 320, 16384));
    EXPECT_FALSE(isWholeNumberIn("319", 320, 16384));
    // Unlike checkSwitchValue, this check refuses empty text, so a caller that allows a blank has
    // to test for it first.
    EXPECT_FALSE(isWholeNumberIn("", 320, 16384));
    EXPECT_FALSE(isWholeNumberIn("800.0", 320, 16384));
    EXPECT_FALSE(isWholeNumberIn("16385", 240, 16384));
}

TEST(DevSwitches, TrackNumbersAndCarNamesOfAGameFolder) {
    test::TempFolder folder;
    const std::filesystem::path root = folder.path();
    // Of the track files just two count: the case of the name does not matter, but the prefix, the
    // extension and the length of the number do. Cars need a folder with GEOMETRY.BIN in it, and
    // WHEELS and Plates are left out although they have one.
    for (const char* file : {"Tracks\\TRACKB1001.lzc", "Tracks\\trackb2002.LZC", "Tracks\\TRACKB10.lzc",
                             "Tracks\\TRACKB1003.BUN", "Tracks\\STREAMB1001.lzc", "Cars\\RX7\\GEOMETRY.BIN",
                             "Cars\\A_CAR\\GEOMETRY.BIN", "Cars\\WHEELS\\GEOMETRY.BIN", "Cars\\Plates\\GEOMETRY.BIN",
                             "Cars\\NOMODEL\\TEXTURES.BIN", "Cars\\GEOMETRY.BIN"})
        gamegen::writeGameFile(root, file, "x");
    EXPECT_EQ(listTrackNumbers(folder.path()), (std::vector<std::string>{"1001", "2002"}));
    // RX7 was written first, so the list is sorted and does not follow the order of creation.
    EXPECT_EQ(listCarNames(folder.path()), (std::vector<std::string>{"A_CAR", "RX7"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(listTrackNumbers(folder.file("gone")).empty());
    EXPECT_TRUE(listCarNames(folder.file("gone")).empty());
}

}  // namespace
}  // namespace velk
