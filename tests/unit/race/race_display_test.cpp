/*
 * Checks the display shown during a race, from the format of a single time up to where a needle's
 * tip lands. computeDisplay turns a DisplayInput into texts, visible groups, angles and fills, and
 * the first tests read that result directly. The later ones build a PackagePlayer from a demo
 * package, hand it to a RaceDisplay, call update and then read the objects back by name. The last
 * tests cover which package a kind of race gets, what happens when it is absent, and a bundle
 * written to disk and loaded again.
 */
#include "engine/race/race_display.h"

#include "engine/data/name_hash.h"
#include "frontend/player_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "engine/data/file_access.h"
#include "engine/render/texture_pack.h"
#include "tools/gamegen/demo_textures.h"
#include "tools/gamegen/demo_race_display.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace velk {
namespace {

using frontend::PackagePlayer;

// dashes asks for the placeholder of a time that is not there, and plus for a sign in front of
// values that are not negative.
struct TimeCase {
    std::int64_t units;
    bool dashes, plus;
    const char* text;
};

class TimeTemplate : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTemplate, WritesEveryFieldInsideItsTemplate) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(formatDisplayTime(c.units, c.dashes, c.plus), c.text);
}

// The cases below rest on 4000 units to the second: 1000 units print as 25 hundredths and 2000 as
// 50.
constexpr std::int64_t kSecond = kTimeUnitsPerSecond;

// Below an hour the fields are minutes, seconds and hundredths, from an hour on hours, minutes and
// seconds. A hundredth is 40 units, which decides the carries: 3984 / 40 = 99.6 rounds up into the
// next second, 3979 / 40 = 99.475 stays at 99, and 3980 / 40 = 99.5 rounds up and carries through
// to the hour form. A sign takes the place of a leading blank or zero; -12 minutes has neither, so
// its text grows by one. The smallest 64-bit value has no positive counterpart, so its magnitude
// cannot come from plain negation.
INSTANTIATE_TEST_SUITE_P(
    DisplayTime, TimeTemplate,
    ::testing::Values(TimeCase{0, false, false, " 0:00:00"}, TimeCase{0, true, false, "    0:--"},
                      TimeCase{5 * kSecond + 1000, false, false, " 0:05:25"},
                      TimeCase{75 * kSecond + 2000, false, false, "01:15:50"},
                      TimeCase{(3600 + 2 * 60 + 3) * kSecond, false, false, "01h:02:03"},
                      // 100 hours and beyond stay inside the hours' two places.
                      TimeCase{100 * 3600 * kSecond, false, false, "99h:59:59"},
                      TimeCase{std::numeric_limits<std::int64_t>::max(), false, false, "99h:59:59"},
                      TimeCase{-(5 * kSecond + 1000), false, false, "-0:05:25"},
                      TimeCase{-(75 * kSecond + 2000), false, false, "-1:15:50"},
                      // A sign never overwrites a digit that counts.
                      TimeCase{-(12 * 60) * kSecond, false, false, "-12:00:00"},
                      TimeCase{std::numeric_limits<std::int64_t>::min(), false, false, "-99h:59:59"},
                      TimeCase{kSecond + 2000, false, true, "+0:01:50"}, TimeCase{0, false, true, "+0:00:00"},
                      // Rounded to hundredths before the split: 59.996 s is a whole minute.
                      TimeCase{59 * kSecond + 3984, false, false, "01:00:00"},
                      TimeCase{59 * kSecond + 3979, false, false, " 0:59:99"},
                      TimeCase{3599 * kSecond + 3980, false, false, "01h:00:00"}));

