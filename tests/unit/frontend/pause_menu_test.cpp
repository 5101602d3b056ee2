// The race's pause menu on the demo game's package: the buttons it names, the
// way between them, the decisions and the front-end sounds.
#include "engine/frontend/pause_menu.h"

#include "frontend/player_fixture.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk::frontend {
namespace {

// Copies every package into one shared vector and leaves the second resource null. Each call
// builds a new set, so no two menus here share packages.
ScreenResources demoResources() {
    auto packages = std::make_shared<std::vector<FEngPackage>>();
    for (const gamegen::PackageSpec& description : gamegen::demoResultsPackages())
        packages->push_back(*test::packageFrom(description));
    return {packages, nullptr};
}

ScreenActions press(MenuAction action) {
    ScreenActions a;
    a.add(action);
    return a;
}

// k counts from 1, as the object names do, while focusedButton() counts from 0. The player is used
// unchecked, so the menu must have found its package.
std::u16string buttonText(const PauseMenu& menu, int k) {
    const PackagePlayer* p = menu.player();
    return p->state(p->objectNamed("Button_" + std::to_string(k)))->text;
}

TEST(PauseMenu, NamesItsThreeButtonsAndStartsOnResume) {
    PauseMenu menu(demoResources());
    ASSERT_NE(menu.player(), nullptr);
    EXPECT_EQ(buttonText(menu, 1), u"RESUME RACE");
    EXPECT_EQ(buttonText(menu, 2), u"RESTART RACE");
    EXPECT_EQ(buttonText(menu, 3), u"QUIT RACE");
    EXPECT_EQ(menu.focusedButton(), 0u);
    EXPECT_EQ(menu.player()->focus(), menu.player()->objectNamed("Button_1"));
    EXPECT_EQ(menu.update({}, 0.1f), PauseDecision::none);
}

TEST(PauseMenu, EachButtonDecidesAndTheWayRoundWraps) {
    struct Case {
        std::vector<MenuAction> moves;
        PauseDecision decision;
        std::size_t focus;
    };
    // The focus runs 0, 1, 2 and round again: one up from 0 lands on 2, and three downs pass 1 and
    // 2 back to 0.
    for (const Case& c : {Case{{}, PauseDecision::resume, 0}, Case{{MenuAction::down}, PauseDecision::restart, 1},
                          Case{{MenuAction::down, MenuAction::down}, PauseDecision::quit, 2},
                          Case{{MenuAction::up}, PauseDecision::quit, 2},
                          Case{{MenuAction::down, MenuAction::down, MenuAction::down}, PauseDecision::resume, 0},
                          // Left and right are no way between buttons standing in a column.
                          Case{{MenuAction::right, MenuAction::left}, PauseDecision::resume, 0}}) {
        PauseMenu menu(demoResources());
        // Each move gets an update of its own and must not decide anything; only the accept below
        // does.
        for (MenuAction move : c.moves) EXPECT_EQ(menu.update(press(move), 0.1f), PauseDecision::none);
        EXPECT_EQ(menu.focusedButton(), c.focus);
        EXPECT_EQ(menu.player()->focus(), menu.player()->objectNamed("Button_" + std::to_string(c.focus + 1)));
        EXPECT_EQ(menu.update(press(MenuAction::accept), 0.1f), c.decision);
    }
}

TEST(PauseMenu, BackResumesAndTheNextPauseStartsOnResumeAgain) {
    PauseMenu menu(demoResources());
    menu.update(press(MenuAction::down), 0.1f);
    // Two downs put the focus on quit, so the resume below can only come from the back action
    // itself, not from the focused button.
    menu.update(press(MenuAction::down), 0.1f);
    EXPECT_EQ(menu.update(press(MenuAction::back), 0.1f), PauseDecision::resume);
    menu.open();
    EXPECT_EQ(menu.focusedButton(), 0u);
    EXPECT_EQ(menu.update(press(MenuAction::accept), 0.1f), PauseDecision::resume);
}

TEST(PauseMenu, MovesAcceptAndBackPlayTheFrontEndSounds) {
    PauseMenu menu(demoResources());
    menu.update(press(MenuAction::down), 0.1f);
    menu.update(press(MenuAction::up), 0.1f);
    menu.update(press(MenuAction::accept), 0.1f);
    menu.update(press(MenuAction::back), 0.1f);
    // Sounds pile up over several updates in the order they were caused: down gives 1, up 0,
    // accept 4, back 5. Taking them empties the list, which the second call checks.
    EXPECT_EQ(menu.takeSounds(), (std::vector<int>{1, 0, 4, 5}));
    EXPECT_TRUE(menu.takeSounds().empty());
    // Sounds of an earlier pause are not played when the menu opens again.
    menu.update(press(MenuAction::down), 0.1f);
    // The move above leaves one sound that nobody has taken; open() has to drop it.
    menu.open();
    EXPECT_TRUE(menu.takeSounds().empty());
}

// The log capture must exist before the menu, since the missing package is reported during
// construction. Focus and decisions do not depend on the player: one down and an accept still give
// restart.
TEST(PauseMenu, WithoutItsPackageTheMenuStillDecides) {
    velk::test::LogCapture log;
    PauseMenu menu({});
    EXPECT_EQ(menu.player(), nullptr);
    EXPECT_TRUE(log.contains("Frontend: FEng-Paket fehlt: PauseMenu.fng"));
    menu.update(press(MenuAction::down), 0.1f);
    EXPECT_EQ(menu.update(press(MenuAction::accept), 0.1f), PauseDecision::restart);
}

}  // namespace
}  // namespace velk::frontend
