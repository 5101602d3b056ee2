/*
 * Drives a FrontEnd with MenuAction values and checks what a player would meet: the current
 * screen, the focused object, visible objects, dialogs, queued sounds and log lines. demoData
 * supplies packages, tracks and cars, actions feeds the input, and focusedName reads the result
 * back from a PackagePlayer. A quick race runs main menu, mode, track, car and optionally tuning,
 * and ends in a race request; the career path runs menu, map and briefing, and ends in a career
 * event. The take calls hand over what has gathered since the last take, so a test drains them
 * before the step it wants to measure. The career tests share one Career with the front end
 * through a pointer and change it between actions.
 */
#include "engine/frontend/front_end.h"

#include "career/career_fixture.h"
#include "engine/career/career.h"
#include "engine/data/name_hash.h"
#include "engine/data/vehicle_params.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_packages.h"
#include "tools/gamegen/demo_screens.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velk::frontend {
namespace {

using test::LogCapture;

// The packages are written to a chunk in memory and read back through loadPackages, so the front
// end under test starts from parsed data and not from hand-filled structs.
std::vector<FEngPackage> demoPackageList() {
    gamegen::ChunkWriter w;
    gamegen::writeDemoPackages(w);
    return loadPackages(ChunkFile("FrontEnd\\FrontB.lzc", w.finish()));
}

// Builds a track whose value is a bit mask of the modes it offers: {1, 5} sets bits 1 and 5, which
// makes 34. An empty list sets no bit, and the mode screen then has nothing to offer for that
// track.
FrontEndTrack track(std::int16_t number, std::initializer_list<int> modes) {
    FrontEndTrack t;
    t.name = "T" + std::to_string(number);
    t.number = number;
    for (const int m : modes) t.value |= 1 << m;
    return t;
}

// Tracks offering circuit, sprint and drag; none offers drift, knockout or
// the time trial.
FrontEndData demoData(std::vector<std::string> cars = {"RX7", "GOLF", "SUPRA"}) {
    FrontEndData data;
    data.packages = demoPackageList();
    // The order and the masks decide the lists the tests expect. Sprint, bit 1, is set in all
    // three tracks, while circuit, bit 0, is missing in 1002, so the circuit list is 1001, 35.
    data.tracks = {track(1001, {0, 1}), track(1002, {1, 5}), track(35, {0, 1})};
    data.cars = std::move(cars);
    // The price comes off the starting money of a new career, so the balance expected in the
    // career tests depends on it.
    data.startCar = {{"GOLF", 1500.0f}};
    return data;
}

// A negative focus means that nothing is focused and must not reach the index into objects; it
// becomes an empty name.
std::string focusedName(const PackagePlayer& player) {
    const std::int32_t focus = player.focus();
    return focus < 0 ? "" : player.package().objects[static_cast<std::size_t>(focus)].name;
}

// Sends the actions back to back without looking at the state in between, so a step that goes
// astray shows up only in the checks that follow.
void actions(FrontEnd& frontEnd, std::initializer_list<MenuAction> list) {
    for (const MenuAction a : list) frontEnd.onAction(a);
}

using A = MenuAction;

// Building the front end without one of these packages must throw, and the message must name the
// package. The data is made anew on each pass because the constructor takes it by move.
TEST(FrontEnd, MissingRequiredPackageFailsWithItsName) {
    for (const char* name : {"MU_Main_PC.fng", "MU_QuickRaceModeSelect.fng", "MU_QuickRaceTrackSelect.fng",
                             "MU_HorizontalBrowserBack.fng"}) {
        FrontEndData data = demoData();
        std::erase_if(data.packages, [&](const FEngPackage& p) { return p.name == name; });
        EXPECT_EQ(test::errorOf([&] { FrontEnd frontEnd(std::move(data)); }), std::string("FEng-Paket fehlt: ") + name);
    }
}

TEST(FrontEnd, QuickRaceFromTheMainMenuToTheRaceRequest) {
    // The capture has to exist before the front end, because the constructor already shows the
    // main screen and its line heads the expected log.
    LogCapture log;
    FrontEnd frontEnd(demoData());
    EXPECT_EQ(frontEnd.screen(), kScreenMain);
    EXPECT_EQ(focusedName(frontEnd.screenPlayer()), "QuickRace");

    frontEnd.onAction(A::accept);
    ASSERT_EQ(frontEnd.screen(), kScreenMode);
    // Only the modes some track offers, in the mode table's order.
    std::vector<int> modes;
    for (const auto& entry : frontEnd.modeList()) modes.push_back(entry.second);
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 5}));
    const PackagePlayer& modeScreen = frontEnd.screenPlayer();
    // The package has seven mode buttons, and the front end hides those past the end of the mode
    // list and takes them out of the focus order. A button's number is its place in the list and
    // not the mode: Mode_3 stands for mode 5 here.
    for (int k = 1; k <= 7; ++k) {
        const std::int32_t i = modeScreen.objectNamed("Mode_" + std::to_string(k));
        EXPECT_EQ(modeScreen.state(i)->visible, k <= 3) << k;
        EXPECT_EQ(modeScreen.isFocusable(i), k <= 3) << k;
    }
    EXPECT_FALSE(modeScreen.state(modeScreen.objectNamed("splitscreenheader"))->visible);
    EXPECT_EQ(focusedName(modeScreen), "Mode_1");

    actions(frontEnd, {A::down, A::accept});  // sprint
    ASSERT_EQ(frontEnd.screen(), kScreenTrack);
    EXPECT_EQ(frontEnd.chosenMode(), 1);
    EXPECT_EQ(frontEnd.trackList(), (std::vector<int>{1001, 1002, 35}));
    // The assertion ends the test before the next line could dereference a null player.
    ASSERT_NE(frontEnd.backgroundPlayer(), nullptr);
    const PackagePlayer& browser = *frontEnd.backgroundPlayer();
    EXPECT_FALSE(browser.state(browser.objectNamed("UpgradeLevelIcon"))->visible);

    frontEnd.onAction(A::left);  // left on the first track selects the last
    EXPECT_EQ(frontEnd.trackIndex(), 2u);
    EXPECT_EQ(frontEnd.screenPlayer().state(frontEnd.screenPlayer().objectNamed("TrackName"))->text, u"35");
    // From index 2 the first right wraps to 0 and the second reaches 1, which is track 1002.
    frontEnd.onAction(A::right);
    frontEnd.onAction(A::right);
    EXPECT_EQ(frontEnd.trackIndex(), 1u);

    frontEnd.onAction(A::accept);
    ASSERT_EQ(frontEnd.screen(), kScreenCar);
    EXPECT_EQ(frontEnd.backgroundPlayer(), nullptr);
    // Left from car 0 wraps to 2, and the two rights then give 0 and 1. Had left stopped at the
    // first car, the result would be 2.
    actions(frontEnd, {A::left, A::right, A::right});
    EXPECT_EQ(frontEnd.carIndex(), 1u);
    frontEnd.onAction(A::right);
    frontEnd.onAction(A::right);  // right on the last car selects the first
    EXPECT_EQ(frontEnd.carIndex(), 0u);
    EXPECT_FALSE(frontEnd.takeRaceRequest());

    frontEnd.onAction(A::accept);
    const std::optional<app::RaceChoice> race = frontEnd.takeRaceRequest();
    ASSERT_TRUE(race);
    EXPECT_EQ(race->mode, 1);
    EXPECT_EQ(race->track, 1002);
    EXPECT_EQ(race->car, "RX7");
    EXPECT_FALSE(frontEnd.takeRaceRequest());  // taken once

    // The whole log is compared, so an additional line or a changed order fails the test as well
    // as a missing line.
    const std::vector<std::string> expected = {
        "Frontend: MU_Main_PC.fng", "Frontend: MU_QuickRaceModeSelect.fng", "Frontend: MU_QuickRaceTrackSelect.fng",
        "Frontend: MU_QuickRaceCarSelect.fng", "Frontend: Rennen Modus 1, Strecke 1002, Auto RX7"};
    EXPECT_EQ(log.lines(), expected);
}

