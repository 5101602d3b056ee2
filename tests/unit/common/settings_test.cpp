/*
 * Checks reading settings text into a record, writing the record as text, and doing both through a
 * real file. Reading changes an existing record and leaves a field as it was when its line is
 * missing or refused. Writing takes the old text as a second input, because lines with unknown
 * keys must survive a rewrite. The file tests share a fixture that gives them a fresh folder.
 */
#include "common/settings.h"

#include "common/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace velk {
namespace {

namespace fs = std::filesystem;

const char* const kHeader = "# Settings of trevok (velk.exe and its launcher). Unknown keys are kept.";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line without " = " comes back whole, because find then returns npos and substr takes
// everything.
std::string keyOf(const std::string& line) { return line.substr(0, line.find(" = ")); }

TEST(Settings, WindowModeNames) {
    const struct {
        int32_t mode;
        const char* name;
    } names[] = {{0, "windowed"}, {1, "borderless"}, {2, "exclusive"}, {3, "?"}, {-1, "?"}};
    for (const auto& c : names) EXPECT_STREQ(windowModeName(c.mode), c.name) << c.mode;

    // Reading accepts more words than writing produces: "window" and "fullscreen" are aliases for
    // 0 and 1. Matching is case sensitive, and numbers and the "?" placeholder are refused.
    const struct {
        const char* text;
        std::optional<int32_t> mode;
    } texts[] = {{"windowed", 0},          {"window", 0},          {"borderless", 1},   {"fullscreen", 1},
                 {"exclusive", 2},         {"Exclusive", std::nullopt}, {"", std::nullopt}, {"2", std::nullopt},
                 {"?", std::nullopt}};
    for (const auto& c : texts) EXPECT_EQ(windowModeFromText(c.text), c.mode) << '"' << c.text << '"';
}

// An empty lambda means the text must leave the defaults untouched. The sizes sit on the limits:
// width 320 and height 240 are taken, 200 and 239 are not. A number may have trailing text, so
// "800x600" reads as 800. When a key repeats, a later bad value does not undo an earlier good one.
TEST(Settings, ReadingLines) {
    const struct {
        const char* text;
        std::function<void(Settings&)> expect;  // changes expected on top of the defaults
    } cases[] = {
        {"width = 200\n", [](Settings&) {}},
        {"width=1024\nheight=768", [](Settings& s) { s.width = 1024, s.height = 768; }},
        {"width = 320\nheight = 239\n", [](Settings& s) { s.width = 320; }},
        {"width = 800x600\nheight = 240px\r\n", [](Settings& s) { s.width = 800, s.height = 240; }},
        {"width = 1024\nwidth = 100\n", [](Settings& s) { s.width = 1024; }},
        {"window = fullscreen\n", [](Settings& s) { s.windowMode = 1, s.fullscreenKind = 1; }},
        {"window = exclusive", [](Settings& s) { s.windowMode = 2, s.fullscreenKind = 2; }},
        {"window = borderless\nfullscreen = exclusive\n", [](Settings& s) { s.windowMode = 1, s.fullscreenKind = 1; }},
        {"window = windowed\nfullscreen = exclusive\n", [](Settings& s) { s.fullscreenKind = 2; }},
        {"fullscreen = windowed\n", [](Settings&) {}},
        {"window = full\n", [](Settings&) {}},
        {"integer = yes\n", [](Settings&) {}},
        {"integer = 0\ninteger = 1 # whole factors\n", [](Settings&) {}},
        {"integer = 0 # blurry\n", [](Settings& s) { s.integer = false; }},
        {"skip_intro = 0\n", [](Settings& s) { s.skipIntro = false; }},
        {"skip_intro = false\n", [](Settings&) {}},
        {"borders = black\n", [](Settings& s) { s.blurBorders = false; }},
        {"borders = Black\n", [](Settings&) {}},
        {"traffic = off\n", [](Settings& s) { s.originalTraffic = false; }},
        {"traffic = none\n", [](Settings&) {}},
        {"\t width \t=\t 640 \r\n", [](Settings& s) { s.width = 640; }},
        {"; width = 640\n# height = 480\nwidth 640\n= 640\n", [](Settings&) {}},
        {"width # = 640\n", [](Settings&) {}},
        {"volume_music = 3\nhud_lap_info = off\n",
         [](Settings& s) { s.options.volumes[2] = 3, s.options.hudLapInfo = false; }},
        {"Width = 640\nvolume_music = 11\n", [](Settings&) {}},
        {"bind_pause = Enter\nbind_pause = A, B, C\n",
         [](Settings& s) { s.options.bindings[static_cast<size_t>(Action::pause)] = Binding{13, 0, {}}; }},
    };
    // Both records start from the defaults, so comparing them whole also catches a line that
    // changes a field it should not touch. For "window = borderless" followed by "fullscreen =
    // exclusive" the expected kind is 1, as a window mode other than windowed decides the
    // fullscreen kind once all lines are read.
    for (const auto& c : cases) {
        Settings read;
        applySettingsText(read, c.text);
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(read, expected) << '"' << c.text << '"';
    }
}

TEST(Settings, ReadingKeepsWhatTheRecordHad) {
    Settings settings;
    settings.width = 1280;
    // The two values disagree on purpose, and the text below mentions neither of them. The kind
    // must still end up as 2, taken from the window mode.
    settings.windowMode = 2;
    settings.fullscreenKind = 1;
    applySettingsText(settings, "width = 10\nunknown = 1\n");
    EXPECT_EQ(settings.width, 1280);
    // The end-of-file rule looks at the record as a whole, not only at the lines read.
    EXPECT_EQ(settings.fullscreenKind, 2);
}

TEST(Settings, TextOfTheDefaults) {
    const std::vector<std::string> lines = linesOf(settingsText(Settings{}, ""));
    const std::vector<std::string> display = {kHeader,         "window = windowed", "fullscreen = borderless",
                                              "width = 0",     "height = 0",        "integer = 1",
                                              "borders = blur", "skip_intro = 1",   "traffic = original"};
    // Nine fixed lines, the header and eight display values, are followed by one line for each
    // entry of the option table.
    ASSERT_EQ(lines.size(), display.size() + optionTable().size());
    for (size_t i = 0; i < display.size(); ++i) EXPECT_EQ(lines[i], display[i]);
    const GameOptions defaults;
    for (size_t i = 0; i < optionTable().size(); ++i) {
        const OptionEntry& entry = optionTable()[i];
        EXPECT_EQ(lines[display.size() + i], std::string(entry.key) + " = " + optionValueText(defaults, entry.key));
    }
}

TEST(Settings, TextOfChangedDisplayValues) {
    Settings settings;
    settings.windowMode = 2;
    settings.fullscreenKind = 2;
    settings.width = 1600;
    settings.height = 900;
    settings.integer = false;
    settings.blurBorders = false;
    settings.skipIntro = false;
    settings.originalTraffic = false;
    const std::string text = settingsText(settings, "");
    // Cutting at the first option key leaves the header and the display lines, so this comparison
    // does not depend on the option table.
    EXPECT_EQ(text.substr(0, text.find("volume_master")),
              std::string(kHeader) +
                  "\nwindow = exclusive\nfullscreen = exclusive\nwidth = 1600\nheight = 900\ninteger = 0\n"
                  "borders = black\nskip_intro = 0\ntraffic = off\n");
}

TEST(Settings, RewriteKeepsUnknownLinesAndPutsOptionsInTableOrder) {
    // Mixes known keys in the wrong order, unknown keys, one of them twice, and lines that hold no
    // setting: comments, a blank line, one without an equals sign and one without a key. The last
    // line has no line break.
    const std::string old =
        "# old header\n"
        "bind_pause = A, B, C\n"
        "  custom = 5 ; a note \r\n"
        "hud_lap_info = off\n"
        "\n"
        "width = 999\n"
        "noequals\n"
        " = lonely value\n"
        "; commented = out\n"
        "volume_master = 3\n"
        "other=1\n"
        "custom = 6\n"
        "bind_unused = Q";
    Settings settings;
    applySettingsText(settings, old);
    const std::string text = settingsText(settings, old);
    const std::vector<std::string> lines = linesOf(text);

    const size_t optionCount = optionTable().size();
    // The nine fixed lines and the options come first, then the four lines with unknown keys. A
    // wrong count stops the test here, before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 9 + optionCount + 4) << text;
    for (size_t i = 0; i < optionCount; ++i) EXPECT_EQ(keyOf(lines[9 + i]), optionTable()[i].key) << text;
    const std::vector<std::string> kept(lines.begin() + static_cast<std::ptrdiff_t>(9 + optionCount), lines.end());
    // Unknown lines keep their order and their duplicates. Outer blanks and the carriage return
    // are trimmed, while the text after the semicolon stays because it is part of the line.
    EXPECT_EQ(kept, (std::vector<std::string>{"custom = 5 ; a note", "other=1", "custom = 6", "bind_unused = Q"}));

    EXPECT_NE(text.find("\nvolume_master = 3\n"), std::string::npos);
    EXPECT_NE(text.find("\nhud_lap_info = off\n"), std::string::npos);
    // "A, B, C" was refused on reading, so the default binding is written in its place. The old
    // line must not come back as an unknown one, since its key is known.
    EXPECT_NE(text.find("\nbind_pause = Escape, P, None\n"), std::string::npos);
    EXPECT_NE(text.find("\nwidth = 999\n"), std::string::npos);
    EXPECT_EQ(text.find("old header"), std::string::npos);
    EXPECT_EQ(text.find("commented"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // Reading the new text gives the same record, and writing again changes nothing.
    Settings reread;
    applySettingsText(reread, text);
    EXPECT_EQ(reread, settings);
    EXPECT_EQ(settingsText(reread, text), text);
}

// A written binding has three places, two for keys and the last for a controller input, which is
// why "Home, Joy 8" comes out as "Home, None, Joy 8". Two controller inputs do not fit that form,
// so the line is refused and the earlier binding stays.
TEST(Settings, UnparsableBindingKeepsThePreviousOne) {
    Settings settings;
    applySettingsText(settings, "bind_camera = Home, Joy 8\n");
    applySettingsText(settings, "bind_camera = Joy 1, Joy 2\n");
    // The refused line is passed as the old text too, to show that it is replaced and not carried
    // over.
    const std::string text = settingsText(settings, "bind_camera = Joy 1, Joy 2\n");
    EXPECT_NE(text.find("\nbind_camera = Home, None, Joy 8\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Joy 1, Joy 2"), std::string::npos) << text;
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the name of the running test, so two tests of this fixture do not
        // work on the same files.
        folder_ = fs::path(::testing::TempDir()) /
                  ("velk_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left behind, since TearDown does not run after a
        // crash.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "velk.ini").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    std::string path_;
};

TEST_F(SettingsFile, RoundTripThroughTheFile) {
    // Starts from a file with an unknown key ahead of a known one and with CRLF line ends, so the
    // first write has something to reorder and normalise.
    ASSERT_TRUE(platform::replaceFileAtomically(path_, "launcher_page = 3\r\nwidth = 1280\r\n"));
    Settings settings;
    ASSERT_TRUE(readSettings(path_, settings));
    EXPECT_EQ(settings.width, 1280);
    settings.height = 720;
    settings.options.mph = true;
    // The settings record has no place for launcher_page, so the write has to take that line from
    // the file it replaces.
    ASSERT_TRUE(writeSettings(path_, settings));
    const std::string first = platform::readTextFile(path_).value_or("");

    Settings reread;
    ASSERT_TRUE(readSettings(path_, reread));
    EXPECT_EQ(reread, settings);
    ASSERT_TRUE(writeSettings(path_, reread));
    // Writing an unchanged record must reproduce the same text, otherwise the file would drift
    // with each save.
    EXPECT_EQ(platform::readTextFile(path_).value_or(""), first);
    // Compares the tail of the file: the unknown key has moved behind the options and now ends in
    // a plain line feed.
    EXPECT_EQ(first.substr(first.size() - std::string("\nlauncher_page = 3\n").size()), "\nlauncher_page = 3\n");
}

TEST_F(SettingsFile, MissingFileKeepsTheRecordAndFailedWriteLeavesNoFile) {
    Settings settings;
    settings.width = 800;
    const Settings before = settings;
    EXPECT_FALSE(readSettings(path_, settings));
    EXPECT_EQ(settings, before);

    // The parent folder does not exist. The write has to report failure without creating it, and
    // the empty test folder shows that no temporary file was left there either.
    const fs::path missingFolder = folder_ / "missing";
    EXPECT_FALSE(writeSettings((missingFolder / "velk.ini").string(), settings));
    EXPECT_FALSE(fs::exists(missingFolder));
    EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
}  // namespace velk
