/*
 * Drives the race rules with made-up car states and no car physics. A test builds a route network,
 * adds participants, calls start and then feeds one state per participant to each update; the race
 * answers through its getters and through events that takeEvents hands over and clears. The first
 * 2.7 s go to the countdown, and the race clock runs from there. Most positions are easy to follow
 * on the default rectangle: it measures 400 by 100 m, so 10 m along its 1000 m are 1 %, and its
 * first side runs along +x from the origin.
 */
#include "engine/race/race.h"

#include "race/race_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

using test::carAt;
using test::marker;
using test::rectangleTrack;
using test::straightTrack;

// Returns copies in their original order, so the tests can index the matches as a time sequence.
std::vector<RaceEvent> ofType(const std::vector<RaceEvent>& events, RaceEventType type) {
    std::vector<RaceEvent> out;
    for (const RaceEvent& e : events)
        if (e.type == type) out.push_back(e);
    return out;
}

// A race on a track with cars that each drive at their own speed along the route.
struct Harness {
    // Participants are entered here because the race accepts none after start. All cars begin at
    // distance 0 with speed 0 until a test sets them.
    explicit Harness(RouteNetwork network, RaceOptions options = {}, int cars = 1)
        : track(std::move(network)), race(track, options, ground) {
        for (int i = 0; i < cars; ++i) race.addParticipant("Auto " + std::to_string(i), i);
        distance.assign(static_cast<std::size_t>(cars), 0.0f);
        speed.assign(static_cast<std::size_t>(cars), 0.0f);
    }

    // Turns each car's distance into a position on the route, in participant order, because the
    // race matches states to participants by index.
    std::vector<ParticipantState> states() const {
        std::vector<ParticipantState> out;
        for (std::size_t i = 0; i < distance.size(); ++i) out.push_back(carAt(race.route(), distance[i], speed[i] == 0 ? 0.0f : speed[i]));
        return out;
    }
    // Moves the events out of the race after every update and appends them, so a test that wants
    // only later ones has to clear the list itself.
    void update(float dt) {
        race.update(dt, states());
        for (const RaceEvent& e : race.takeEvents()) events.push_back(e);
    }
    // Through the countdown with the cars standing; the race clock is then 0.3 s.
    void startRace() {
        // The countdown lasts 2.7 s, so a single update of 3.0 s gives the start signal and leaves
        // 0.3 s of racing.
        race.start();
        update(3.0f);
    }
    // Moves the cars first and updates the race afterwards. The number of steps is rounded, since
    // a quotient such as 1.0f / 0.1f need not be a whole number in floating point. A car that is
    // done stays where it is, and distances run on past the length of the route instead of
    // wrapping.
    void drive(float seconds, float dt = 0.1f) {
        for (int step = 0; step < static_cast<int>(std::lround(seconds / dt)); ++step) {
            for (std::size_t i = 0; i < distance.size(); ++i)
                if (!race.participant(static_cast<int>(i)).done) distance[i] += speed[i] * dt;
            update(dt);
        }
    }

    // The order of these members matters: they are constructed from top to bottom, and race is
    // built from ground and track.
    FlatGround ground;
    RouteNetwork track;
    Race race;
    std::vector<float> distance;
    std::vector<float> speed;
    std::vector<RaceEvent> events;
};

// 3, 2, 1 and the start signal, in that order and nothing else.
void expectCountdownToStart(const std::vector<RaceEvent>& events) {
    // Guards the indexing below. A failed ASSERT leaves this helper only, and the calling test
    // goes on.
    ASSERT_EQ(events.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)].type, RaceEventType::Countdown);
        EXPECT_EQ(events[static_cast<std::size_t>(i)].value, 3 - i);
        // These events concern the whole race, so no participant is named.
        EXPECT_EQ(events[static_cast<std::size_t>(i)].participant, -1);
    }
    EXPECT_EQ(events[3].type, RaceEventType::Start);
    EXPECT_EQ(events[3].value, 0);
}

