/*
 * Tests the table of game options, which links a key in the ini file to allowed words or to an
 * action's binding, and the functions that move values between text and GameOptions. Most tests
 * work in memory, going through setOptionFromText and optionValueText and comparing whole
 * GameOptions objects, so that a change to a neighbouring field shows. The GameOptionsFile tests
 * run writeGameOptions on a real file in a folder of their own. They depend on the background
 * variable being cleared first, because a background run does not write.
 */
#include "common/game_options.h"

#include "common/background_run.h"
#include "common/log.h"
#include "common/platform.h"
#include "common/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velk {
namespace {

namespace fs = std::filesystem;

// A key with either its expected text or, in the refusal test, a text that must not be accepted.
struct KeyAndText {
    const char* key;
    const char* text;
};

TEST(GameOptions, TableOrderAndDefaultTexts) {
    const KeyAndText expected[] = {
        {"volume_master", "9"},
        {"volume_speech", "9"},
        {"volume_music", "9"},
        {"volume_sfx", "9"},
        {"volume_car", "9"},
        {"volume_tire", "9"},
        {"transmission", "auto"},
        {"speed_units", "kmh"},
        {"track_map", "3d"},
        {"drive_camera", "far"},
        {"jump_camera", "128"},
        {"hud_gauges", "on"},
        {"hud_position", "on"},
        {"hud_leader_board", "on"},
        {"hud_lap_info", "on"},
        {"bind_steer_left", "Left, Num 4, Joy X-"},
        {"bind_steer_right", "Right, Num 6, Joy X+"},
        {"bind_throttle", "Up, Num 8, Joy Y-"},
        {"bind_brake", "Down, Num 5, Joy Y+"},
        {"bind_handbrake", "Shift, None, Joy 2"},
        {"bind_nitrous", "Space, N, Joy 1"},
        {"bind_shift_up", "Insert, A, Joy 4"},
        {"bind_shift_down", "Delete, Z, Joy 3"},
        {"bind_look_back", "B, Ctrl, Joy 5"},
        {"bind_camera", "C, Enter, Joy 6"},
        {"bind_reset", "R, Home, Joy 7"},
        {"bind_pause", "Escape, P, None"},
    };
    const auto table = optionTable();
    // Has to stop the test on a mismatch, because the loop below uses the table's size to index
    // the expected list.
    ASSERT_EQ(table.size(), std::size(expected));
    const GameOptions defaults;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].key, expected[i].key) << "entry " << i;
        EXPECT_EQ(optionValueText(defaults, expected[i].key), expected[i].text) << expected[i].key;
        // Compares addresses, not contents: findOption must point into the same storage that
        // optionTable hands out, so neither may work on a copy.
        EXPECT_EQ(findOption(expected[i].key), &table[i]) << expected[i].key;
        EXPECT_FALSE(table[i].label.empty()) << expected[i].key;
    }
    EXPECT_EQ(findOption("bind_steer_left")->label, "Steering (left)");
    EXPECT_EQ(findOption("bind_brake")->label, "Brake/Reverse");
    EXPECT_EQ(findOption("volume_speech")->label, "Speech and movie volume");
}

TEST(GameOptions, EveryActionButTheUnnamedOneHasExactlyOneOption) {
    // A multiset keeps duplicates, so an action offered by two options is counted twice and fails
    // the check for exactly one.
    std::multiset<int> actions;
    for (const OptionEntry& entry : optionTable()) {
        // An entry without a word list is a binding and names its action. An entry with a word
        // list must have -1 there.
        if (entry.values.empty())
            actions.insert(entry.action);
        else
            EXPECT_EQ(entry.action, -1) << entry.key;
    }
    for (int action = 0; action < kActionCount; ++action)
        EXPECT_EQ(actions.count(action), action == static_cast<int>(Action::unused10) ? 0u : 1u) << action;
    // The loop above looks only at valid action numbers. The total also catches an entry whose
    // action lies outside that range.
    EXPECT_EQ(actions.size(), static_cast<size_t>(kActionCount - 1));
}

TEST(GameOptions, UnknownKeysAreNotOptions) {
    // Keys are matched exactly, including case and trailing blanks. "window" and "width" do occur
    // in the same ini file, but they are settings outside this table.
    const char* const keys[] = {"", "Volume_master", "volume_master ", "bind_unused", "window", "width"};
    for (const char* key : keys) {
        EXPECT_EQ(findOption(key), nullptr) << '"' << key << '"';
        EXPECT_EQ(optionValueText(GameOptions{}, key), "") << '"' << key << '"';
        GameOptions options;
        EXPECT_FALSE(setOptionFromText(options, key, "0")) << '"' << key << '"';
        EXPECT_EQ(options, GameOptions{});
    }
}

