/*
 * Checks what follows a race, from the texts of single table rows up to whole runs through the
 * screens. The row tests feed a hand-made RaceOutcome to free functions, while the screen tests
 * build a ResultsScreens on the demo packages and drive it with one update per key press or time
 * step. Without a career the results lead to the statistics or straight to the menu decision. With
 * one, building the screens also records the stage in that career, so an event has to be started
 * first. The tests then read the decision, the shown texts, the log and the career's state.
 */
#include "engine/frontend/results_screens.h"

#include "career/career_fixture.h"
#include "engine/career/career.h"
#include "frontend/player_fixture.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velk::frontend {
namespace {

// Times are in seconds. The player has key 0 in these outcomes and the opponents count up from
// 100.
ResultEntry finisher(std::string name, std::int32_t key, int place, double time) {
    ResultEntry e;
    e.name = std::move(name);
    e.key = key;
    e.finalPlace = place;
    e.finished = true;
    e.time = time;
    return e;
}

// Starts from a finisher with time 0 and then turns the finished flag off, so an entry never
// claims both a finish and a drop-out.
ResultEntry droppedOut(std::string name, std::int32_t key, int place, int reason) {
    ResultEntry e = finisher(std::move(name), key, place, 0);
    e.finished = false;
    e.droppedOut = true;
    e.dropOutReason = reason;
    return e;
}

// The player second behind Jana, Milo knocked out, Rex out with a blown engine.
RaceOutcome fourCarOutcome() {
    RaceOutcome o;
    // The participants stand in a fixed field order with the player first, not by place. Milo's
    // entry starts empty because neither helper sets the knocked-out flag.
    o.participants = {finisher("Spieler", 0, 2, 75.5), finisher("Jana", 100, 1, 70.25), {}, droppedOut("Rex", 102, 4, 6)};
    o.participants[2].name = "Milo";
    o.participants[2].key = 101;
    o.participants[2].finalPlace = 3;
    o.participants[2].knockedOut = true;
    // Participant indices by final place: 1 is Jana, then 0 the player, 2 Milo and 3 Rex.
    o.order = {1, 0, 2, 3};
    return o;
}

std::shared_ptr<const std::vector<FEngPackage>> demoResultsPackageSet() {
    auto packages = std::make_shared<std::vector<FEngPackage>>();
    for (const gamegen::PackageSpec& description : gamegen::demoResultsPackages())
        packages->push_back(*test::packageFrom(description));
    return packages;
}

ScreenActions press(MenuAction action) {
    ScreenActions a;
    a.add(action);
    return a;
}
// For updates in which only time passes.
const ScreenActions kNothing{};

// Needs screens that have a player and an object of that name; neither is checked here.
std::u16string textOf(const ResultsScreens& screens, const char* object) {
    const PackagePlayer* p = screens.player();
    return p->state(p->objectNamed(object))->text;
}
bool shown(const ResultsScreens& screens, const std::string& object) {
    const PackagePlayer* p = screens.player();
    return p->state(p->objectNamed(object))->visible;
}

TEST(ResultsRows, TimesGapsAndWhyADriverDidNotFinish) {
    const RaceOutcome o = fourCarOutcome();
    struct Case {
        std::size_t participant;
        int place;
        std::uint32_t dropOut;
        const char* time;
        const char* gap;
    };
    // The player's 75.5 s read 1:15.50, and less Jana's 70.25 s they leave a gap of 5.25 s. The
    // leader has no gap. Milo and Rex hold final places 3 and 4 but did not finish, so their rows
    // carry place 0 and no time.
    for (const Case c : {Case{0, 2, 0, "1:15.50", "+0:05.25"}, Case{1, 1, 0, "1:10.25", "--"},
                         Case{2, 0, 0, "--:--.--", "--"}, Case{3, 0, kTextBlownEngine, "--:--.--", "--"}}) {
        const StatisticsRow row = statisticsRow(o, c.participant);
        EXPECT_EQ(row.name, o.participants[c.participant].name);
        EXPECT_EQ(row.place, c.place) << c.participant;
        EXPECT_EQ(row.dropOutText, c.dropOut) << c.participant;
        EXPECT_EQ(row.time, c.time) << c.participant;
        EXPECT_EQ(row.gap, c.gap) << c.participant;
    }
    // A knock-out is named only in the result table's time column; the statistics row above gives
    // Milo no drop-out text. A finisher such as Jana has text 0 there, as her time is shown
    // instead.
    EXPECT_EQ(resultTexts(o, 2).timeText, kTextKnockedOut);
    EXPECT_EQ(resultTexts(o, 2).timeFallback, u"Knocked Out");
    EXPECT_EQ(resultTexts(o, 3).timeText, kTextBlownEngine);
    EXPECT_EQ(resultTexts(o, 1).timeText, 0u);

    RaceOutcome other = o;
    // The reason number picks the text: 6 was the blown engine, 2 is a totaled car.
    other.participants[3].dropOutReason = 2;
    EXPECT_EQ(statisticsRow(other, 3).dropOutText, kTextTotaled);
    EXPECT_EQ(resultTexts(other, 3).timeFallback, u"Totaled!");
}

TEST(ResultsRows, GapNeedsALeaderWithATimeAndIsNeverNegative) {
    RaceOutcome o = fourCarOutcome();
    // 69.0 less 70.25 would be -1.25 s; the gap stops at zero.
    o.participants[0].time = 69.0;  // placed second, yet faster: no negative gap
    EXPECT_EQ(statisticsRow(o, 0).gap, "+0:00.00");
    // Jana keeps her first place and her time, yet an entry marked as dropped out does not count
    // as the leader.
    o.participants[1].droppedOut = true;  // no leader left
    EXPECT_EQ(statisticsRow(o, 0).gap, "--");
}

TEST(ResultsRows, DriftRowsCarryTheBestPoints) {
    RaceOutcome o = fourCarOutcome();
    // Drift points take over the gap column, so the player's 5.25 s no longer appear. Jana has no
    // points and keeps the leader's dashes.
    o.participants[0].driftPoints = 12345;
    EXPECT_EQ(resultTexts(o, 0).gap, "Best 12345");
    EXPECT_EQ(resultTexts(o, 1).gap, "--");
}

TEST(ResultsRows, StatisticsInKilometresPerHour) {
    RaceOutcome o = fourCarOutcome();
    // One entry per participant, in the same order as the participants: top speed in metres per
    // second, shifts, perfect shifts. 50 m/s times 3.6 gives 180 km/h.
    o.statistics = {{50.0f, 4, 3}, {}, {}, {}};
    const StatisticsRow row = statisticsRow(o, 0);
    EXPECT_EQ(row.topSpeedKmh, 180);
    EXPECT_EQ(row.perfectShifts, 3);
    EXPECT_EQ(row.shifts, 4);
}

TEST(RaceStatisticsKeeping, TopSpeedAndUpShiftsWithThePerfectOnes) {
    RaceStatistics stats(2);
    struct Frame {
        float speed;
        int gear;
        float quality;
    };
    // Neutral to first is no shift; up 3 and 4 count, the down-shift does not.
    for (const Frame f : {Frame{0, 1, 0}, Frame{5, 2, 0}, Frame{20, 3, 1.0f}, Frame{31, 4, 0.85f}, Frame{-40, 3, 0},
                          Frame{25, 3, 0}})
        stats.observe(0, f.speed, f.gear, f.quality);
    stats.observe(7, 99, 5, 1);  // outside the field: ignored
    // The speed counts by its size, so -40 beats the 31 driven forwards.
    EXPECT_FLOAT_EQ(stats.statistics()[0].topSpeed, 40.0f);
    EXPECT_EQ(stats.statistics()[0].shifts, 2);
    // Of the two counted shifts the one with quality 1.0 is perfect; 0.85 is not enough.
    EXPECT_EQ(stats.statistics()[0].perfectShifts, 1);
    EXPECT_EQ(stats.statistics()[1].shifts, 0);
}

TEST(PostRaceButtonList, ThreeToFiveButtonsByTheKindOfEvent) {
    struct Case {
        bool tournament, further, won;
        std::vector<PostRaceButton> buttons;
    };
    // Each button is a type and a text key. Only a tournament with stages left gets five buttons,
    // ending in type 5; otherwise the first button, type 0, tells whether the event was won.
    // Outside a tournament `further` changes nothing: the fourth case sets it and still gets three
    // buttons.
    const Case cases[] = {
        {true, true, false, {{6, 0x5FCA71B2}, {1, 0x03B7F8AE}, {4, 0x1269C0D9}, {3, 0x4888E03E}, {5, 0x1C8DFAF9}}},
        {true, false, true, {{0, kTextEventWon}, {1, 0x03B7F8AE}, {4, 0x1269C0D9}, {3, 0x4888E03E}}},
        {true, false, false, {{0, kTextEventNotWon}, {1, 0x03B7F8AE}, {4, 0x1269C0D9}, {3, 0x4888E03E}}},
        {false, true, true, {{0, kTextEventWon}, {1, 0x03B7F8AE}, {2, 0x80833FC2}}},
        {false, false, false, {{0, kTextEventNotWon}, {1, 0x03B7F8AE}, {2, 0x80833FC2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(postRaceButtons(c.tournament, c.further, c.won), c.buttons);
    // The five-button list must be readable even when no translated text is at hand, so each of
    // its keys needs a fallback.
    for (const PostRaceButton& b : postRaceButtons(true, true, false)) EXPECT_FALSE(resultsFallbackText(b.text).empty());
}

TEST(QuickRaceResults, AcceptWithoutStatisticsGoesToTheMenuAtOnce) {
    velk::test::LogCapture log;
    // The null career makes this a quick race. The outcome holds no statistics, so accept has no
    // statistics screen to go to.
    ResultsScreens screens(fourCarOutcome(), nullptr, {demoResultsPackageSet(), nullptr});
    EXPECT_TRUE(log.contains("Rennen: Ergebnis"));
    EXPECT_EQ(screens.screen(), ResultsScreen::results);
    // The table in the final order; rows beyond the field are hidden.
    EXPECT_EQ(textOf(screens, "Name_1"), u"Jana");
    EXPECT_EQ(textOf(screens, "Name_2"), u"Spieler");
    // Row 2 is the second entry of the final order, which is participant 0.
    EXPECT_EQ(textOf(screens, "Time_2"), u"1:15.50");
    EXPECT_EQ(textOf(screens, "Gap_2"), u"+0:05.25");
    EXPECT_EQ(textOf(screens, "Time_3"), u"Knocked Out");
    EXPECT_EQ(textOf(screens, "Time_4"), u"Blown Engine");
    EXPECT_TRUE(shown(screens, "Name_4"));
    EXPECT_FALSE(shown(screens, "Name_5"));
    EXPECT_EQ(screens.update(kNothing, 10.0f), ResultsDecision::none);  // waits for the player
    EXPECT_EQ(screens.update(press(MenuAction::accept), 0.1f), ResultsDecision::menu);
}

TEST(QuickRaceResults, StatisticsOfEachDriverWithWrapAround) {
    velk::test::LogCapture log;
    RaceOutcome o = fourCarOutcome();
    // With statistics present, the same accept opens their screen instead of deciding.
    o.statistics = {{50.0f, 4, 3}, {40.0f, 5, 0}, {}, {}};
    ResultsScreens screens(o, nullptr, {demoResultsPackageSet(), nullptr});
    EXPECT_EQ(screens.update(press(MenuAction::accept), 0.1f), ResultsDecision::none);
    ASSERT_EQ(screens.screen(), ResultsScreen::statistics);
    // The statistics begin with the player, not with the winner.
    EXPECT_EQ(screens.statisticsParticipant(), 0u);
    EXPECT_TRUE(log.contains("Rennen: Statistik Spieler 1:15.50, Höchsttempo 180 km/h, 3 von 4 Schaltungen perfekt"));
    EXPECT_EQ(textOf(screens, "StatName"), u"Spieler");
    EXPECT_EQ(textOf(screens, "StatTopSpeed"), u"180 KM/H");
    EXPECT_FALSE(shown(screens, "StatDropOut"));

    screens.update(press(MenuAction::left), 0.1f);
    // Left and right step through the field order, not the final order: left of participant 0
    // wraps to 3, whereas by place Jana would come next.
    EXPECT_EQ(screens.statisticsParticipant(), 3u);
    EXPECT_TRUE(log.contains("Rennen: Statistik Rex --:--.--, Höchsttempo 0 km/h, 0 von 0 Schaltungen perfekt"));
    EXPECT_TRUE(shown(screens, "StatDropOut"));
    EXPECT_EQ(textOf(screens, "StatDropOut"), u"Blown Engine");
    screens.update(press(MenuAction::right), 0.1f);
    EXPECT_EQ(screens.statisticsParticipant(), 0u);
    EXPECT_EQ(screens.update(press(MenuAction::back), 0.1f), ResultsDecision::menu);
}

TEST(QuickRaceResults, WithoutItsPackagesTheMachineStillDecides) {
    velk::test::LogCapture log;
    ResultsScreens screens(fourCarOutcome(), nullptr, {});
    EXPECT_EQ(screens.player(), nullptr);
    EXPECT_TRUE(log.contains("Frontend: FEng-Paket fehlt: PostRaceResults.fng"));
    EXPECT_EQ(screens.update(press(MenuAction::accept), 0.1f), ResultsDecision::menu);
}

// Gives each test a fresh career with two events: 9 is a tournament of three stages, 1 is not a
// tournament. The tests start one of them, record any earlier stages and then build the screens
// for the current one.
class CareerResults : public ::testing::Test {
protected:
    CareerResults() {
        CareerState s;
        CareerEvent cup = velk::test::careerEvent(9, kEventCategoryTournament, 0, {}, 3);
        // Two opponents and the player make the three drivers that stage() places.
        cup.opponents.resize(2);
        cup.opponents[0].name = "Jana";
        cup.opponents[1].name = "Milo";
        s.events = {cup, velk::test::careerEvent(1)};
        s.active = true;
        s.car = "RX7";
        s.cash = 1000;
        RunOptions options;
        career = Career(std::move(s), {}, options);
    }

    // A stage's results in which the player finishes at `playerPlace`.
    static std::vector<StageResult> stage(int playerPlace) {
        std::vector<StageResult> results;
        int opponent = 0;
        for (int place = 1; place <= 3; ++place) {
            // The opponent number advances only on places the player does not take. For place 2
            // the keys are first opponent, player, second opponent, with times of 61, 62 and 63
            // seconds.
            const std::int32_t key = place == playerPlace ? kPlayerKey : kFirstOpponentKey + opponent++;
            results.push_back({key, place, true, 60.0 + place});
        }
        return results;
    }
    // For stages driven before the one on screen; that one is recorded by the screens themselves,
    // from the outcome's stageResults.
    void recordStage(int playerPlace) { career.recordStageResult(stage(playerPlace)); }

    // The race of the current stage, whose results the screens record.
    static RaceOutcome outcomeOf(int playerPlace) {
        RaceOutcome o;
        o.participants = {finisher("Spieler", 0, 1, 61), finisher("Jana", 100, 2, 62), finisher("Milo", 101, 3, 63)};
        o.order = {0, 1, 2};
        // Only the stage results follow `playerPlace`; the participants and their order are the
        // same for every call.
        o.stageResults = stage(playerPlace);
        return o;
    }

    std::shared_ptr<const std::vector<FEngPackage>> packages = demoResultsPackageSet();
    Career career;
};

TEST_F(CareerResults, TournamentStagePassesTheStandingsToAMenuOfFiveButtons) {
    velk::test::LogCapture log;
    career.startEvent(9, 1);
    ResultsScreens screens(outcomeOf(1), &career, {packages, nullptr});
    // The stage's places with their points, recorded in the career.
    EXPECT_EQ(career.totalPoints(kPlayerKey), 8);
    EXPECT_EQ(textOf(screens, "Title"), u"STAGE 1 OF 3");
    // In a career the rows come from the stage results: the name is the career's "Player", not the
    // outcome's "Spieler", and the gap column holds points.
    EXPECT_EQ(textOf(screens, "Name_1"), u"Player");
    EXPECT_EQ(textOf(screens, "Gap_1"), u"8");
    EXPECT_EQ(textOf(screens, "Gap_3"), u"4");

    screens.update(press(MenuAction::accept), 0.1f);
    ASSERT_EQ(screens.screen(), ResultsScreen::standings);
    EXPECT_TRUE(log.contains("Karriere: Gesamtwertung nach Etappe 1 von 3"));
    EXPECT_EQ(textOf(screens, "Title"), u"STANDINGS");
    EXPECT_EQ(textOf(screens, "Name_2"), u"Jana");
    screens.update(press(MenuAction::accept), 0.1f);
    ASSERT_EQ(screens.screen(), ResultsScreen::menu);
    EXPECT_TRUE(log.contains("Karriere: Menü nach dem Rennen (5 Knöpfe)"));
    EXPECT_EQ(screens.buttons().size(), 5u);
    EXPECT_EQ(screens.focusedButton(), 0u);  // a player chooses: the first button
    EXPECT_EQ(textOf(screens, "Button_5"), u"NEXT STAGE");
    EXPECT_EQ(screens.update(kNothing, 100.0f), ResultsDecision::none);

    // Up from the first button wraps to the last: the next stage.
    screens.update(press(MenuAction::up), 0.1f);
    EXPECT_EQ(screens.focusedButton(), 4u);
    EXPECT_EQ(screens.update(press(MenuAction::accept), 0.1f), ResultsDecision::careerStage);
    // The stage index counts from 0, so 1 is the second stage, while the title above counts from
    // 1.
    EXPECT_EQ(career.currentEvent->stage, 1);
}

TEST_F(CareerResults, MenuButtonsActOnTheEvent) {
    struct Case {
        int downs;  // from the first button
        ResultsDecision decision;
        int stageAfter;
        bool stageResultsKept;
    };
    // Quit the tournament, results (nothing), restart, retry the stage.
    for (const Case c : {Case{0, ResultsDecision::careerContinuation, 1, true}, Case{1, ResultsDecision::none, 1, true},
                         Case{2, ResultsDecision::careerStage, 0, false}, Case{3, ResultsDecision::careerStage, 1, false}}) {
        velk::test::LogCapture log;
        // All cases share one career, so starting the event has to wipe what the case before left
        // behind: stage index and results.
        career.startEvent(9, 1);
        recordStage(1);
        career.nextStage();
        // Stage 0 is recorded and left, and building the screens records stage 1. Both stages
        // therefore hold results before a button acts.
        ResultsScreens screens(outcomeOf(2), &career, {packages, nullptr});
        screens.update(press(MenuAction::accept), 0.1f);
        screens.update(press(MenuAction::accept), 0.1f);
        ASSERT_EQ(screens.screen(), ResultsScreen::menu);
        // The buttons in order are types 6, 1, 4, 3 and 5, so the number of downs is the index of
        // the one pressed.
        for (int k = 0; k < c.downs; ++k) screens.update(press(MenuAction::down), 0.1f);
        EXPECT_EQ(screens.update(press(MenuAction::accept), 0.1f), c.decision) << c.downs;
        EXPECT_EQ(career.currentEvent->stage, c.stageAfter) << c.downs;
        // Restarting empties both stages and returns to index 0. Retrying empties only the current
        // stage and stays at index 1, so the points of the stage before remain.
        EXPECT_EQ(!career.currentEvent->results[1].empty(), c.stageResultsKept) << c.downs;
        EXPECT_EQ(career.currentEvent->results[0].empty(), c.downs == 2) << c.downs;
    }
}

TEST_F(CareerResults, LastStageOfAWonTournamentOffersItsWinnings) {
    career.startEvent(9, 1);
    // Two of three stages are won and left, which puts the career on the last one; the screens add
    // the third win.
    for (int driven = 0; driven < 2; ++driven) {
        recordStage(1);
        ASSERT_TRUE(career.nextStage());
    }
    ResultsScreens screens(outcomeOf(1), &career, {packages, nullptr}, 1.5f);
    // Each step of 2 s exceeds the 1.5 s wait, yet one update moves on by one screen at most:
    // results to standings, standings to menu, and only then the decision.
    EXPECT_EQ(screens.update(kNothing, 2.0f), ResultsDecision::none);
    EXPECT_EQ(screens.update(kNothing, 2.0f), ResultsDecision::none);
    ASSERT_EQ(screens.screen(), ResultsScreen::menu);
    // No stage is left, so the list opens with the button for a won event, and the waiting run
    // takes that one.
    EXPECT_EQ(screens.buttons().front(), (PostRaceButton{0, kTextEventWon}));
    EXPECT_EQ(screens.buttons().size(), 4u);
    EXPECT_EQ(screens.update(kNothing, 2.0f), ResultsDecision::careerContinuation);
}

TEST_F(CareerResults, AutomaticRunWaitsOnEveryScreenAndContinuesTheTournament) {
    career.startEvent(9, 1);
    ResultsScreens screens(outcomeOf(2), &career, {packages, nullptr}, 1.5f);
    EXPECT_EQ(screens.update(kNothing, 1.0f), ResultsDecision::none);
    EXPECT_EQ(screens.screen(), ResultsScreen::results);
    // 1 s is short of the 1.5 s wait and 2 s are past it, so every screen takes two of these
    // steps.
    EXPECT_EQ(screens.update(kNothing, 1.0f), ResultsDecision::none);
    ASSERT_EQ(screens.screen(), ResultsScreen::standings);
    // The timer started again with the screen: the standings do not act at once.
    EXPECT_FLOAT_EQ(screens.timer(), 0.0f);
    screens.update(kNothing, 1.0f);
    EXPECT_EQ(screens.screen(), ResultsScreen::standings);
    screens.update(kNothing, 1.0f);
    ASSERT_EQ(screens.screen(), ResultsScreen::menu);
    // Stages are left: the button that goes on to the next one has the focus.
    EXPECT_EQ(screens.buttons()[screens.focusedButton()].type, 5);
    EXPECT_EQ(screens.update(kNothing, 1.0f), ResultsDecision::none);
    EXPECT_EQ(screens.update(kNothing, 1.0f), ResultsDecision::careerStage);
    EXPECT_EQ(career.currentEvent->stage, 1);
}

TEST_F(CareerResults, OtherCareerEventsGoFromTheResultsToTheMenu) {
    velk::test::LogCapture log;
    career.startEvent(1, 0);
    RaceOutcome alone = outcomeOf(1);
    // The player is the only driver with a stage result, so a single place is recorded.
    alone.stageResults = {{kPlayerKey, 1, true, 61}};
    ResultsScreens screens(alone, &career, {packages, nullptr}, 1.5f);
    // The results show, then the career logs the stage's places.
    const std::vector<std::string>& lines = log.lines();
    const auto shownAt = std::find(lines.begin(), lines.end(), "Rennen: Ergebnis");
    ASSERT_NE(shownAt, lines.end());
    // The search begins at the results line, so a place logged before it would not be found.
    ASSERT_NE(std::find(shownAt, lines.end(), "Karriere: Platz 1 Player (RX7), Punkte 8, gesamt 8"), lines.end());
    EXPECT_EQ(textOf(screens, "Title"), u"RESULTS");
    screens.update(kNothing, 2.0f);
    // A single timed step leads from the results to the menu; the standings belong to tournaments.
    ASSERT_EQ(screens.screen(), ResultsScreen::menu);
    EXPECT_FALSE(log.anyStartsWith("Karriere: Gesamtwertung"));
    EXPECT_TRUE(log.contains("Karriere: Menü nach dem Rennen (3 Knöpfe)"));
    EXPECT_FALSE(shown(screens, "Button_4"));
    // The fallback text of a won event; first place in the only stage wins it.
    EXPECT_EQ(textOf(screens, "Button_1"), u"COLLECT WINNINGS");
    EXPECT_EQ(screens.focusedButton(), 0u);
    EXPECT_EQ(screens.update(kNothing, 2.0f), ResultsDecision::careerContinuation);
}

}  // namespace
}  // namespace velk::frontend