// Accept three times leads to the car screen and customize from there to tuning. Five backs then
// cross four screen changes, and the fifth finds the main menu and stays there.
TEST(FrontEnd, BackWalksTheQuickRaceInReverseAndQueuesItsSounds) {
    FrontEnd frontEnd(demoData());
    actions(frontEnd, {A::accept, A::accept, A::accept, A::customize});
    ASSERT_EQ(frontEnd.screen(), kScreenTuning);
    // Drops the sounds of the way in, so that the later take holds those of the backs alone.
    frontEnd.takeMenuSounds();
    std::vector<int> screens;
    for (int k = 0; k < 5; ++k) {
        frontEnd.onAction(A::back);
        screens.push_back(frontEnd.screen());
    }
    EXPECT_EQ(screens, (std::vector<int>{kScreenCar, kScreenTrack, kScreenMode, kScreenMain, kScreenMain}));
    // Back on the main menu makes no sound.
    EXPECT_EQ(frontEnd.takeMenuSounds(), (std::vector<int>{5, 5, 5, 5}));
    // Back on the mode screen keeps the chosen mode's focus.
    actions(frontEnd, {A::accept, A::down, A::accept, A::back});
    // The first walk chose Mode_1, which has the focus by default anyway. Choosing the second
    // button this time shows that the focus comes from the chosen mode.
    EXPECT_EQ(focusedName(frontEnd.screenPlayer()), "Mode_2");
}

