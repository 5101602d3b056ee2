/*
 * Checks parseRunOptions with a table of command lines and with separate tests for
 * VELK_BACKGROUND. A table row holds arguments and either an edit to a default record or an error
 * message; one parameterised test parses the arguments and compares text dumps of the records, or
 * the message followed by the usage text. Switches that change the environment stay out of the
 * table and have their own tests, which look at the variable as well as the record. The parser
 * both reads and writes that variable, so a value left by one parse can change the result of the
 * next.
 */
#include "engine/app/run_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/paths.h"

namespace velk {
namespace {

// The parser may set VELK_BACKGROUND; every test starts and ends without it so
// that the order of tests never matters.
class RunOptionsEnvironment : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("VELK_BACKGROUND"); }
    void TearDown() override { unsetenv("VELK_BACKGROUND"); }
};

// Slot 0 holds the program name, as in main, so the first element of args lands at index 1. The
// pointers borrow the strings in args and are valid only while args lives, which covers the call.
RunOptions parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"velk.exe"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return parseRunOptions(static_cast<int>(argv.size()), argv.data());
}

// Only std::runtime_error is caught, so an exception of another type leaves the helper and fails
// the test. A command line that parses gives a placeholder that no row expects, so a missing
// failure shows up as a mismatch.
std::string errorOf(const std::vector<std::string>& args) {
    try {
        parse(args);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// The %a format writes the exact binary value, so numbers that differ in their last bit give
// different text. Default stream output would round to six digits and show 1.0 / 60.0 as
// 0.0166667. Floats widen to double without loss, so the same helper serves both types.
std::string hex(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}

// Every field, one per line, so that a mismatch names the field.
std::string dump(const RunOptions& o) {
    std::ostringstream s;
    // The table tests see a record only through this text. A field added to RunOptions must be
    // added here too, or a wrong value in it goes unnoticed.
    s << "dataFolder=" << o.dataFolder << "\nmode=" << o.mode << "\ntrack=" << o.track
      << "\ncar=" << o.car << "\npaint=" << o.paint << "\nrim=" << o.rim << "\nlaps=" << o.laps
      << "\nopponents=" << o.opponents << "\nevent=" << o.event << "\ndifficulty=" << o.difficulty
      << "\ntune=" << o.tune << "\ntraffic=" << o.traffic << "\nreverse=" << o.reverse
      << "\nautodrive=" << o.autodrive << "\nmute=" << o.mute << "\ntestpilot=" << o.testpilot
      << "\nspeed=" << hex(o.speed) << "\nturbo=" << o.turbo << "\ndebug=" << o.debug
      << "\nbackground=" << o.background << "\nwalls=" << o.walls << "\ncam=";
    for (float c : o.cam) s << hex(c) << ";";
    s << "\nquitAfter=" << hex(o.quitAfter) << "\nshotFile=" << o.shotFile
      << "\nshotAt=" << hex(o.shotAt) << "\nfixedDt=" << hex(o.fixedDt) << "\nkeys=";
    // The semicolon after each key makes an empty one visible: up and accept give "up;accept;",
    // while a stray empty key in front would give ";up;accept;".
    for (const std::string& k : o.keys) s << k << ";";
    s << "\nwindowKind=" << o.windowKind << "\nres=" << o.resWidth << "x" << o.resHeight
      << "\ninteger=" << o.integer << "\nborders=" << o.borders << "\nintro=" << o.intro
      << "\nmovie=" << o.movie << "\ncareer=" << o.career << "\nprofiles=" << o.profiles
      << "\neventId=" << o.eventId << "\nautocareer=" << o.autocareer << "\n";
    return s.str();
}

// The message alone decides how a row is run. If it is empty, expect gets called and must hold a
// function, since calling an empty std::function throws.
struct Row {
    // Also becomes the test's name in GoogleTest, so it must be unique in the table and use only
    // letters, digits and underscores.
    std::string name;
    std::vector<std::string> args;
    // Applied to a default record to give the expected result; unused when
    // `message` is set.
    std::function<void(RunOptions&)> expect;
    std::string message;  // expected failure, without the usage text
};

// Keeps test names in listings readable instead of dumping the record's bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Leaves the message empty, which marks the row as one that must parse.
Row ok(std::string name, std::vector<std::string> args, std::function<void(RunOptions&)> expect) {
    return Row{std::move(name), std::move(args), std::move(expect), {}};
}

// The message has to end with its own newline, because the usage text is appended to it directly.
Row fails(std::string name, std::vector<std::string> args, std::string message) {
    return Row{std::move(name), std::move(args), {}, std::move(message)};
}

// Built on the first call, so it does not depend on the order in which globals are initialised.
// The number rows show two ways of treating values out of range. Laps, opponents and speed move to
// the nearest bound: 9 opponents become 3, speed 100 becomes 20 and speed 0 becomes 0.1.
// Difficulty and tune return to their defaults instead: difficulty 7 becomes 1, not 2, and tune 4
// becomes 0, not 3.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        // Sets every default explicitly, so a wrong default in the record
        // cannot hide behind the default-built expectation.
        ok("NoArgumentsGiveDefaults", {}, [](RunOptions& o) {
            // Evaluated when the row runs, not when the table is built.
            o.dataFolder = exeFolder();
            o.mode = "";
            o.track = "1001";
            o.car = "RX7";
            o.paint = o.rim = "";
            o.laps = 2;
            o.opponents = 3;
            o.event = "circuit";
            o.difficulty = 1;
            o.tune = 0;
            // Here, and in integer, intro and eventId below, -1 stands for not given, because 0 is
            // a value their switches can set.
            o.traffic = -1;
            o.reverse = o.autodrive = o.mute = o.testpilot = o.turbo = o.debug = false;
            o.background = o.walls = false;
            o.speed = 1.0f;
            o.cam.clear();
            o.quitAfter = 0.0;
            o.shotFile = "";
            o.shotAt = 5.0;
            o.fixedDt = 0.0;
            o.keys.clear();
            o.windowKind = "";
            o.resWidth = o.resHeight = 0;
            o.integer = -1;
            o.borders = "";
            o.intro = -1;
            o.movie = o.career = o.profiles = "";
            o.eventId = -1;
            // 0 can mean off here, since a real count starts at 1.
            o.autocareer = 0;
        }),
        ok("EverySwitchWithoutEnvironmentEffects",
           {"-data", "D:\\Games\\Kaldora", "-mode", "race", "-track", "2002", "-car", "SUPRA",
            "-paint", "GLOSS_L1_COLOR03", "-rim", "BBS_STYLE01_17_23", "-laps", "4", "-opponents",
            "1", "-reverse", "-autodrive", "-tune", "3", "-event", "drag", "-difficulty", "2",
            "-traffic", "2", "-mute", "-debug", "-testpilot", "-speed", "2.5", "-walls", "-cam",
            "1.5,-2,3e1,0.25,-0.5", "-shot-at", "7.5", "-fixed-dt", "0.02", "-window",
            "borderless", "-res", "1024x768", "-integer", "1", "-borders", "black", "-skipintro",
            "-movie", "ATTRACT", "-profiles", "C:\\profiles", "-keys", "up,accept"},
           [](RunOptions& o) {
               o.dataFolder = "D:\\Games\\Kaldora";
               o.mode = "race";
               o.track = "2002";
               o.car = "SUPRA";
               o.paint = "GLOSS_L1_COLOR03";
               o.rim = "BBS_STYLE01_17_23";
               o.laps = 4;
               o.opponents = 1;
               o.reverse = o.autodrive = o.mute = o.debug = o.testpilot = o.walls = true;
               o.tune = 3;
               o.event = "drag";
               o.difficulty = 2;
               o.traffic = 2;
               o.speed = 2.5f;
               // The piece 3e1 shows that exponents are understood: it is read as 30.
               o.cam = {1.5f, -2.0f, 30.0f, 0.25f, -0.5f};
               o.shotAt = 7.5;
               // 0.02 has no exact binary form, so the dumps agree only if the parser keeps double
               // precision; a detour through float would give other digits.
               o.fixedDt = 0.02;
               o.windowKind = "borderless";
               o.resWidth = 1024;
               o.resHeight = 768;
               o.integer = 1;
               o.borders = "black";
               // -skipintro stores 1 and -intro stores 0, as the IntroLaterWins row shows, so the
               // field reads opposite to its name.
               o.intro = 1;
               o.movie = "ATTRACT";
               o.profiles = "C:\\profiles";
               o.keys = {"up", "accept"};
           }),
        ok("CareerEvent", {"-career", "save.txt", "-event-id", "255"},
           [](RunOptions& o) { o.career = "save.txt"; o.eventId = 255; }),
        ok("AutoCareer", {"-career", "save.txt", "-autocareer", "4"},
           [](RunOptions& o) { o.career = "save.txt"; o.autocareer = 4; }),

        // Spelling of switches.
        ok("TwoHyphens", {"--mute", "--data", "x"}, [](RunOptions& o) { o.mute = true; o.dataFolder = "x"; }),
        fails("LoneHyphen", {"-"}, "Unknown option -\n"),
        fails("LonePairOfHyphens", {"--"}, "Unknown option --\n"),
        fails("ThreeHyphens", {"---mute"}, "Unknown option ---mute\n"),
        fails("CapitalLetter", {"-Mute"}, "Unknown option -Mute\n"),
        fails("CapitalLetterTwoHyphens", {"--Mute"}, "Unknown option --Mute\n"),
        ok("ValueBeginningWithHyphen", {"-data", "-mute"}, [](RunOptions& o) { o.dataFolder = "-mute"; }),
        fails("ValueMissing", {"-data"}, "-data needs a value\n"),
        fails("ValueMissingTwoHyphens", {"-mute", "--laps"}, "-laps needs a value\n"),

        // Numbers and clamps.
        ok("LapsZero", {"-laps", "0"}, [](RunOptions& o) { o.laps = 1; }),
        ok("LapsNegative", {"-laps", "-3"}, [](RunOptions& o) { o.laps = 1; }),
        ok("LapsTrailingText", {"-laps", "5x"}, [](RunOptions& o) { o.laps = 5; }),
        ok("LapsLaterWins", {"-laps", "7", "-laps", " +3"}, [](RunOptions& o) { o.laps = 3; }),
        ok("OpponentsHigh", {"-opponents", "9"}, [](RunOptions& o) { o.opponents = 3; }),
        ok("OpponentsNegative", {"-opponents", "-2"}, [](RunOptions& o) { o.opponents = 0; }),
        ok("OpponentsZero", {"-opponents", "0"}, [](RunOptions& o) { o.opponents = 0; }),
        ok("DifficultyHigh", {"-difficulty", "7"}, [](RunOptions& o) { o.difficulty = 1; }),
        ok("DifficultyNegative", {"-difficulty", "-1"}, [](RunOptions& o) { o.difficulty = 1; }),
        ok("DifficultyZero", {"-difficulty", "0"}, [](RunOptions& o) { o.difficulty = 0; }),
        ok("TuneNegative", {"-tune", "-1"}, [](RunOptions& o) { o.tune = 0; }),
        ok("TuneHigh", {"-tune", "4"}, [](RunOptions& o) { o.tune = 0; }),
        ok("SpeedHigh", {"-speed", "100"}, [](RunOptions& o) { o.speed = 20.0f; }),
        ok("SpeedZero", {"-speed", "0"}, [](RunOptions& o) { o.speed = 0.1f; }),
        ok("SpeedNotANumber", {"-speed", "fast"}, [](RunOptions& o) { o.speed = 0.1f; }),
        ok("SpeedOutOfFloatRange", {"-speed", "1e999"}, [](RunOptions& o) { o.speed = 20.0f; }),
        ok("IntegerZero", {"-integer", "0"}, [](RunOptions& o) { o.integer = 0; }),
        ok("IntegerAnyOther", {"-integer", "-7"}, [](RunOptions& o) { o.integer = 1; }),
        ok("IntroLaterWins", {"-skipintro", "-intro"}, [](RunOptions& o) { o.intro = 0; }),

        // -traffic takes exactly one digit.
        ok("TrafficZero", {"-traffic", "0"}, [](RunOptions& o) { o.traffic = 0; }),
        ok("TrafficThree", {"-traffic", "3"}, [](RunOptions& o) { o.traffic = 3; }),
        fails("TrafficFour", {"-traffic", "4"}, "-traffic takes 0..3\n"),
        fails("TrafficTwoCharacters", {"-traffic", "01"}, "-traffic takes 0..3\n"),
        fails("TrafficLetter", {"-traffic", "a"}, "-traffic takes 0..3\n"),
        fails("TrafficEmpty", {"-traffic", ""}, "-traffic takes 0..3\n"),

        // -res.
        ok("ResCapitalX", {"-res", "800X600"}, [](RunOptions& o) { o.resWidth = 800; o.resHeight = 600; }),
        ok("ResSmallest", {"-res", "320x240"}, [](RunOptions& o) { o.resWidth = 320; o.resHeight = 240; }),
        ok("ResTrailingText", {"-res", "1280x960@60"}, [](RunOptions& o) { o.resWidth = 1280; o.resHeight = 960; }),
        fails("ResBareWidth", {"-res", "1280"}, "-res needs WxH, e.g. 1280x960\n"),
        fails("ResNarrow", {"-res", "319x240"}, "-res needs WxH, e.g. 1280x960\n"),
        fails("ResLow", {"-res", "320x239"}, "-res needs WxH, e.g. 1280x960\n"),

        // -cam and -keys.
        ok("CamTrailingComma", {"-cam", "1,2,3,4,5,"},
           [](RunOptions& o) { o.cam = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}; }),
        ok("CamEmptyPieceIsZero", {"-cam", "1,,3,4,5"},
           [](RunOptions& o) { o.cam = {1.0f, 0.0f, 3.0f, 4.0f, 5.0f}; }),
        fails("CamFour", {"-cam", "1,2,3,4"}, "-cam needs x,y,z,yaw,pitch\n"),
        fails("CamSix", {"-cam", "1,2,3,4,5,6"}, "-cam needs x,y,z,yaw,pitch\n"),
        fails("CamTwice", {"-cam", "1,2,3,4,5", "-cam", "1,2,3,4,5"}, "-cam needs x,y,z,yaw,pitch\n"),
        ok("KeysSkipEmptyPieces", {"-keys", ",up,,accept,"}, [](RunOptions& o) { o.keys = {"up", "accept"}; }),
        ok("KeysAppend", {"-keys", "up", "-keys", "down,accept"},
           [](RunOptions& o) { o.keys = {"up", "down", "accept"}; }),

        // Checks after the last argument.
        fails("ModeMovie", {"-mode", "movie"}, "Unknown mode movie\n"),
        fails("ModeCapital", {"-mode", "Menu"}, "Unknown mode Menu\n"),
        ok("ModeCar", {"-mode", "car"}, [](RunOptions& o) { o.mode = "car"; }),
        fails("WindowUnknown", {"-window", "fullscreen"}, "Unknown window mode fullscreen\n"),
        ok("WindowExclusive", {"-window", "exclusive"}, [](RunOptions& o) { o.windowKind = "exclusive"; }),
        fails("BordersUnknown", {"-borders", "white"}, "-borders takes blur or black\n"),
        ok("BordersBlur", {"-borders", "blur"}, [](RunOptions& o) { o.borders = "blur"; }),
        fails("EventIdTooHigh", {"-career", "s.txt", "-event-id", "256"}, "-event-id takes 0..255\n"),
        fails("EventIdBelowNone", {"-career", "s.txt", "-event-id", "-2"}, "-event-id takes 0..255\n"),
        ok("EventIdMinusOneIsNone", {"-event-id", "-1"}, [](RunOptions&) {}),
        fails("EventIdWithoutCareer", {"-event-id", "3"}, "-event-id and -autocareer need -career <savegame.txt>\n"),
        fails("AutoCareerWithoutCareer", {"-autocareer", "1"},
              "-event-id and -autocareer need -career <savegame.txt>\n"),
        ok("AutoCareerZeroIsOff", {"-autocareer", "0"}, [](RunOptions&) {}),
        fails("AutoCareerNegative", {"-career", "s.txt", "-autocareer", "-1"},
              "-autocareer takes a count of at least 1\n"),
        fails("BothAutomatic", {"-career", "s.txt", "-event-id", "0", "-autocareer", "1"},
              "-event-id and -autocareer exclude each other\n"),
        fails("BothSaves", {"-career", "s.txt", "-profiles", "p"}, "-career and -profiles exclude each other\n"),
        fails("EventUnknown", {"-event", "rally"}, "Unknown event type rally\n"),
        ok("EventDrift", {"-event", "drift"}, [](RunOptions& o) { o.event = "drift"; }),

        // Immediate failures come before the checks at the end, and those
        // run in their fixed order.
        fails("ImmediateBeforeFinal", {"-mode", "movie", "-traffic", "9", "-data"}, "-traffic takes 0..3\n"),
        fails("ModeBeforeWindow", {"-window", "x", "-mode", "y"}, "Unknown mode y\n"),
        fails("WindowBeforeBorders", {"-borders", "x", "-window", "y"}, "Unknown window mode y\n"),
        fails("BordersBeforeEventId", {"-event-id", "300", "-borders", "x"}, "-borders takes blur or black\n"),
        fails("EventIdBeforeAutoCareer", {"-autocareer", "-1", "-event-id", "300"}, "-event-id takes 0..255\n"),
        fails("AutoCareerBeforeSaves", {"-career", "a", "-profiles", "b", "-autocareer", "-5"},
              "-autocareer takes a count of at least 1\n"),
        fails("AutomaticBeforeSaves", {"-career", "a", "-profiles", "b", "-event-id", "1", "-autocareer", "2"},
              "-event-id and -autocareer exclude each other\n"),
        fails("SavesBeforeEvent", {"-event", "rally", "-career", "a", "-profiles", "b"},
              "-career and -profiles exclude each other\n"),
        fails("NeedCareerBeforeEvent", {"-event", "rally", "-event-id", "3"},
              "-event-id and -autocareer need -career <savegame.txt>\n"),
    };
    // The last rows break several rules at once, so the message tells which check comes first. In
    // ImmediateBeforeFinal, -traffic 9 beats the bad mode, which is checked only after the last
    // argument, and also the valueless -data, which stands further right. Reordering the final
    // checks in the parser breaks these rows. No row ranks the missing -career against the clash
    // of -career and -profiles, since one needs -career absent and the other needs it present.
    return table;
}

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ParseRunOptions : public RunOptionsEnvironment, public ::testing::WithParamInterface<Row> {};