TEST(Race, CountdownCountsInStepsAndStartsAt2Point7Seconds) {
    Harness h(rectangleTrack());
    h.race.start();
    // An update without any time already announces the 3.
    h.update(0);
    EXPECT_EQ(h.events.size(), 1u);

    // The sums are 0.85, 0.95, 1.75, 1.85, 2.65 and 2.75 s, one value just before and one just
    // after each change at 0.9, 1.8 and 2.7 s.
    const float steps[] = {0.85f, 0.1f, 0.8f, 0.1f, 0.8f, 0.1f};
    const int expected[] = {3, 2, 2, 1, 1, 0};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        h.update(steps[i]);
        EXPECT_EQ(h.race.countdownValue(), expected[i]) << i;
    }
    expectCountdownToStart(h.events);
    EXPECT_EQ(h.race.state(), RaceState::Running);
    // What the frame has left over after the start signal counts as race time, so no time is lost
    // at the change of state.
    EXPECT_NEAR(h.race.raceTime(), 2.75f - 2.7f, 1e-4f);
    h.update(0.5f);
    EXPECT_NEAR(h.race.raceTime(), 0.55f, 1e-4f);
}

TEST(Race, LongFrameGivesEveryCountdownNumberAndNoCountdownZero) {
    Harness h(rectangleTrack());
    h.race.start();
    h.update(3.0f);
    expectCountdownToStart(h.events);
    EXPECT_NEAR(h.race.raceTime(), 0.3f, 1e-4f);
}

TEST(Race, CallsInTheWrongOrderThrow) {
    Harness h(rectangleTrack());
    // The number of states is checked even before the start; the harness has entered one
    // participant.
    std::vector<ParticipantState> two(2);
    try {
        h.race.update(0.1f, two);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Race::update: 2 Zustände für 1 Teilnehmer");
    }
    h.race.start();
    try {
        h.race.start();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Race: start() nur einmal");
    }
    try {
        h.race.addParticipant("spät", 9);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Race: Teilnehmer nur vor dem Start eintragen");
    }
    // With one participant, index 0 is the only valid one. A bad index throws, whereas a reset
    // that is merely not allowed returns false.
    EXPECT_THROW(h.race.requestReset(1), std::out_of_range);
}

TEST(Race, TimingLinesFromMarkersAndFallbacks) {
    struct Case {
        const char* what;
        std::vector<TrackMarker> markers;
        RaceOptions options;
        // Positions in percent of the route in race direction, beginning with the start line.
        std::vector<float> lines;
        int finish;
    };
    RaceOptions reverse;
    reverse.reverse = true;
    RaceOptions sprint;
    sprint.pointToPoint = true;
    RaceOptions sprintSecondFinish = sprint;
    sprintSecondFinish.finishMarker = 1;
    RaceOptions reverseSprint = sprint;
    reverseSprint.reverse = true;
    const Case cases[] = {
        {"no markers", {}, {}, {5, 38, 71}, 0},
        {"start and third split", {marker("ForwardStartLine", 0, 100, 0), marker("SplitTimeBoundary3", 0, 100, 100)},
         {}, {10, 43, 76, 80}, 0},
        {"fallbacks wrap past 100", {marker("ForwardStartLine", 0, 0, 100)}, {}, {90, 23, 56}, 0},
        {"reversed, split order", {marker("SplitTimeBoundary1", 0, 300, 0)}, reverse, {5, 38, 70}, 0},
        {"sprint without markers", {}, sprint, {5, 38, 71, 100}, 3},
        {"sprint, finish by index",
         {marker("ForwardFinishLine", 0, 300, 0), marker("ForwardFinishLine", 1, 400, 50)}, sprintSecondFinish,
         {5, 38, 71, 45}, 3},
        {"reversed sprint, start by index",
         {marker("BackwardStartLine", 3, 400, 50), marker("BackwardStartLine", 0, 300, 0),
          marker("BackwardFinishLine", 0, 100, 0)},
         reverseSprint, {70, 3, 36, 90}, 3},
    };
    for (const Case& c : cases) {
        RouteNetwork n = rectangleTrack();
        n.markers = c.markers;
        // A point-to-point race runs on an open route, so the loop is opened before the race reads
        // it.
        if (c.options.pointToPoint) n.routes[0].closed = false;
        FlatGround ground;
        const Race race(n, c.options, ground);
        ASSERT_EQ(race.timingLines().size(), c.lines.size()) << c.what;
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_NEAR(race.timingLines()[i], c.lines[i], 0.01f) << c.what << " " << i;
        EXPECT_EQ(race.startLine(), 0) << c.what;
        EXPECT_EQ(race.finishLine(), c.finish) << c.what;
    }
}