// An empty car list leaves out the car screen: accept on a track files the request at once, with
// an empty car name, and the track screen stays up.
TEST(FrontEnd, WithoutCarsATrackStartsTheRaceAtOnce) {
    LogCapture log;
    FrontEnd frontEnd(demoData({}));
    // The first mode is circuit, whose list is 1001, 35, so one right selects track 35.
    actions(frontEnd, {A::accept, A::accept, A::right, A::accept});
    EXPECT_EQ(frontEnd.screen(), kScreenTrack);
    const std::optional<app::RaceChoice> race = frontEnd.takeRaceRequest();
    ASSERT_TRUE(race);
    EXPECT_EQ(race->mode, 0);
    EXPECT_EQ(race->track, 35);
    EXPECT_EQ(race->car, "");
    EXPECT_TRUE(log.contains("Frontend: Rennen Modus 0, Strecke 35"));
}

// A track without mode bits leaves the mode list empty and the focus at -1. Arrows and accept must
// cope with that and neither leave the screen nor file a request.
TEST(FrontEnd, NoTrackOffersAnythingSoTheModeScreenHasNothingToPress) {
    FrontEndData data = demoData();
    data.tracks = {track(1001, {})};
    FrontEnd frontEnd(std::move(data));
    frontEnd.onAction(A::accept);
    ASSERT_EQ(frontEnd.screen(), kScreenMode);
    EXPECT_TRUE(frontEnd.modeList().empty());
    EXPECT_EQ(frontEnd.screenPlayer().focus(), -1);
    actions(frontEnd, {A::left, A::right, A::down, A::accept, A::accept});
    EXPECT_EQ(frontEnd.screen(), kScreenMode);
    EXPECT_FALSE(frontEnd.takeRaceRequest());
}

// The rows run from 0 to 8 and wrap at both ends, while the levels stop at their limits. A row's
// number is not the index of the level it edits.
TEST(FrontEnd, TuningRowsWrapAndLevelsStayWithinZeroToThree) {
    FrontEnd frontEnd(demoData());
    actions(frontEnd, {A::accept, A::accept, A::accept, A::customize});
    ASSERT_EQ(frontEnd.screen(), kScreenTuning);
    frontEnd.onAction(A::up);
    EXPECT_EQ(frontEnd.tuningRow(), 8);  // edits level 4
    // Four rights reach the cap of 3 from whatever level the row starts at, so the one left gives
    // 2. Without the cap, a start at 0 would end at 3.
    actions(frontEnd, {A::right, A::right, A::right, A::right, A::left});
    EXPECT_EQ(frontEnd.levels()[4], 2);
    frontEnd.onAction(A::down);
    EXPECT_EQ(frontEnd.tuningRow(), 0);  // edits level 2
    // Left at level 0 must stay there and neither wrap to 3 nor go negative.
    frontEnd.onAction(A::left);
    EXPECT_EQ(frontEnd.levels()[2], 0);
    // Accept starts the race from the tuning screen without going back to the car screen, and the
    // request carries the edited levels along.
    frontEnd.onAction(A::accept);
    const std::optional<app::RaceChoice> race = frontEnd.takeRaceRequest();
    ASSERT_TRUE(race);
    EXPECT_EQ(race->levels[4], 2);
}

// Two filters apply: TAXI drops out by its usage and GHOST because the callback denies that its
// model exists. The cars that remain keep the order of the type table.
TEST(FrontEnd, QuickRaceCarsAreDrivableTypesWithAModel) {
    std::vector<VehicleParams> types(4);
    const char* names[] = {"RX7", "TAXI", "GOLF", "GHOST"};
    for (std::size_t k = 0; k < 4; ++k) types[k].name = names[k];
    types[1].usage = 2;  // traffic
    const auto exists = [](const std::string& car) { return car != "GHOST"; };
    EXPECT_EQ(quickRaceCars(types, exists), (std::vector<std::string>{"RX7", "GOLF"}));
}