TEST_P(ParseRunOptions, GivesFieldsOrMessage) {
    const Row& row = GetParam();
    if (!row.message.empty()) {
        // The whole text is compared, but both sides take the usage part from usageText(), so
        // rewording it does not break these rows.
        EXPECT_EQ(errorOf(row.args), row.message + std::string(usageText()));
        return;
    }
    // A row names only the fields it changes. Rows such as LapsZero leave dataFolder alone, so the
    // default record must already hold what the parser gives without -data.
    RunOptions expected;
    row.expect(expected);
    // For texts of several lines GoogleTest prints a line by line difference, which points at the
    // wrong field.
    EXPECT_EQ(dump(parse(row.args)), dump(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, ParseRunOptions, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

// Gives null when the variable is unset. The tests ask again after each change instead of keeping
// the pointer, because setenv and unsetenv may invalidate it.
const char* backgroundVariable() { return std::getenv("VELK_BACKGROUND"); }

using RunOptionsEnvironmentStep = RunOptionsEnvironment;

// The alias gives these tests a suite name of their own while they keep the same setup and
// teardown. No -fixed-dt is given here, so the step of 1/60 comes from -turbo alone; it is
// compared exactly, and a rounded 0.0167 would fail.
TEST_F(RunOptionsEnvironmentStep, TurboMakesBackgroundRunWithFixedStep) {
    RunOptions o = parse({"-turbo"});
    EXPECT_TRUE(o.turbo);
    EXPECT_TRUE(o.background);
    EXPECT_EQ(o.fixedDt, 1.0 / 60.0);
    ASSERT_NE(backgroundVariable(), nullptr);
    EXPECT_STREQ(backgroundVariable(), "1");
}

// In the second line -1 comes after -turbo and is still replaced by 1/60. The fallback therefore
// has to be applied once all arguments are read; set while reading -turbo, it would be overwritten
// by the -1. The first parse leaves the variable set for the second, which does not matter as only
// the step is compared.
TEST_F(RunOptionsEnvironmentStep, TurboKeepsGivenStepAndReplacesNonPositive) {
    EXPECT_EQ(parse({"-fixed-dt", "0.05", "-turbo"}).fixedDt, 0.05);
    EXPECT_EQ(parse({"-turbo", "-fixed-dt", "-1"}).fixedDt, 1.0 / 60.0);
}

// A quit time of 0 equals the default, so the switch acts as if it were absent: no background run,
// no variable, and the step stays 0.
TEST_F(RunOptionsEnvironmentStep, QuitZeroIsNoBackgroundRun) {
    RunOptions o = parse({"-quit", "0"});
    EXPECT_FALSE(o.background);
    EXPECT_EQ(backgroundVariable(), nullptr);
    EXPECT_EQ(o.fixedDt, 0.0);
}

TEST_F(RunOptionsEnvironmentStep, UnattendedSwitchesSetVariable) {
    const std::vector<std::vector<std::string>> lines = {
        {"-quit", "10"}, {"-shot", "out.bmp"}, {"-background"}};
    for (const auto& line : lines) {
        // The previous round leaves the variable at 1. Without this reset, background would come
        // out true by inheritance and hide a switch that does nothing.
        unsetenv("VELK_BACKGROUND");
        // Adds the switch to any failure message, as the checks below are the same for each line.
        SCOPED_TRACE(line[0]);
        RunOptions o = parse(line);
        EXPECT_TRUE(o.background);
        ASSERT_NE(backgroundVariable(), nullptr);
        EXPECT_STREQ(backgroundVariable(), "1");
        // Running in the background does not fix the step by itself, in contrast to -turbo.
        EXPECT_EQ(o.fixedDt, 0.0);
    }
}

// With no arguments the environment alone decides, and its value counts rather than its presence:
// 0 is set, yet gives no background run. The last argument of setenv makes each call replace the
// value before it.
TEST_F(RunOptionsEnvironmentStep, InheritedVariableDecides) {
    setenv("VELK_BACKGROUND", "1", 1);
    EXPECT_TRUE(parse({}).background);
    setenv("VELK_BACKGROUND", "0", 1);
    EXPECT_FALSE(parse({}).background);
    setenv("VELK_BACKGROUND", "", 1);
    EXPECT_FALSE(parse({}).background);
}

// The parser has to replace an existing value, not just add a missing one. Otherwise the variable
// would stay at 0 while the record says background, and the two would disagree.
TEST_F(RunOptionsEnvironmentStep, UnattendedSwitchOverridesInheritedZero) {
    setenv("VELK_BACKGROUND", "0", 1);
    EXPECT_TRUE(parse({"-quit", "2.5"}).background);
    EXPECT_STREQ(backgroundVariable(), "1");
}

// Needs no fixture, as nothing is parsed. Nine lines mean eight newlines: one at the very end of
// the text would add an empty tenth line and fail the count.
TEST(RunOptionsUsage, NineLinesIndentedByTenBlanks) {
    std::string_view text = usageText();
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Collects the pieces that end in a newline. Afterwards start is just past the last newline,
    // or still 0 if there was none.
    for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The last line has no newline after it, so the loop does not pick it up.
    lines.push_back(text.substr(start));
    // Stops the test on a wrong count, because the checks below index up to lines[8].
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "velk.exe [-data <game folder>] [-mode menu|race|track|car] [-track 1001] [-car RX7]");
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Eleven characters cover the ten blanks and the bracket, so one blank too many fails as
        // well as one too few. A shorter line just gives a shorter piece and a mismatch.
        EXPECT_EQ(lines[i].substr(0, 11), "          [");
    }
    EXPECT_EQ(lines[8], "          [-event-id <career event> | -autocareer <count>]");
}

}  // namespace
}  // namespace velk