TEST(Race, LapsSplitsAndFinishFromBehindTheLine) {
    RaceOptions options;
    options.laps = 2;
    Harness h(rectangleTrack(), options);
    h.distance[0] = 30;  // 20 m behind the line at 5 %
    h.speed[0] = 50;
    h.startRace();
    h.events.clear();
    h.drive(1.0f);  // over the line: the start, not a lap
    EXPECT_TRUE(ofType(h.events, RaceEventType::Lap).empty());
    EXPECT_EQ(h.race.participant(0).laps, 0);
    // The car now stands at 80 m, 30 m past the line, which is 3 % of the route. Progress counts
    // from the line and not from the grid.
    EXPECT_NEAR(h.race.participant(0).totalProgress, 0.03f, 0.001f);

    h.drive(60.0f);
    const auto splits = ofType(h.events, RaceEventType::Split);
    const auto laps = ofType(h.events, RaceEventType::Lap);
    ASSERT_EQ(splits.size(), 6u);
    // The numbers advance by 5 per lap: 1 and 2 are the splits of the first lap and 5 is its
    // finish, then come 6, 7 and 10. Reaching the finish is therefore reported as a split as well
    // as a lap.
    const int checkpoints[] = {1, 2, 5, 6, 7, 10};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(splits[i].value, checkpoints[i]);
    EXPECT_NEAR(splits[0].time, 0.3f + (380 - 30) / 50.0f, 0.01f);
    ASSERT_EQ(laps.size(), 2u);
    EXPECT_EQ(laps[0].value, 1);
    EXPECT_NEAR(laps[0].time, (1050 - 30) / 50.0f + 0.3f, 0.01f);  // from the start signal
    // 1000 m at 50 m/s take 20 s. The first lap took 20.7 s with the approach to the line and the
    // 0.3 s on the clock, so this one is the best lap.
    EXPECT_NEAR(laps[1].time, 20.0f, 0.01f);
    const auto finished = ofType(h.events, RaceEventType::Finished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].value, 1);
    const RaceParticipant& p = h.race.participant(0);
    EXPECT_TRUE(p.finished());
    EXPECT_EQ(p.lapTimes.size(), 2u);
    EXPECT_FLOAT_EQ(p.bestLap, laps[1].time);
    EXPECT_EQ(p.splitTimes.size(), 6u);
    EXPECT_EQ(h.race.state(), RaceState::Over);
}

TEST(Race, CrossingTheFinishBackAndForthCompletesNoLap) {
    Harness h(rectangleTrack());
    h.race.start();
    h.distance[0] = 60;
    h.update(3.0f);
    h.speed[0] = 30;
    // The line lies at 1050 m on the second time round, and 1040 to 1060 crosses it forwards three
    // times. No jump exceeds 200 m, well below half the loop, so its direction stays clear.
    for (float d : {200.f, 400.f, 600.f, 800.f, 1000.f, 1040.f, 1060.f, 1040.f, 1060.f, 1040.f, 1060.f, 1100.f}) {
        h.distance[0] = d;
        h.update(0.1f);
    }
    EXPECT_EQ(ofType(h.events, RaceEventType::Lap).size(), 1u);
    EXPECT_EQ(h.race.participant(0).laps, 1);
    EXPECT_EQ(h.race.participant(0).lapsCompleted, 1);
}

TEST(Race, LinesFarAwayAreNeverCrossedByWrapping) {
    // 50 % away from the line at 5 %: the wrapped differences change sign there.
    Harness h(rectangleTrack());
    h.race.start();
    h.distance[0] = 540;
    h.update(3.0f);
    // Seen from the line at 5 %, 540 m is 49 % ahead and 560 m is 51 % ahead, which wraps to 49 %
    // behind. The sign flips although the line is half a lap away. The splits at 38 and 71 % are
    // not touched either.
    for (float d : {560.f, 540.f, 560.f}) {
        h.distance[0] = d;
        h.update(0.1f);
    }
    EXPECT_EQ(h.race.participant(0).laps, 0);
    EXPECT_TRUE(ofType(h.events, RaceEventType::Split).empty());
}