TEST(GameOptions, EveryAllowedWordIsTakenAndWrittenBack) {
    for (const OptionEntry& entry : optionTable()) {
        // The allowed words are separated by '|'. For "a|b" the bar is at 1, so "a" is tested and
        // "b" remains; then no bar is found, substr takes the whole rest and the view becomes
        // empty, which ends the loop. Binding entries have an empty list and are passed over.
        std::string_view values = entry.values;
        while (!values.empty()) {
            const size_t bar = values.find('|');
            const std::string word(values.substr(0, bar));
            GameOptions options;
            EXPECT_TRUE(setOptionFromText(options, entry.key, word)) << entry.key << " = " << word;
            EXPECT_EQ(optionValueText(options, entry.key), word) << entry.key;
            values = bar == std::string_view::npos ? std::string_view() : values.substr(bar + 1);
        }
    }
}

TEST(GameOptions, TextsSetTheirFields) {
    const struct {
        const char* key;
        const char* text;
        // Turns the field into an int, so flags and numbers can share one column of expected
        // values.
        std::function<int(const GameOptions&)> field;
        int expected;
    } cases[] = {
        {"volume_master", "0", [](const GameOptions& o) { return o.volumes[0]; }, 0},
        {"volume_tire", "10", [](const GameOptions& o) { return o.volumes[5]; }, 10},
        {"transmission", "manual", [](const GameOptions& o) { return int{o.manualGearbox}; }, 1},
        {"speed_units", "mph", [](const GameOptions& o) { return int{o.mph}; }, 1},
        {"track_map", "2d", [](const GameOptions& o) { return o.trackMap; }, 3},
        {"track_map", "off", [](const GameOptions& o) { return o.trackMap; }, 6},
        {"drive_camera", "close", [](const GameOptions& o) { return o.driveCamera; }, 1},
        {"drive_camera", "bumper", [](const GameOptions& o) { return o.driveCamera; }, 2},
        {"jump_camera", "255", [](const GameOptions& o) { return o.jumpCamera; }, 255},
        {"hud_leader_board", "off", [](const GameOptions& o) { return int{o.hudLeaderBoard}; }, 0},
    };
    // The stored number need not be the word's position in the list: "2d" is kept as 3 and "off"
    // as 6. Each case starts from fresh defaults, so none depends on the one before.
    for (const auto& c : cases) {
        GameOptions options;
        ASSERT_TRUE(setOptionFromText(options, c.key, c.text)) << c.key << " = " << c.text;
        EXPECT_EQ(c.field(options), c.expected) << c.key << " = " << c.text;
    }
}

// "0|1", "64|128" and "on|off" would be found by a plain search in the word list, so a text has to
// equal one whole word. "09" is refused as well, although it would read as the number 9.
TEST(GameOptions, RefusedTextsKeepTheValue) {
    const KeyAndText cases[] = {
        {"volume_master", "11"}, {"volume_master", "09"},   {"volume_master", "0|1"}, {"volume_master", "-1"},
        {"volume_master", ""},   {"volume_master", " 5"},   {"transmission", "Manual"}, {"speed_units", "MPH"},
        {"track_map", "3D"},     {"drive_camera", "near"},  {"jump_camera", "100"},    {"jump_camera", "64|128"},
        {"hud_gauges", "yes"},   {"hud_gauges", "on|off"},  {"bind_pause", "A, B, C"},
        {"bind_throttle", "Joy 1, Joy 2"},
    };
    // Several fields differ from their defaults, so a refusal that fell back to the default would
    // be noticed, not only one that stored the bad text.
    GameOptions changed;
    changed.volumes[0] = 4;
    changed.jumpCamera = 64;
    changed.hudGauges = false;
    changed.trackMap = 6;
    changed.bindings[static_cast<size_t>(Action::pause)] = Binding{13, 0, {}};
    for (const auto& c : cases) {
        GameOptions options = changed;
        EXPECT_FALSE(setOptionFromText(options, c.key, c.text)) << c.key << " = " << c.text;
        EXPECT_EQ(options, changed) << c.key << " = " << c.text;
    }
}

TEST(GameOptions, BindingOptionsParseIntoTheirAction) {
    GameOptions options;
    // Reset has Home as its second key by default. The new text names only one key, so that place
    // must be emptied, and writing it back gives "None" there.
    ASSERT_TRUE(setOptionFromText(options, "bind_reset", "F5, POV Down"));
    EXPECT_EQ(options.bindings[static_cast<size_t>(Action::reset)], (Binding{116, 0, {4, 2}}));
    EXPECT_EQ(optionValueText(options, "bind_reset"), "F5, None, POV Down");
    GameOptions expected;
    expected.bindings[static_cast<size_t>(Action::reset)] = Binding{116, 0, {4, 2}};
    EXPECT_EQ(options, expected);
}