TEST(FrontEnd, MainMenuButtonsWithoutAScreenShowTheOkDialog) {
    FrontEnd frontEnd(demoData());
    actions(frontEnd, {A::down, A::down, A::down, A::down});  // Online
    // Removes whatever the four moves queued, so that the check below sees just the sounds of
    // accept and the opening dialog.
    frontEnd.takeMenuSounds();
    frontEnd.onAction(A::accept);
    ASSERT_TRUE(frontEnd.dialogOpen());
    EXPECT_EQ(frontEnd.dialogKind(), 0);
    const PackagePlayer& dialog = *frontEnd.dialogPlayer();
    // The message is set as a string hash and not as text, so the test compares the hash and needs
    // no language table.
    EXPECT_EQ(dialog.state(dialog.objectNamed("message_blurb"))->stringHash, 0xD97A0791u);
    EXPECT_EQ(focusedName(dialog), "button1");
    EXPECT_EQ(frontEnd.takeMenuSounds(), (std::vector<int>{4, 6}));
    // Arrows make no sound under the OK dialog and change nothing.
    frontEnd.onAction(A::up);
    EXPECT_TRUE(frontEnd.takeMenuSounds().empty());
    // Back goes to the dialog and not to the screen below; it closes the OK dialog just as accept
    // does.
    frontEnd.onAction(A::back);
    EXPECT_FALSE(frontEnd.dialogOpen());
    EXPECT_EQ(frontEnd.screen(), kScreenMain);

    // The menu kept its focus on Online while the dialog was open, so one up from there reaches
    // the button above it.
    frontEnd.onAction(A::up);  // Options: no options screen yet
    frontEnd.onAction(A::accept);
    ASSERT_TRUE(frontEnd.dialogOpen());
    EXPECT_EQ(frontEnd.dialogPlayer()->state(frontEnd.dialogPlayer()->objectNamed("message_blurb"))->stringHash,
              0xF3BD7D4Eu);
    frontEnd.onAction(A::accept);
    EXPECT_FALSE(frontEnd.dialogOpen());
}

// The dialog opens with the focus on button2, the cancel button, so an accept without moving first
// does not confirm. The number passed to showConfirmDialog is the one confirmed is asked about
// later, and reusing it after a cancel must not carry over an old answer.
TEST(FrontEnd, ConfirmDialogConfirmsOnlyOnTheFirstButton) {
    FrontEnd frontEnd(demoData());
    frontEnd.showConfirmDialog(3, 0x1234);
    EXPECT_EQ(focusedName(*frontEnd.dialogPlayer()), "button2");
    frontEnd.onAction(A::accept);  // cancel has the focus
    EXPECT_FALSE(frontEnd.dialogOpen());
    EXPECT_FALSE(frontEnd.confirmed(3));

    frontEnd.showConfirmDialog(3, 0x1234);
    frontEnd.onAction(A::left);
    EXPECT_EQ(focusedName(*frontEnd.dialogPlayer()), "button1");
    frontEnd.onAction(A::back);  // back cancels whatever has the focus
    EXPECT_FALSE(frontEnd.confirmed(3));

    frontEnd.showConfirmDialog(3, 0x1234);
    // Moves to the first button, away and back again, so the focus at the moment of accept counts
    // and not an earlier visit.
    actions(frontEnd, {A::left, A::right, A::left, A::accept});
    EXPECT_FALSE(frontEnd.dialogOpen());
    EXPECT_TRUE(frontEnd.confirmed(3));
    EXPECT_EQ(frontEnd.screen(), kScreenMain);
}

// showScreen closes an open dialog when it changes the screen. When it fails it returns false and
// the current screen stays in place.
TEST(FrontEnd, ScreenChangesDropTheDialog) {
    FrontEnd frontEnd(demoData());
    frontEnd.showOkDialog(0x1234);
    ASSERT_TRUE(frontEnd.dialogOpen());
    frontEnd.showScreen(kScreenMode);
    EXPECT_FALSE(frontEnd.dialogOpen());
    // A screen whose package the game lacks is not shown.
    EXPECT_FALSE(frontEnd.showScreen(kScreenNewOrLoad));
    EXPECT_EQ(frontEnd.screen(), kScreenMode);
}