TEST(Race, EqualProgressKeepsParticipantOrder) {
    Harness h(rectangleTrack(), {}, 3);
    h.distance = {100, 100, 200};
    h.startRace();
    h.update(0.1f);
    EXPECT_EQ(h.race.participant(2).place, 1);
    // Cars 0 and 1 are level at 100 m, and the lower participant index goes first. Without a fixed
    // rule the places could flicker from frame to frame.
    EXPECT_EQ(h.race.participant(0).place, 2);
    EXPECT_EQ(h.race.participant(1).place, 3);
    EXPECT_EQ(h.race.finishOrder(), (std::vector<int>{2, 0, 1}));
    h.distance[1] = 101;
    h.update(0.1f);
    // One metre of lead is enough to swap them. finishOrder gives the current ranking even while
    // nobody has finished.
    EXPECT_EQ(h.race.finishOrder(), (std::vector<int>{2, 1, 0}));
}

TEST(Race, WrongWayWithHysteresisAndSpeedLimit) {
    Harness h(rectangleTrack());
    h.distance[0] = 200;
    h.startRace();
    // On the first straight the route runs along +x.
    auto state = [](float degrees, float speed, float motionDegrees) {
        const float a = degrees * std::numbers::pi_v<float> / 180;
        const float m = motionDegrees * std::numbers::pi_v<float> / 180;
        ParticipantState s;
        s.position = Vec3{200, 0, 0};
        s.forward = Vec3{std::cos(a), std::sin(a), 0};
        s.velocity = Vec3{std::cos(m) * speed, std::sin(m) * speed, 0};
        return s;
    };
    struct Step {
        const char* what;
        ParticipantState s;
        bool wrong;
    };
    // All steps run on the same race, so each one starts from the flag the previous one left. 100
    // degrees keeps the flag in either state, while 95 degrees clears it. At 4 m/s, below the
    // limit of 10 mph or about 4.5 m/s, a set flag is not cleared and a clear one is not set.
    const Step steps[] = {
        {"at 100 degrees, not flagged", state(100, 20, 100), false},
        {"backwards at speed", state(180, 20, 180), true},
        {"below 10 mph nose forward again, flag kept", state(120, 4, 120), true},
        {"at 100 degrees, flagged", state(100, 20, 100), true},
        {"no nose direction", ParticipantState{{200, 0, 0}, {0, 0, 0}, {20, 0, 0}}, true},
        {"at 95 degrees", state(95, 20, 95), false},
        {"nose back but rolling forward", state(180, 20, 0), false},
        {"sliding backwards slowly", state(180, 4, 180), false},
    };
    for (const Step& step : steps) {
        // Goes past the harness, so the events stay in the race until they are taken after the
        // loop.
        h.race.update(0.1f, std::vector<ParticipantState>{step.s});
        EXPECT_EQ(h.race.participant(0).wrongWay, step.wrong) << step.what;
    }
    const auto events = h.race.takeEvents();
    // Eight updates yield two events, because only changes of the flag are reported. The countdown
    // events were already taken by startRace.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, RaceEventType::WrongWay);
    EXPECT_EQ(events[1].type, RaceEventType::RightWay);
    EXPECT_EQ(events[0].participant, 0);
}

// One car at x on the first straight, driving at 20 m/s along the route or
// against it, in its first running update.
struct ZoneRun {
    bool wrongWay = false;
    std::vector<RaceEvent> resets;
};

// Adds the zone before the race is built and reads the result after a single running update. A
// forwardSign of -1 turns both nose and velocity against the route, so without a zone the car
// would be flagged at once.
ZoneRun runInZone(const Zone& zone, RaceOptions options, float x, float forwardSign, float z = 0) {
    RouteNetwork n = rectangleTrack();
    n.zones.push_back(zone);
    FlatGround ground;
    Race race(n, options, ground);
    race.addParticipant("A", 0);
    race.start();
    ParticipantState s{{x, 0, z}, {forwardSign, 0, 0}, {20 * forwardSign, 0, 0}};
    // The start signal and the first running update in one frame.
    race.update(3.0f, std::vector<ParticipantState>{s});
    ZoneRun run;
    run.wrongWay = race.participant(0).wrongWay;
    run.resets = ofType(race.takeEvents(), RaceEventType::Reset);
    return run;
}

