/*
 * Pins down the text of the command line that carries the launcher's choices to the engine.
 * Quoting is compared with exact strings and also split again by splitArguments, so that a mistake
 * shared by the table and quoteArgument still shows. The remaining tests compare the whole line
 * from buildEngineArguments, because the order of the switches is part of the result.
 */
#include "common/engine_command.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

// What CommandLineToArgvW makes of the arguments after the program name (the
// rules of the Microsoft C run time since 2008), written out here so that the
// quoting is checked against the splitter and not against itself.
std::vector<std::string> splitArguments(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) return out;
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
            // Backslashes act as escapes just before a quote: two become one, and an odd one left
            // over makes the quote literal. Three and a quote thus give one backslash and a quote
            // character.
            if (i < line.size() && line[i] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2) {
                    argument.push_back('"');
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    // A doubled quote inside a quoted part is one literal quote and leaves the
                    // part open. This branch skips the first, the shared increment below skips the
                    // second.
                    argument.push_back('"');
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, '\\');
                // The run of backslashes may have ended at a blank or at the end of the line, so
                // both are tested again before a character is taken.
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) argument.push_back(line[i++]);
            }
        }
        // An empty argument is kept too, or the empty row of the table would split into nothing.
        out.push_back(argument);
    }
}

TEST(QuoteArgument, Table) {
    struct Case {
        std::string text, quoted;
    };
    const Case cases[] = {
        {"C:\\Games\\Kaldora", "C:\\Games\\Kaldora"},
        {"C:\\Games\\Kaldora\\", "C:\\Games\\Kaldora\\"},
        {"C:\\My Games\\Kaldora\\", "\"C:\\My Games\\Kaldora\\\\\""},
        {"C:\\My Games\\Kaldora\\\\", "\"C:\\My Games\\Kaldora\\\\\\\\\""},
        {"", "\"\""},
        {"a\tb", "\"a\tb\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"x\\\"y", "\"x\\\\\\\"y\""},
        {"\\\\server\\share dir\\x", "\"\\\\server\\share dir\\x\""},
        {"100%", "100%"},
        {"\"", "\"\\\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quoteArgument(c.text), c.quoted);
        EXPECT_EQ(splitArguments(quoteArgument(c.text)), std::vector<std::string>{c.text});
    }
}

TEST(EngineArguments, FolderAndSwitchesInTableOrder) {
    // The blank laps value drops its switch, reverse is written without its 1, and 0,5 loses its
    // blanks and gets a decimal point.
    SwitchValues switches = {{"speed", " 0,5 "}, {"mode", "race"}, {"reverse", "1"},  {"car", "My Car"},
                             {"keys", "accept,type:a b"}, {"laps", ""}, {"shot", "C:\\out dir\\"}};
    EXPECT_EQ(buildEngineArguments(switches, "C:\\Game Dir\\", nullptr),
              "-data \"C:\\Game Dir\\\\\" -mode race -car \"My Car\" -reverse -speed 0.5 -keys \"accept,type:a b\" "
              "-shot \"C:\\out dir\\\\\"");
    EXPECT_EQ(buildEngineArguments({}, "C:\\Game", nullptr), "-data C:\\Game");
}

TEST(EngineArguments, DisplaySettingsOnlyWhenPassed) {
    Settings settings;
    settings.windowMode = 2;
    settings.width = 1280;
    settings.height = 960;
    settings.integer = false;
    settings.blurBorders = false;
    settings.skipIntro = false;
    settings.originalTraffic = false;
    EXPECT_EQ(buildEngineArguments({}, "G", &settings),
              "-data G -window exclusive -res 1280x960 -integer 0 -borders black -intro -traffic 0");
    // A traffic switch of its own replaces the "no traffic" of the settings.
    EXPECT_EQ(buildEngineArguments({{"traffic", "2"}}, "G", &settings),
              "-data G -traffic 2 -window exclusive -res 1280x960 -integer 0 -borders black -intro");
    // Untouched settings lead to neither -res nor -traffic.
    Settings defaults;
    EXPECT_EQ(buildEngineArguments({}, "G", &defaults), "-data G -window windowed -integer 1 -borders blur -skipintro");
}

}  // namespace
}  // namespace velk