// A career over a small event table: event 0 gives the starting money,
// events 1 and 2 are open from the start, 3 waits for 1.
class CareerScreens : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so a test may change the events and their
    // statuses without affecting the others. The ids equal the positions in the list, which keeps
    // the indexes below readable.
    CareerScreens() {
        career.state.events = {test::careerEvent(0), test::careerEvent(1), test::careerEvent(2),
                               test::careerEvent(3, 0, 0, {1})};
        // One purse per difficulty. A new career starts with the middle one less the price of the
        // start car: 4000 - 1500 = 2500.
        career.state.events[0].cash = {5000, 4000, 3000};
        // Difficulty 2 takes the last entry, the 1300 that the briefing shows as the hard purse.
        career.state.events[2].cash = {1100, 1200, 1300};
    }
    // The front end holds a pointer to this. As a fixture member it outlives the FrontEnd that is
    // local to the test body.
    Career career;
};

// The front end gets no career pointer here, so the career button logs the reason and leaves the
// main menu up.
TEST_F(CareerScreens, WithoutCareerDataTheMainMenuStays) {
    LogCapture log;
    FrontEnd frontEnd(demoData());
    actions(frontEnd, {A::down, A::accept});
    EXPECT_EQ(frontEnd.screen(), kScreenMain);
    EXPECT_TRUE(log.contains("Frontend: Karriere ohne Karrieredaten"));
}

// The full career path: the first entry creates a career and asks for a save, the map lists the
// open events, and the briefing takes the difficulty and files the event. Back then leads out
// again screen by screen.
TEST_F(CareerScreens, EntryMapAndBriefingStartAnEvent) {
    LogCapture log;
    FrontEnd frontEnd(demoData(), &career);
    actions(frontEnd, {A::down, A::accept});
    ASSERT_EQ(frontEnd.screen(), kScreenCareerMenu);
    // The career menu package is recognised by the hash of its upper-cased name and not by the
    // name itself.
    EXPECT_EQ(nameHashUpper(frontEnd.screenPlayer().package().name), kCareerMenuHash);
    EXPECT_TRUE(log.contains("Frontend: neue Karriere (Überspring-Pfad), Auto GOLF, Bargeld 2500"));
    EXPECT_TRUE(frontEnd.takeSaveRequest());
    EXPECT_EQ(career.state.car, "GOLF");
    const PackagePlayer& menu = frontEnd.screenPlayer();
    // Package text needs the doubled dollar sign: displayLines shows it as one, whereas a lone
    // dollar would end the text.
    EXPECT_EQ(menu.state(menu.objectNamed("cashola"))->text, u"$$2500");
    for (const char* name : {"UGRanking", "Magazines", "STATISTICS"})
        EXPECT_FALSE(menu.isFocusable(menu.objectNamed(name))) << name;
    EXPECT_EQ(focusedName(menu), "MapScreen");

    frontEnd.onAction(A::accept);
    ASSERT_EQ(frontEnd.screen(), kScreenMap);
    ASSERT_NE(frontEnd.backgroundPlayer(), nullptr);
    EXPECT_FALSE(frontEnd.backgroundPlayer()->state(frontEnd.backgroundPlayer()->objectNamed("Level"))->visible);
    // Event 0 is not offered for driving, and event 3 is held back until event 1 is won.
    EXPECT_EQ(career.state.openEvents, (std::vector<std::uint32_t>{1, 2}));
    // The list has two entries, so left from index 0 gives index 1, which is event 2.
    frontEnd.onAction(A::left);  // wraps to the last open event
    EXPECT_EQ(frontEnd.eventIndex(), 1u);
    frontEnd.onAction(A::accept);
    ASSERT_EQ(frontEnd.screen(), kScreenBriefing);
    EXPECT_EQ(frontEnd.briefingEvent(), 2u);
    const PackagePlayer& brief = frontEnd.screenPlayer();
    EXPECT_EQ(focusedName(brief), "MEDIUM");
    EXPECT_EQ(brief.state(brief.objectNamed("hard_purse"))->text, u"$$1300");
    EXPECT_FALSE(brief.state(brief.objectNamed("Heads"))->visible);

    // The focus starts on MEDIUM, which is difficulty 1, so one right makes it 2.
    frontEnd.onAction(A::right);  // HARD
    frontEnd.onAction(A::accept);
    const std::optional<CareerEventChoice> chosen = frontEnd.takeCareerEvent();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->event, 2u);
    EXPECT_EQ(chosen->difficulty, 2);
    EXPECT_TRUE(log.contains("Frontend: Karriere Event 2, Schwierigkeit 2"));

    // Filing the event did not leave the briefing, so the first back lands on the map.
    std::vector<int> screens;
    for (int k = 0; k < 3; ++k) {
        frontEnd.onAction(A::back);
        screens.push_back(frontEnd.screen());
    }
    EXPECT_EQ(screens, (std::vector<int>{kScreenMap, kScreenCareerMenu, kScreenMain}));
}