TEST(Race, ZonesDecideWrongWayAndReset) {
    RaceOptions noResets;
    noResets.resetZones = false;
    RaceOptions reverse;
    reverse.reverse = true;
    using test::zone;
    struct Case {
        const char* what;
        Zone z;
        RaceOptions options;
        float forward;
        float carZ;
        bool wrong;
        int resetKind;  // -1: none
    };
    // The zones span x from 150 to 250 and the car stands at 190, so only the first case lies
    // outside by position. A kind 1 zone replaces the route direction with its own. Height counts
    // too: the zone with height 5 catches a car at 1 but not one at 10. A zone that does not
    // apply, by place, height, option or race direction, leaves the ordinary flag in force.
    const Case cases[] = {
        {"outside every zone", zone(0, 500, 500, 600, 600), {}, -1, 0, true, -1},
        {"never wrong way here", zone(0, 150, -20, 250, 20), {}, -1, 0, false, -1},
        {"zone direction against the route, driving with it", zone(1, 150, -20, 250, 20, -1, 0), {}, 1, 0, true, -1},
        {"zone direction against the route, driving against it", zone(1, 150, -20, 250, 20, -1, 0), {}, -1, 0, false, -1},
        {"zone without direction keeps the flag", zone(1, 150, -20, 250, 20), {}, -1, 0, false, -1},
        {"reset to the route", zone(2, 150, -20, 250, 20), {}, -1, 0, false, 2},
        {"reset zone below the car", zone(2, 150, -20, 250, 20, 0, 0, 5), {}, -1, 10, true, -1},
        {"reset zone above the car", zone(2, 150, -20, 250, 20, 0, 0, 5), {}, -1, 1, false, 2},
        {"reset zones off", zone(2, 150, -20, 250, 20), noResets, -1, 0, true, -1},
        {"reset to its point", zone(3, 150, -20, 250, 20, 0, 1, 0, {300, 50, 0}), {}, -1, 0, false, 3},
        {"for backward races only", zone(0, 150, -20, 250, 20, 0, 0, 0, {}, 2), {}, -1, 0, true, -1},
        {"for backward races, driven backwards", zone(0, 150, -20, 250, 20, 0, 0, 0, {}, 2), reverse, 1, 0, false, -1},
    };
    for (const Case& c : cases) {
        const ZoneRun run = runInZone(c.z, c.options, 190, c.forward, c.carZ);
        EXPECT_EQ(run.wrongWay, c.wrong) << c.what;
        // Checked with ASSERT because the next step reads the first entry.
        ASSERT_EQ(run.resets.size(), c.resetKind < 0 ? 0u : 1u) << c.what;
        if (c.resetKind >= 0) {
            EXPECT_EQ(run.resets[0].value, c.resetKind) << c.what;
        }
    }
}

TEST(Race, ResetZonesPlaceTheCar) {
    // To the nearest node outside the zone, heading along the route.
    const ZoneRun toRoute = runInZone(test::zone(2, 145, -20, 255, 20), {}, 190, -1);
    ASSERT_EQ(toRoute.resets.size(), 1u);
    // From x = 190 the node at 140 is 50 m away, and the first one past the other edge of the
    // zone, beyond 255, is farther. The car is turned round as well: it came in facing -x and
    // leaves with heading 0.
    EXPECT_FLOAT_EQ(toRoute.resets[0].position.x, 140);
    EXPECT_FLOAT_EQ(toRoute.resets[0].position.y, 0);
    EXPECT_FLOAT_EQ(toRoute.resets[0].heading, 0);
    EXPECT_EQ(toRoute.resets[0].participant, 0);

    // To the zone's own point, outside the zone, facing the zone's direction.
    const ZoneRun toPoint = runInZone(test::zone(3, 145, -20, 255, 20, 0, 2, 0, {300, 50, 1}), {}, 190, -1);
    ASSERT_EQ(toPoint.resets.size(), 1u);
    EXPECT_FLOAT_EQ(toPoint.resets[0].position.x, 300);
    EXPECT_FLOAT_EQ(toPoint.resets[0].position.y, 50);
    EXPECT_FLOAT_EQ(toPoint.resets[0].position.z, 0);  // the ground below the point
    // The zone's direction (0, 2) is not of unit length; only its angle matters, a quarter turn.
    EXPECT_NEAR(toPoint.resets[0].heading, std::numbers::pi_v<float> / 2, 1e-6f);
}