TEST(DisplayTime, SecondsBecomeUnitsWithoutOverflow) {
    EXPECT_EQ(displayTimeUnits(1.5f), 6000);
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these must
    // be caught before the conversion. NaN becomes 0, and the huge values end at the formatter's
    // limits.
    EXPECT_EQ(displayTimeUnits(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(formatDisplayTime(displayTimeUnits(std::numeric_limits<float>::infinity())), "99h:59:59");
    EXPECT_EQ(formatDisplayTime(displayTimeUnits(-1e30f)), "-99h:59:59");
}

TEST(DisplayPackage, DriftAndDragHaveTheirOwnAndEveryOtherKindTheSingleRace) {
    EXPECT_STREQ(displayPackageFor("drift"), "HUD_Drift.fng");
    EXPECT_STREQ(displayPackageFor("drag"), "drag_HUD_test.fng");
    // An empty or unknown kind is no error: it gets the single race's name rather than null.
    for (const char* kind : {"circuit", "sprint", "knockout", "", "anything"})
        EXPECT_STREQ(displayPackageFor(kind), "HUD_SingleRace.fng") << kind;
}

// laps is 0 when the race has no fixed number of laps; the count behind the lap is then hidden.
struct LapCase {
    int counted, laps;
    const char* lap;
    bool lapCountShown;
};

class LapNumber : public ::testing::TestWithParam<LapCase> {};

TEST_P(LapNumber, IsCountedPlusOneBetweenOneAndTheLaps) {
    const LapCase& c = GetParam();
    DisplayInput in;
    in.state = RaceState::Running;
    in.lapsCounted = c.counted;
    in.laps = c.laps;
    const DisplayState s = computeDisplay(in);
    EXPECT_EQ(s.texts.at("LapNumber"), c.lap);
    EXPECT_EQ(s.shown.at("NumberLaps"), c.lapCountShown);
}

// The shown lap is counted + 1, held between 1 and laps: 1 of 3 gives 2, while 3 of 3 would give 4
// and stays at 3. With no laps to hold it, 150 + 1 stops at 99, the most two places can show.
INSTANTIATE_TEST_SUITE_P(RaceDisplay, LapNumber,
                         ::testing::Values(LapCase{0, 3, " 1", true}, LapCase{1, 3, " 2", true},
                                           // Reversing over the line takes a lap away.
                                           LapCase{-1, 3, " 1", true}, LapCase{-5, 3, " 1", true},
                                           LapCase{3, 3, " 3", true}, LapCase{7, 3, " 3", true},
                                           LapCase{150, 0, "99", false}, LapCase{4, 0, " 5", false}));

TEST(RaceDisplayState, LapTimeHoldsTheCompletedLapForThreeSeconds) {
    DisplayInput in;
    in.state = RaceState::Running;
    in.lapTime = 1.0f;
    in.lastLapTime = 62.5f;
    in.bestLap = 62.5f;
    // One second after the line the finished lap's 62.5 s still stands in for the running 1.0 s.
    // At 3.5 s the hold is over and the running time is back.
    in.sinceLap = 1.0f;
    EXPECT_EQ(computeDisplay(in).texts.at("CurrentLapTime"), "01:02:50");
    in.sinceLap = 3.5f;
    in.lapTime = 3.5f;
    EXPECT_EQ(computeDisplay(in).texts.at("CurrentLapTime"), " 0:03:50");
    EXPECT_EQ(computeDisplay(in).texts.at("BestLapTime"), "01:02:50");
    // A best lap of 0 means that none has been set, so it shows dashes and not a time of zero.
    in.bestLap = 0;
    EXPECT_EQ(computeDisplay(in).texts.at("BestLapTime"), "    0:--");
}

TEST(RaceDisplayState, PlacesAndSplits) {
    DisplayInput in;
    in.state = RaceState::Running;
    // 11 takes TH although it ends in 1, while 22 takes ND, so the last digit alone does not
    // decide. The first entry spells out std::pair because the list's element type is deduced from
    // it.
    for (const auto& [place, nth] : {std::pair{1, "ST"}, {2, "ND"}, {3, "RD"}, {4, "TH"}, {11, "TH"}, {22, "ND"}}) {
        in.place = place;
        EXPECT_EQ(computeDisplay(in).texts.at("RacePositionNth"), nth) << place;
    }
    in.split = -1.25f;
    // A split stays up for a while after it was taken: it is there at 1 s and gone at 4 s. Being
    // ahead gives the negative sign.
    in.sinceSplit = 1;
    DisplayState s = computeDisplay(in);
    EXPECT_TRUE(s.has(DisplayGroup::splits));
    EXPECT_EQ(s.texts.at("SplitTimeLapTime"), "-0:01:25");
    in.sinceSplit = 4;
    EXPECT_FALSE(computeDisplay(in).has(DisplayGroup::splits));
}

TEST(RaceDisplayState, GroupsFollowKindAndRaceState) {
    DisplayInput in;
    in.state = RaceState::Running;
    DisplayState s = computeDisplay(in);
    EXPECT_TRUE(s.has(DisplayGroup::position));
    EXPECT_TRUE(s.has(DisplayGroup::laps));
    EXPECT_FALSE(s.has(DisplayGroup::wrongWay));
    EXPECT_FALSE(s.has(DisplayGroup::raceOver));
    EXPECT_FALSE(s.has(DisplayGroup::drift));

    in.wrongWay = true;
    EXPECT_TRUE(computeDisplay(in).has(DisplayGroup::wrongWay));
    // wrongWay is still set here: the countdown alone suppresses the warning.
    in.state = RaceState::Countdown;
    EXPECT_FALSE(computeDisplay(in).has(DisplayGroup::wrongWay));

    in.state = RaceState::Running;
    // wrongWay is still set here too, so this also shows that a finished race takes the warning
    // away together with the position.
    in.done = true;
    s = computeDisplay(in);
    EXPECT_TRUE(s.has(DisplayGroup::raceOver));
    EXPECT_FALSE(s.has(DisplayGroup::position));
    EXPECT_FALSE(s.has(DisplayGroup::wrongWay));

    in = {};
    // The input was reset just above, so done and wrongWay from the earlier steps cannot influence
    // the groups of the other kinds.
    in.kind = "drift";
    s = computeDisplay(in);
    EXPECT_TRUE(s.has(DisplayGroup::drift));
    EXPECT_TRUE(s.has(DisplayGroup::leaderBoard));
    EXPECT_FALSE(s.has(DisplayGroup::position));

    in.kind = "drag";
    s = computeDisplay(in);
    EXPECT_TRUE(s.has(DisplayGroup::drag));
    EXPECT_FALSE(s.has(DisplayGroup::laps));
    EXPECT_TRUE(s.has(DisplayGroup::position));
}

// The first four values go in, the last four are expected. The tachometer sweeps from -120 to 120
// degrees, so a share s of the redline gives -120 + 240 * s: 3500 of 7000 is 0.5 and the needle
// stands at 0. The drift needle stands at 90 plus the slip, with the slip held to 180 either way:
// 30 gives 120, 200 gives 270.
struct GaugeCase {
    float rpm, redline, nitrous, slip;
    float tach, revs, nos, drift;  // needle degrees, bar shares, needle degrees
};

TEST(RaceDisplayState, GaugesTurnAndFillWithRevsNitrousAndSlip) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The redline scales the revs, so 1750 of 3500 reads the same as 3500 of 7000. A redline of 0
    // is not divided by: 3500 rpm then still reads as half, just as it does with 7000.
    const GaugeCase cases[] = {
        {0, 7000, 1, 0, -120, 0, 1, 90},
        {3500, 7000, 0.5f, 30, 0, 0.5f, 0.5f, 120},
        {7000, 7000, 0, -30, 120, 1, 0, 60},
        // Past the redline and beyond a full tank the gauges stop at their ends.
        {9000, 7000, 1.5f, 200, 120, 1, 1, 270},
        {1750, 3500, -0.2f, -200, 0, 0.5f, 0, -90},
        // Values that are not numbers, or no redline, leave the gauges at rest.
        {nan, 7000, nan, nan, -120, 0, 0, 90},
        {3500, 0, 0, 0, 0, 0.5f, 0, 90},
    };
    for (const GaugeCase& c : cases) {
        DisplayInput in;
        in.state = RaceState::Running;
        in.rpm = c.rpm;
        in.redline = c.redline;
        in.nitrous = c.nitrous;
        in.slipDegrees = c.slip;
        const DisplayState s = computeDisplay(in);
        EXPECT_FLOAT_EQ(s.angles.at("3rdPersonNeedle"), c.tach) << c.rpm;
        EXPECT_FLOAT_EQ(s.fills.at("rpm_fill"), c.revs) << c.rpm;
        EXPECT_FLOAT_EQ(s.fills.at("nos_fill"), c.nos) << c.nitrous;
        EXPECT_FLOAT_EQ(s.angles.at("3rdperson_driftometer"), c.drift) << c.slip;
    }
}

std::shared_ptr<const frontend::FEngPackage> demo(const gamegen::PackageSpec& description) {
    return frontend::test::packageFrom(description);
}

// A name the package does not hold gives a marker text, so a failed comparison shows the cause
// instead of ending the run on a null pointer.
std::string textOf(const PackagePlayer& p, const char* name) {
    const frontend::ObjectState* s = p.state(p.objectNamed(name));
    if (!s) return "<missing>";
    return {s->text.begin(), s->text.end()};
}

bool shown(const PackagePlayer& p, const char* name) { return p.isShown(p.objectNamed(name)); }

// A script is recognised by its id, the nameHashUpper of its name. An object that is missing or
// has no current script counts as not playing.
bool playing(const PackagePlayer& p, const char* name, const char* script) {
    const frontend::ObjectState* s = p.state(p.objectNamed(name));
    return s && s->script && s->script->id == nameHashUpper(script);
}

TEST(RaceDisplay, SingleRaceShowsPlaceLapsAndWrongWayWithItsScripts) {
    PackagePlayer player(demo(gamegen::demoSingleRaceDisplay()));
    // The display writes into this player and not into a copy, which is why the tests can read the
    // results from it. The player therefore has to be created first and outlive the display.
    RaceDisplay display(player);
    EXPECT_FALSE(display.objects(DisplayGroup::position).empty());

    DisplayInput in;
    in.state = RaceState::Running;
    in.place = 2;
    in.racers = 4;
    in.laps = 3;
    in.lapsCounted = 1;
    // 83.25 s is 1 minute, 23 seconds and 25 hundredths.
    in.raceTime = 83.25f;
    display.update(in, 16);
    EXPECT_EQ(textOf(player, "RacePositionNumber"), "2");
    EXPECT_EQ(textOf(player, "RacePositionNth"), "ND");
    EXPECT_EQ(textOf(player, "NumberRacers"), "/4");
    EXPECT_EQ(textOf(player, "LapNumber"), " 2");
    EXPECT_EQ(textOf(player, "NumberLaps"), "/ 3");
    EXPECT_EQ(textOf(player, "RaceTime"), "01:23:25");
    EXPECT_FALSE(shown(player, "WrongWayText"));
    EXPECT_FALSE(shown(player, "RaceOverMessage"));

    in.wrongWay = true;
    display.update(in, 16);
    EXPECT_TRUE(shown(player, "WrongWayText"));
    EXPECT_TRUE(playing(player, "WrongWayText", "Blink"));
    EXPECT_TRUE(playing(player, "WrongWayImage", "Blink"));

    // The warning is cleared in the same update that ends the race, so a single call both hides
    // groups and starts the closing message with its script.
    in.wrongWay = false;
    in.done = true;
    display.update(in, 16);
    EXPECT_FALSE(shown(player, "WrongWayText"));
    EXPECT_FALSE(shown(player, "RacePositionNumber"));
    EXPECT_TRUE(shown(player, "RaceOverMessage"));
    EXPECT_TRUE(playing(player, "RaceOverMessage", "ZoomIn"));
    EXPECT_EQ(textOf(player, "RaceOverMessage"), "FINISHED");
}

TEST(RaceDisplay, HiddenGroupIsNotWrittenUntilShownAgain) {
    PackagePlayer player(demo(gamegen::demoSingleRaceDisplay()));
    RaceDisplay display(player);
    DisplayInput in;
    in.state = RaceState::Running;
    in.place = 3;
    display.update(in, 16);
    in.done = true;
    // The new place arrives in the same update that hides the position group, so the text keeps
    // the old 3. Once the group is back the current value must be written at once, or a stale
    // place would be seen.
    in.place = 1;
    display.update(in, 16);
    EXPECT_EQ(textOf(player, "RacePositionNumber"), "3");
    in.done = false;
    display.update(in, 16);
    EXPECT_EQ(textOf(player, "RacePositionNumber"), "1");
    EXPECT_TRUE(playing(player, "3rdPersonSpeed", "FadeIn"));
}

TEST(RaceDisplay, NewBestLapIsHighlighted) {
    PackagePlayer player(demo(gamegen::demoSingleRaceDisplay()));
    RaceDisplay display(player);
    DisplayInput in;
    in.state = RaceState::Running;
    display.update(in, 16);
    EXPECT_FALSE(playing(player, "BestLapTime", "Highlight"));
    // Going from no best lap (0) to 70 s counts as a new best and starts the script; the first
    // update, still without a best lap, must not.
    in.bestLap = 70;
    display.update(in, 16);
    EXPECT_EQ(textOf(player, "BestLapTime"), "01:10:00");
    EXPECT_TRUE(playing(player, "BestLapTime", "Highlight"));
}

TEST(RaceDisplay, DriftBoardHidesEntriesBeyondTheListAndMultiplierScriptsRunOnce) {
    PackagePlayer player(demo(gamegen::demoDriftDisplay()));
    RaceDisplay display(player);
    DisplayInput in;
    in.kind = "drift";
    in.state = RaceState::Running;
    // Two leaders for a board with more rows: the first two rows are filled, and the others must
    // vanish with their backing, number and text.
    in.leaders = {{"Spieler", 1200}, {"Kim", 900}};
    in.driftTotal = 1200;
    in.driftRun = 340;
    in.multiplier = 3;
    // The angle is shown rounded and without its sign, so -37.4 reads 37.
    in.slipDegrees = -37.4f;
    in.losingMultiplier = true;
    display.update(in, 16);
    EXPECT_EQ(textOf(player, "LeaderText_1"), "1:");
    EXPECT_EQ(textOf(player, "LBData_1"), "Spieler 1200");
    EXPECT_EQ(textOf(player, "LeaderText_2"), "2:");
    EXPECT_EQ(textOf(player, "LBData_2"), "Kim 900");
    EXPECT_TRUE(shown(player, "LBBacking_2"));
    EXPECT_FALSE(shown(player, "LBBacking_3"));
    EXPECT_FALSE(shown(player, "LBData_3"));
    EXPECT_FALSE(shown(player, "LeaderText_4"));
    EXPECT_EQ(textOf(player, "SP_DATA"), "1200");
    EXPECT_EQ(textOf(player, "SP_Drift_Point"), "340");
    EXPECT_EQ(textOf(player, "drift_multiplier_text"), "X3");
    EXPECT_EQ(textOf(player, "3rdperson_Angle_degrees"), "37");
    // The comment names the multiplier that can be gained next, 3 + 1, and not the current one.
    EXPECT_EQ(textOf(player, "Comment_DATA"), "GAIN X4 WITH");
    // Dashes stand in for the speed until the car is too slow to gain and a speed to reach is
    // given.
    EXPECT_EQ(textOf(player, "SpeedTrap_Speed_DATA"), "----");
    EXPECT_FALSE(shown(player, "SlowMessage"));

    // Still losing a frame later: the script goes on rather than restarting.
    ASSERT_TRUE(playing(player, "drift_multiplier_text", "LosingMult"));
    const float started = player.state(player.objectNamed("drift_multiplier_text"))->time;
    display.update(in, 100);
    EXPECT_TRUE(playing(player, "drift_multiplier_text", "LosingMult"));
    EXPECT_GT(player.state(player.objectNamed("drift_multiplier_text"))->time, started);

    // Both flags act on the same text object, so the script for being too slow has to take over
    // from the one for losing the multiplier.
    in.losingMultiplier = false;
    in.tooSlowToGain = true;
    in.gainSpeedKmh = 88.4f;
    display.update(in, 16);
    EXPECT_TRUE(playing(player, "drift_multiplier_text", "TooSlowToGain"));
    EXPECT_TRUE(shown(player, "SlowMessage"));
    EXPECT_EQ(textOf(player, "SpeedTrap_Speed_DATA"), "88");
}

TEST(RaceDisplay, DragShowsItsShiftMessageAndHeatButNoLaps) {
    PackagePlayer player(demo(gamegen::demoDragDisplay()));
    RaceDisplay display(player);
    DisplayInput in;
    in.kind = "drag";
    in.state = RaceState::Running;
    // The heat gauge comes with the kind of race itself, while the shift message also needs
    // shiftNow, so this first update must leave it hidden.
    display.update(in, 16);
    EXPECT_TRUE(shown(player, "heat_fill"));
    EXPECT_TRUE(shown(player, "heat_lines"));
    EXPECT_FALSE(shown(player, "ShiftMessage"));
    EXPECT_TRUE(shown(player, "RacePositionNumber"));
    in.shiftNow = true;
    display.update(in, 16);
    EXPECT_TRUE(shown(player, "ShiftMessage"));
}

// Where a point of an object's own square lands (-0.5..0.5 each way).
std::pair<float, float> pointOf(const PackagePlayer& p, const char* name, float x, float y) {
    const frontend::ObjectTransform t = p.transform(p.objectNamed(name));
    const auto& d = p.state(p.objectNamed(name))->data;
    // The object's data holds 32-bit words, so the size is read by reinterpreting the bits as
    // floats, width first and height next to it. Converting the numbers instead would give
    // nonsense.
    const float w = std::bit_cast<float>(d[frontend::feng::kSize]), h = std::bit_cast<float>(d[frontend::feng::kSize + 1]);
    // The point is scaled by the size, then turned by the transform and moved last. (-0.5, 0) is
    // thus the middle of the left edge, wherever the object has been turned to.
    return {t.x + t.xx * x * w + t.yx * y * h, t.y + t.xy * x * w + t.yy * y * h};
}

// The tolerance takes up the rounding of sines and cosines. what tells the points apart, since a
// failure is reported from these lines and not from the caller's.
void expectNear(std::pair<float, float> got, std::pair<float, float> want, const char* what) {
    EXPECT_NEAR(got.first, want.first, 0.01f) << what;
    EXPECT_NEAR(got.second, want.second, 0.01f) << what;
}

TEST(RaceDisplay, NeedlesTurnOnTheirPivotsAndBarsKeepTheirLeftEdge) {
    PackagePlayer player(demo(gamegen::demoDriftDisplay()));
    RaceDisplay display(player);
    DisplayInput in;
    in.kind = "drift";
    in.state = RaceState::Running;
    in.rpm = 3500;
    in.redline = 7000;
    in.nitrous = 0.25f;
    in.slipDegrees = 30;
    display.update(in, 16);

    // The picture's y grows downwards, so a tip above its pivot has the smaller y: up is the
    // pivot's y minus the length.
    const float l = gamegen::kDemoNeedleLength, pi = 3.14159265f;
    const float driftX = gamegen::kDemoDriftPivotX, driftY = gamegen::kDemoDriftPivotY;
    // Slip 30 degrees: turned by 120, the needle's far end 30 degrees right of up.
    expectNear(pointOf(player, "DriftNeedleBar", -0.5f, 0), {driftX + l * std::sin(pi / 6), driftY - l * std::cos(pi / 6)},
               "drift needle tip");
    // The near end has to stay on the pivot at any angle. A needle turned about its own middle
    // would fail here even with the right angle.
    expectNear(pointOf(player, "DriftNeedleBar", 0.5f, 0), {driftX, driftY}, "drift needle foot");
    // Half the redline: the tachometer's needle straight up.
    const float tachX = gamegen::kDemoTachPivotX, tachY = gamegen::kDemoTachPivotY;
    expectNear(pointOf(player, "TachNeedleBar", 0, -0.5f), {tachX, tachY - l}, "tach needle tip");

    // The bar is centred on kDemoBarX at full width, so its left edge lies half a width before
    // that. A partly filled bar must keep this edge and shorten from the right; shrinking about
    // the centre would move both ends.
    const float left = gamegen::kDemoBarX - gamegen::kDemoBarWidth / 2;
    expectNear(pointOf(player, "rpm_fill", -0.5f, 0), {left, gamegen::kDemoRpmBarY}, "revs bar left");
    expectNear(pointOf(player, "rpm_fill", 0.5f, 0), {left + gamegen::kDemoBarWidth / 2, gamegen::kDemoRpmBarY},
               "revs bar right");
    expectNear(pointOf(player, "nos_fill", 0.5f, 0), {left + gamegen::kDemoBarWidth / 4, gamegen::kDemoNosBarY},
               "nitrous bar right");
    // The texture is cut to the same quarter as the bar, so the picture is cropped and not
    // squeezed into the shorter width.
    EXPECT_FLOAT_EQ(std::bit_cast<float>(player.state(player.objectNamed("nos_fill"))->data[frontend::feng::kTexCoords + 2]),
                    0.25f);

    // At the redline, sliding the other way; the scripts of the needles' groups run on.
    in.rpm = 7000;
    // A slip of -90 gives a needle angle of 0, at which the drift needle points straight left. The
    // full revs put the tachometer at 120 degrees, a tip to the right of its pivot and below it.
    in.slipDegrees = -90;
    display.update(in, 16);
    expectNear(pointOf(player, "DriftNeedleBar", -0.5f, 0), {driftX - l, driftY}, "drift needle tip at -90");
    expectNear(pointOf(player, "TachNeedleBar", 0, -0.5f),
               {tachX + l * std::sin(2 * pi / 3), tachY - l * std::cos(2 * pi / 3)}, "tach needle tip at the redline");
    expectNear(pointOf(player, "rpm_fill", 0.5f, 0), {left + gamegen::kDemoBarWidth, gamegen::kDemoRpmBarY},
               "full revs bar");
}

TEST(RaceDisplay, CarsLandOnTheMapPlaceholder) {
    PackagePlayer player(demo(gamegen::demoSingleRaceDisplay()));
    RaceDisplay display(player);
    DisplayInput in;
    in.state = RaceState::Running;
    // Map positions run from 0 to 1 across the placeholder: (0.5, 0.5) is its centre and (0, 1)
    // its lower left corner. The car marked true is listed first here but has to be drawn last.
    in.cars = {{0.5f, 0.5f, true}, {0.0f, 1.0f, false}};
    display.update(in, 16);
    // The demo's placeholder: 120 x 120 around (240, 150) of the 640 x 480
    // picture, drawn here into a picture of twice the size.
    const std::vector<frontend::Quad> quads = display.mapQuads(RectF{0, 0, 1280, 960});
    ASSERT_EQ(quads.size(), 2u);
    // Corners 0 and 2 lie opposite each other, so their mean is the centre. The half is added
    // because the quads come out shifted by half a pixel to the left and up.
    const auto centre = [](const frontend::Quad& q) {
        return std::pair{(q.corners[0].x + q.corners[2].x) / 2 + 0.5f, (q.corners[0].y + q.corners[2].y) / 2 + 0.5f};
    };
    // The player last, on top.
    EXPECT_EQ(centre(quads[1]), (std::pair{(240.0f + 320) * 2, (150.0f + 240) * 2}));
    // The placeholder reaches 60 either way from (240, 150), so the lower left corner is (180,
    // 210). Its origin is the middle of the picture, hence + 320 and + 240, and the doubled
    // picture size makes it (1000, 900).
    EXPECT_EQ(centre(quads[0]), (std::pair{(180.0f + 320) * 2, (210.0f + 240) * 2}));

    in.done = true;
    display.update(in, 16);
    // The cars are still in the input, but the finished race hides the map, and with it their
    // marks.
    EXPECT_TRUE(display.mapQuads(RectF{0, 0, 640, 480}).empty());
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

// Copies each package out of its shared pointer, because chooseDisplayPackage searches a plain
// list of packages such as loadPackages returns.
std::vector<frontend::FEngPackage> packagesOf(std::vector<gamegen::PackageSpec> specs) {
    std::vector<frontend::FEngPackage> out;
    for (const gamegen::PackageSpec& s : specs) out.push_back(*frontend::test::packageFrom(s));
    return out;
}

TEST(DisplayPackage, MissingKindFallsBackToTheSingleRaceDisplayAndSaysSo) {
    const auto all = packagesOf({gamegen::demoSingleRaceDisplay(), gamegen::demoDriftDisplay(), gamegen::demoDragDisplay()});
    {
        // The inner scope ends this capture before the next one starts. Its empty log shows that a
        // knockout race using the single race's package is the normal case and not reported as a
        // fallback.
        test::LogCapture log;
        EXPECT_EQ(chooseDisplayPackage(all, "drift")->name, "HUD_Drift.fng");
        EXPECT_EQ(chooseDisplayPackage(all, "drag")->name, "drag_HUD_test.fng");
        EXPECT_EQ(chooseDisplayPackage(all, "knockout")->name, "HUD_SingleRace.fng");
        EXPECT_TRUE(log.lines().empty());
    }
    const auto single = packagesOf({gamegen::demoSingleRaceDisplay()});
    test::LogCapture log;
    EXPECT_EQ(chooseDisplayPackage(single, "drift")->name, "HUD_SingleRace.fng");
    EXPECT_TRUE(log.contains("INGAMEB.BUN: HUD_Drift.fng fehlt"));
    EXPECT_EQ(chooseDisplayPackage(single, "drag")->name, "HUD_SingleRace.fng");
    EXPECT_TRUE(log.contains("INGAMEB.BUN: drag_HUD_test.fng fehlt"));
    // Without the single-race package there is nothing left to fall back to, so the result is null
    // and callers have to check for it.
    EXPECT_EQ(chooseDisplayPackage(packagesOf({gamegen::demoDriftDisplay()}), "circuit"), nullptr);
    EXPECT_TRUE(log.contains("INGAMEB.BUN: HUD_SingleRace.fng fehlt"));
}

TEST(DisplayPackage, LoadedLineAndMapName) {
    EXPECT_EQ(trackMapName(1001), "TRACK1001_MAP");
    EXPECT_EQ(displayLoadedLine(12, 2, true), "HUD: 12 Texturen, 2 Schriften, Karte da");
    EXPECT_EQ(displayLoadedLine(0, 0, false), "HUD: 0 Texturen, 0 Schriften, Karte fehlt");
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

TEST(DemoRaceDisplays, InGameBundleHoldsThePackagesAndAMapPerTrack) {
    test::TempFolder root;
    // The demo files are written to disk and read back through the loaders, so writer and loader
    // have to agree on the format.
    gamegen::writeDemoTextureFiles(root.path());
    const ChunkFile file = loadChunkFile(root.path() + "/Global/INGAMEB.BUN");
    const std::vector<frontend::FEngPackage> packages = frontend::loadPackages(file);
    // Comparing with displayPackageFor shows that drift and drag are found under their own names
    // and not through the fallback.
    for (const char* kind : {"circuit", "drift", "drag"})
        EXPECT_EQ(chooseDisplayPackage(packages, kind)->name, displayPackageFor(kind));
    std::set<std::string> names;
    for (const TextureImage& image : loadTextureImages(file)) names.insert(image.name);
    EXPECT_TRUE(names.count(trackMapName(1001)));
    EXPECT_TRUE(names.count(trackMapName(1002)));
    EXPECT_TRUE(names.count("HUD_GAUGE_FACE"));  // the bundle's own textures stay
    // Every group the display writes has its objects in the single-race package.
    const auto shared = std::make_shared<const std::vector<frontend::FEngPackage>>(packages);
    // The pointer refers to one element but shares ownership of the whole list, which keeps the
    // list alive as long as the player needs it. The element must therefore be chosen from *shared
    // and not from packages.
    frontend::PackagePlayer player(
        std::shared_ptr<const frontend::FEngPackage>(shared, chooseDisplayPackage(*shared, "circuit")));
    RaceDisplay display(player);
    // The drift, leaderBoard and drag groups are not in this list, since it is the circuit's
    // package that is being checked.
    for (const DisplayGroup g : {DisplayGroup::speed, DisplayGroup::position, DisplayGroup::laps, DisplayGroup::wrongWay,
                                 DisplayGroup::raceOver, DisplayGroup::map, DisplayGroup::splits})
        EXPECT_FALSE(display.objects(g).empty()) << static_cast<int>(g);
}

}  // namespace
}  // namespace velk
