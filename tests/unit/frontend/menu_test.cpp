#include "engine/data/name_hash.h"
#include "engine/frontend/main_menu_preview.h"
#include "engine/frontend/menu_input.h"
#include "engine/frontend/menu_requests.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_packages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velk::frontend {
namespace {

struct InputCase {
    std::string entry;
    ScriptedInput::Kind kind;
    int keyCode;
    std::u32string text;
    MenuAction action;
};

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
    for (const auto& [mode, event] : std::vector<std::pair<int, std::string>>{
             {0, "circuit"}, {1, "sprint"}, {2, "knockout"}, {3, "circuit"}, {5, "drag"}, {6, "drift"}, {-4, "circuit"}})
        EXPECT_EQ(app::raceEventOf(mode), event) << mode;
}

std::vector<FEngPackage> demoPackages() {
    gamegen::ChunkWriter w;
    gamegen::writeDemoPackages(w);
    return loadPackages(ChunkFile("FrontB.lzc", w.finish()));
}

TEST(MainMenuPreview, ShowsTheMainMenuWithTheFirstButtonFocused) {
    test::LogCapture log;
    const MainMenuPreview preview(demoPackages(), LanguageTable(), FontSet());
    EXPECT_TRUE(log.contains("Frontend: MU_Main_PC.fng"));
    const PackagePlayer& screen = preview.screen();
    ASSERT_GE(screen.focus(), 0);
    EXPECT_EQ(screen.package().objects[static_cast<std::size_t>(screen.focus())].nameHash,
              gamegen::kQuickRaceButtonHash);
}

TEST(MainMenuPreview, ActionsMoveTheFocusAndAcceptPressesTheButton) {
    test::LogCapture log;
    MainMenuPreview preview(demoPackages(), LanguageTable(), FontSet());
    preview.onAction(MenuAction::down);
    preview.update(300);
    preview.onKey(0x0D);  // Enter
    preview.onAction(MenuAction::back);  // nothing to go back to
    EXPECT_EQ(preview.pressed(), std::vector<std::uint32_t>{gamegen::kCareerButtonHash});
    EXPECT_TRUE(log.contains("Frontend: Knopf d7ba6011"));
    EXPECT_EQ(preview.takeMenuSounds(), (std::vector<int>{1, 4}));
    EXPECT_FALSE(preview.wantsQuit());
    preview.onAction(MenuAction::quit);
    EXPECT_TRUE(preview.wantsQuit());
}

TEST(MainMenuPreview, RefusesPackagesWithoutTheMainMenu) {
    std::vector<FEngPackage> packages = demoPackages();
    packages.erase(packages.begin());
    EXPECT_EQ(velk::test::errorOf([&] { MainMenuPreview(std::move(packages), LanguageTable(), FontSet()); }),
              "FEng-Paket fehlt: MU_Main_PC.fng");
}

}  // namespace
}  // namespace velk::frontend