TEST(Race, ResetZoneWaitsTwoSecondsBetweenResets) {
    RouteNetwork n = rectangleTrack();
    n.zones.push_back(test::zone(2, 150, -20, 250, 20));
    FlatGround ground;
    Race race(n, {}, ground);
    race.addParticipant("A", 0);
    race.start();
    const std::vector<ParticipantState> inside{{{200, 0, 0}, {1, 0, 0}, {20, 0, 0}}};
    // Triggers the first reset right away. Its event is not taken here, so the first round of the
    // loop counts it.
    race.update(3.0f, inside);
    int resets = 0;
    // The car is reported inside the zone throughout, as if the reset had no effect. 2.5 s leave
    // room for one more reset after 2 s, while a third would need 4 s.
    for (int i = 0; i < 25; ++i) {
        race.update(0.1f, inside);
        resets += static_cast<int>(ofType(race.takeEvents(), RaceEventType::Reset).size());
    }
    EXPECT_EQ(resets, 2);  // at 3.0 s and at 5.0 s of the race clock
}

TEST(Race, RequestedResets) {
    Harness h(rectangleTrack());
    EXPECT_FALSE(h.race.requestReset(0));  // before the start
    h.race.start();
    h.race.update(0.5f, std::vector<ParticipantState>{{{203, 30, 0}, {1, 0, 0}, {}}});
    EXPECT_FALSE(h.race.requestReset(0));  // during the countdown
    h.race.update(2.5f, std::vector<ParticipantState>{{{203, 30, 0}, {1, 0, 0}, {}}});
    // Throws away the countdown and start events so that the next list holds the reset alone.
    h.race.takeEvents();

    ASSERT_TRUE(h.race.requestReset(0));
    EXPECT_FALSE(h.race.requestReset(0));  // within 2 s
    auto events = h.race.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, RaceEventType::Reset);
    // Value 0 marks a requested reset, as opposed to 2 and 3 for the zones. The nearest node to x
    // = 203 is the one at 200.
    EXPECT_EQ(events[0].value, 0);
    EXPECT_FLOAT_EQ(events[0].position.x, 200);
    EXPECT_FLOAT_EQ(events[0].position.y, 0);
    EXPECT_FLOAT_EQ(events[0].heading, 0);

    // Exactly 2 s later the next request is accepted again.
    h.race.update(2.0f, std::vector<ParticipantState>{{{203, 30, 0}, {1, 0, 0}, {}}});
    ASSERT_TRUE(h.race.requestReset(0, Vec3{400, 40, 2}));
    events = h.race.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    // A position given by the caller is used as it is, height included; only the heading is taken
    // from the route nearby.
    EXPECT_EQ(events[0].position, (Vec3{400, 40, 2}));
    EXPECT_NEAR(events[0].heading, std::numbers::pi_v<float> / 2, 1e-6f);  // up the second side
}

TEST(Race, ResetWithoutAnyQualifyingNodeIsRefused) {
    RouteNetwork n = rectangleTrack();
    // Every node but those of the far side lies inside a reset zone, and the
    // far side has no ground.
    n.zones.push_back(test::zone(2, -10, -10, 410, 96));
    // The hole spans y from 95 to 105 and so swallows the far side at y = 100. A node qualifies
    // only if it is outside the reset zones and has ground below it, and here none meets both.
    test::GroundWithHole ground(-10, 95, 410, 105);
    Race race(n, {}, ground);
    race.addParticipant("A", 0);
    race.start();
    const std::vector<ParticipantState> s{{{200, 0, 0}, {1, 0, 0}, {20, 0, 0}}};
    race.update(3.0f, s);
    race.update(0.1f, s);
    EXPECT_FALSE(race.requestReset(0));
    // Neither the zone itself nor the refused request leaves an event behind.
    EXPECT_TRUE(ofType(race.takeEvents(), RaceEventType::Reset).empty());
}

RaceOptions knockOutOptions() {
    RaceOptions options;
    // Each lap removes one car, so three laps bring a field of four down to the winner.
    options.laps = 3;
    options.knockOut = true;
    return options;
}

// Side by side just past the line, the first car the fastest.
void paceFourCars(Harness& h) {
    h.distance = {60, 60, 60, 60};
    h.speed = {60, 55, 50, 45};
}