TEST_F(CareerScreens, AnOpenSafetyRaceLocksTheOtherEvents) {
    LogCapture log;
    career.state.events.push_back(test::careerEvent(9, kEventCategorySafetyRace));
    // An already started career keeps the menu from creating a new one, which would discard the
    // state prepared here.
    career.state.startNew("GOLF", 1, 0);
    FrontEnd frontEnd(demoData(), &career);
    actions(frontEnd, {A::down, A::accept, A::accept});  // an active career: no new one
    EXPECT_FALSE(log.anyStartsWith("Frontend: neue Karriere"));
    ASSERT_EQ(frontEnd.screen(), kScreenMap);
    // The status changes only after the map is up, so the lock must be judged when the event is
    // accepted and not when the map is entered.
    career.state.setStatus(9, kStatusOpen);  // a lost race opened the safety race
    // The first accept opens the briefing of event 1 and the second tries to start it. The refusal
    // leaves the briefing up, opens a dialog and files no event.
    actions(frontEnd, {A::accept, A::accept});
    ASSERT_EQ(frontEnd.screen(), kScreenBriefing);
    EXPECT_TRUE(frontEnd.dialogOpen());
    EXPECT_EQ(frontEnd.dialogPlayer()->state(frontEnd.dialogPlayer()->objectNamed("message_blurb"))->stringHash,
              0x9837C6F6u);
    EXPECT_TRUE(log.contains("Frontend: Event 1 gesperrt (erst Safety Race)"));
    EXPECT_FALSE(frontEnd.takeCareerEvent());
}

TEST_F(CareerScreens, MapWithoutOpenEventsDoesNothing) {
    // Event 0 stays because the new career takes its money from it. It leaves the map without an
    // open event, and left and right must then keep the index at 0 instead of wrapping within an
    // empty list.
    career.state.events = {test::careerEvent(0)};
    FrontEnd frontEnd(demoData(), &career);
    actions(frontEnd, {A::down, A::accept, A::accept});
    ASSERT_EQ(frontEnd.screen(), kScreenMap);
    actions(frontEnd, {A::left, A::right, A::accept});
    EXPECT_EQ(frontEnd.screen(), kScreenMap);
    EXPECT_EQ(frontEnd.eventIndex(), 0u);
}

TEST_F(CareerScreens, TheWonFinalClosesTheMapAndSaysSo) {
    career.state.events.push_back(test::careerEvent(kFinalCareerEvent));
    career.state.startNew("GOLF", 1, 0);
    career.state.setStatus(kFinalCareerEvent, kStatusWon);
    FrontEnd frontEnd(demoData(), &career);
    actions(frontEnd, {A::down, A::accept});
    ASSERT_EQ(frontEnd.screen(), kScreenCareerMenu);
    ASSERT_TRUE(frontEnd.dialogOpen());
    EXPECT_EQ(frontEnd.dialogPlayer()->state(frontEnd.dialogPlayer()->objectNamed("message_blurb"))->stringHash,
              0xB0E803E8u);
    // This accept closes the dialog; the one further down reaches the menu itself and must not
    // open the map.
    frontEnd.onAction(A::accept);
    const PackagePlayer& menu = frontEnd.screenPlayer();
    for (const char* name : {"MapScreen", "SAVE", "CUSTOMIZE"}) EXPECT_FALSE(menu.isFocusable(menu.objectNamed(name)));
    frontEnd.onAction(A::accept);
    EXPECT_EQ(frontEnd.screen(), kScreenCareerMenu);
}

// The front end looks up the career menu by this hash, so renaming the demo package would break
// the career tests above. This check points straight at the cause.
TEST(DemoScreens, CareerMenuIsFoundByItsHash) {
    EXPECT_EQ(nameHashUpper(gamegen::kDemoCareerMenuPackage), kCareerMenuHash);
}

}  // namespace
}  // namespace velk::frontend