// A number that no word stands for is written as the first word of the list. The valid numbers of
// track_map have gaps: 2 is not one of them although 3 and 6 are. The last case holds two valid
// numbers and shows that these are still written as their own words.
TEST(GameOptions, OutOfRangeFieldsGetTheFirstWord) {
    const struct {
        int32_t trackMap;
        int32_t driveCamera;
        const char* mapText;
        const char* cameraText;
    } cases[] = {{0, -1, "3d", "far"}, {2, 3, "3d", "far"}, {7, 100, "3d", "far"}, {6, 2, "off", "bumper"}};
    for (const auto& c : cases) {
        GameOptions options;
        options.trackMap = c.trackMap;
        options.driveCamera = c.driveCamera;
        EXPECT_EQ(optionValueText(options, "track_map"), c.mapText) << c.trackMap;
        EXPECT_EQ(optionValueText(options, "drive_camera"), c.cameraText) << c.driveCamera;
    }
}

// Gives each test an empty folder named after it, so that tests don't see each other's files. It
// also takes over two things that belong to the whole process, the background variable and the log
// observer, and TearDown gives both up again.
class GameOptionsFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) /
                  ("velk_options_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An aborted run may have left its folder behind, and BackgroundRunWritesNothing relies on
        // the ini file not being there at the start.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "velk.ini").string();
        // Must be read before the next line overwrites it. The variable is cleared because a
        // background run would make writeGameOptions return true without writing.
        savedBackground_ = platform::environmentVariable(kBackgroundVariable);
        platform::setEnvironmentVariable(kBackgroundVariable, "");
    }
    void TearDown() override {
        // A variable that was not set before ends up as an empty string here.
        platform::setEnvironmentVariable(kBackgroundVariable, savedBackground_ ? savedBackground_->c_str() : "");
        // The observer holds a pointer to a vector local to the test body, which no longer exists
        // by now. Without this reset, a later log line would be written through a dangling
        // pointer.
        setLogObserver(nullptr, nullptr);
        fs::remove_all(folder_);
    }

    // Static, because the observer is a plain function with a user pointer. That pointer must be a
    // vector of strings, as the cast does not check it.
    static void collect(const std::string& line, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(line);
    }

    fs::path folder_;
    std::string path_;
    std::optional<std::string> savedBackground_;
};

// The file mixes options with foreign lines. volume_master and bind_pause must be replaced, while
// the window settings and the custom line with its trailing remark must survive.
TEST_F(GameOptionsFile, SaveReplacesOnlyTheOptions) {
    ASSERT_TRUE(platform::replaceFileAtomically(
        path_, "window = exclusive\nwidth = 1024\ncustom = 1 ; mine\nvolume_master = 2\nbind_pause = Enter\n"));
    GameOptions options;
    options.volumes[0] = 5;
    // The file has no transmission line, so this value can only come back if missing options are
    // added as well.
    options.manualGearbox = true;
    ASSERT_TRUE(writeGameOptions(path_, options));

    Settings read;
    ASSERT_TRUE(readSettings(path_, read));
    EXPECT_EQ(read.windowMode, 2);
    EXPECT_EQ(read.width, 1024);
    EXPECT_EQ(read.options, options);
    const std::string text = platform::readTextFile(path_).value_or("");
    // The line feeds on both sides make the search match a complete line, so a change to the
    // remark or a leftover in front of it would fail.
    EXPECT_NE(text.find("\ncustom = 1 ; mine\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nbind_pause = Escape, P, None\n"), std::string::npos) << text;
}

TEST_F(GameOptionsFile, BackgroundRunWritesNothing) {
    platform::setEnvironmentVariable(kBackgroundVariable, "1");
    // Checks the precondition first: if the variable had no effect, the result below would say
    // nothing about background runs.
    ASSERT_TRUE(isBackgroundRun());
    // Skipping the write counts as success, so the caller sees no error; only the absence of the
    // file shows that nothing was written.
    EXPECT_TRUE(writeGameOptions(path_, GameOptions{}));
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(GameOptionsFile, UnwritableFileIsLogged) {
    std::vector<std::string> lines;
    setLogObserver(&GameOptionsFile::collect, &lines);
    // The parent folder does not exist, which makes the write fail. The failure must give exactly
    // one log line with the full path, and the writer must not create the folder.
    const std::string missing = (folder_ / "no such folder" / "velk.ini").string();
    EXPECT_FALSE(writeGameOptions(missing, GameOptions{}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Optionen: " + missing + " nicht schreibbar");
    EXPECT_FALSE(fs::exists(folder_ / "no such folder"));
}

}  // namespace
}  // namespace velk