TEST(Race, KnockOutOrderInAFourCarRace) {
    Harness h(rectangleTrack(), knockOutOptions(), 4);
    paceFourCars(h);
    // Standing cars lose 0.3 s to the start frame, which is why that amount is added to the
    // expected times below.
    h.startRace();
    h.drive(80.0f);
    const auto out = ofType(h.events, RaceEventType::KnockedOut);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].participant, 3);
    EXPECT_EQ(out[0].value, 4);
    // 990 m at 50 m/s and 0.3 s make 20.1 s. The last car goes as soon as all others have
    // completed the lap, without having to reach the line itself. The tolerance covers one step of
    // 0.1 s.
    EXPECT_NEAR(out[0].time, (1050 - 60) / 50.0f + 0.3f, 0.15f);  // when the third completes lap 1
    EXPECT_EQ(out[1].participant, 2);
    EXPECT_EQ(out[1].value, 3);
    EXPECT_NEAR(out[1].time, (2050 - 60) / 55.0f + 0.3f, 0.15f);  // the second completes lap 2
    EXPECT_EQ(out[2].participant, 1);
    EXPECT_EQ(out[2].value, 2);
    const auto finished = ofType(h.events, RaceEventType::Finished);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].participant, 0);
    EXPECT_EQ(finished[0].value, 1);
    // The last knock-out and the win fall together: once car 0 completes lap 3, the only car left
    // behind it is out.
    EXPECT_NEAR(finished[0].time, out[2].time, 1e-6f);
    EXPECT_EQ(h.race.state(), RaceState::Over);
    EXPECT_EQ(h.race.finishOrder(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Race, DropOutsTakeTheLastFreePlace) {
    Harness h(rectangleTrack(), knockOutOptions(), 4);
    paceFourCars(h);
    EXPECT_FALSE(h.race.dropOut(0, 3)) << "not before the start";
    h.startRace();
    h.drive(25.0f);  // the last car is out, fourth
    ASSERT_EQ(ofType(h.events, RaceEventType::KnockedOut).size(), 1u);
    ASSERT_TRUE(h.race.dropOut(2, kDropOutEngine));
    EXPECT_FALSE(h.race.dropOut(2, 1));  // already done
    // dropOut was called on the race directly, so its event has not passed through the harness.
    // The assignment replaces the collected list and leaves only what came after the last update.
    const auto dropped = ofType(h.events = h.race.takeEvents(), RaceEventType::DroppedOut);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].value, kDropOutEngine);
    EXPECT_EQ(h.race.participant(2).finalPlace, 3);  // not a second fourth
    // Counts the car that dropped out and not the one that was knocked out.
    EXPECT_EQ(h.race.droppedCount(), 1);
    h.drive(60.0f);
    EXPECT_EQ(h.race.participant(0).finalPlace, 1);
    EXPECT_EQ(h.race.participant(1).finalPlace, 2);
    EXPECT_EQ(h.race.participant(1).knockedOut, true);
    EXPECT_EQ(h.race.state(), RaceState::Over);
}

TEST(Race, DroppedCarsFillPlacesFromTheBottomAndFinishersFromTheTop) {
    RaceOptions options;
    options.pointToPoint = true;
    Harness h(straightTrack(500), options, 3);
    h.distance = {0, 0, 0};
    h.speed = {40, 50, 30};
    h.startRace();
    h.drive(1.0f);
    // Car 1 is the fastest and in the lead, yet it gets place 3: the rank at the moment of
    // dropping out does not matter, only the last free place.
    ASSERT_TRUE(h.race.dropOut(1, 1));
    EXPECT_EQ(h.race.participant(1).finalPlace, 3);
    // Enough for both others: 500 m take 12.5 s at 40 m/s and about 16.7 s at 30 m/s.
    h.drive(30.0f);
    EXPECT_EQ(h.race.participant(0).finalPlace, 1);
    EXPECT_EQ(h.race.participant(2).finalPlace, 2);
    EXPECT_TRUE(h.race.participant(0).finished());
    EXPECT_FALSE(h.race.participant(1).finished());
    EXPECT_EQ(h.race.finishOrder(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(h.race.state(), RaceState::Over);
    // The sprint's single lap is counted when the line at the end is reached.
    EXPECT_EQ(ofType(h.events, RaceEventType::Lap).size(), 2u);
}

TEST(Race, GridFromMarkersWhenThereAreEnough) {
    RouteNetwork n = rectangleTrack();
    // Marker angles divide the full circle into 65536 steps, so 16384 is a quarter turn and -32768
    // half a turn. The backward marker does not count for a forward race.
    n.markers = {marker("ForwardStartingPosition", 0, 30, 2, 5, 16384), marker("ForwardStartingPosition", 1, 20, -2, 5, -32768),
                 marker("BackwardStartingPosition", 0, 70, 0)};
    FlatGround ground(1.5f);
    const Race race(n, {}, ground);
    const auto grid = race.startingGrid(2);
    ASSERT_EQ(grid.size(), 2u);
    // The marker supplies x and y, but the height comes from the ground at 1.5 and not from the
    // marker's 5.
    EXPECT_EQ(grid[0].position, (Vec3{30, 2, 1.5f}));
    EXPECT_NEAR(grid[0].heading, std::numbers::pi_v<float> / 2, 1e-6f);
    // Half a turn may come out as plus or minus pi, which is the same heading, so the sign is
    // dropped.
    EXPECT_NEAR(std::fabs(grid[1].heading), std::numbers::pi_v<float>, 1e-6f);

    // Three cars but two markers: the whole grid goes along the route.
    const auto routeGrid = race.startingGrid(3);
    ASSERT_EQ(routeGrid.size(), 3u);
    // Rows stand 17 m apart from 100 m onwards, with even cars 3 m to the left of the route and
    // odd ones 3 m to the right.
    EXPECT_EQ(routeGrid[0].position, (Vec3{100, 3, 1.5f}));
    EXPECT_EQ(routeGrid[1].position, (Vec3{100, -3, 1.5f}));
    EXPECT_EQ(routeGrid[2].position, (Vec3{117, 3, 1.5f}));
    EXPECT_FLOAT_EQ(routeGrid[2].heading, 0);
}

TEST(Race, RouteGridWrapsOnShortLoopsAndClampsOnShortLines) {
    RaceOptions reverse;
    reverse.reverse = true;
    FlatGround ground;
    struct Case {
        const char* what;
        RouteNetwork track;
        RaceOptions options;
        Vec3 car0, car3;
    };
    // On the 90 m loop car 3 stands at 27 m, 2 m up the second side, and 3 m to the right of x =
    // 25 gives 28. Reversed, 27 m lead 20 m up and 7 m along the far side, where right means lower
    // y, hence (7, 17). An open route does not wrap: 100 and 117 m both end at its last point,
    // which is x = 0 in reverse.
    const Case cases[] = {
        // 80 m around: 100 m is 20 m, 117 m is 37 m.
        // 90 m around: 100 m is 10 m, 117 m is 27 m, up the second side.
        {"short loop", rectangleTrack(25, 20, 5), {}, {10, 3, 0}, {28, 2, 0}},
        // Backwards the even car is still on the left of the race direction.
        {"short loop reversed", rectangleTrack(25, 20, 5), reverse, {-3, 10, 0}, {7, 17, 0}},
        {"short line", straightTrack(50), {}, {50, 3, 0}, {50, -3, 0}},
        {"short line reversed", straightTrack(50), reverse, {0, -3, 0}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        const Race race(c.track, c.options, ground);
        // Four cars fill two rows, so car 0 checks the first row on the left and car 3 the second
        // on the right.
        const auto grid = race.startingGrid(4);
        ASSERT_EQ(grid.size(), 4u) << c.what;
        for (const GridSlot& slot : grid) {
            // A position beyond the end of a short route must still have a usable direction, not
            // NaN.
            EXPECT_TRUE(std::isfinite(slot.heading)) << c.what;
            const RouteQuery q = race.route().query(slot.position.x, slot.position.y);
            EXPECT_GE(q.distance, 0.0f) << c.what;
        }
        EXPECT_NEAR(grid[0].position.x, c.car0.x, 1e-3f) << c.what;
        EXPECT_NEAR(grid[0].position.y, c.car0.y, 1e-3f) << c.what;
        EXPECT_NEAR(grid[3].position.x, c.car3.x, 1e-3f) << c.what;
        EXPECT_NEAR(grid[3].position.y, c.car3.y, 1e-3f) << c.what;
    }
}

}  // namespace
}  // namespace velk
