// The drag controller: lanes from the grid, lane keeping and lane changes,
// the launch easing off a spinning start, and the computer drivers' shifts at
// the drag window, on hand-made states and on the demo garage's cars.
#include "engine/race/drag_controller.h"

#include "engine/world/ground_source.h"
#include "race/demo_race_fixture.h"
#include "race/race_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

constexpr float kStep = 1.0f / 60;

DragCarState along(float x, float y, float speed = 20) {
    DragCarState s;
    s.position = {x, y, 0};
    s.velocity = {speed, 0, 0};
    s.gear = kGearFirst + 1;
    s.targetGear = s.gear;
    s.topGear = kGearFirst + 4;
    s.window = {6000, 400};
    s.redline = 7000;
    s.rpm = 3000;
    return s;
}

TEST(DragController, LanesAreWhereTheGridPutTheCars) {
    const Route route(test::straightTrack(500), 0, false);
    // Two columns 3 m either side; the third car only half a metre off the first.
    const DragController drag(route, {{100, 3, 0}, {100, -3, 0}, {117, 3.5f, 0}, {117, -3, 0}});
    ASSERT_EQ(drag.lanes().size(), 2u);
    EXPECT_NEAR(drag.lanes()[0], -3, 1e-4);
    EXPECT_NEAR(drag.lanes()[1], 3, 1e-4);
    const int expected[] = {1, 0, 1, 0};
    for (int car = 0; car < 4; ++car) EXPECT_EQ(drag.lane(car), expected[car]) << car;
}

TEST(DragController, PushOfTheSteeringMovesOneLaneAcross) {
    const Route route(test::straightTrack(500), 0, false);
    DragController drag(route, {{100, -4, 0}, {100, 0, 0}, {100, 4, 0}});
    // Input steer per frame and the player's lane after it (from the right lane, 0).
    const std::pair<float, int> frames[] = {{0, 0},  {1, 1},  {1, 1},   {0.4f, 1}, {0.6f, 1}, {0.1f, 1},
                                            {0.6f, 2}, {0, 2}, {1, 2},  {0, 2},    {-1, 1},   {-0.2f, 1},
                                            {-1, 0},  {0, 0}, {-1, 0}};
    int frame = 0;
    for (const auto& [steer, lane] : frames) {
        DriveControls input;
        input.steer = steer;
        drag.player(0, input, along(120, -4), 5, true, kStep);
        EXPECT_EQ(drag.lane(0), lane) << "frame " << frame;
        ++frame;
    }
}

TEST(DragController, PlayerKeepsThrottleBrakeAndGearsButNotTheWheel) {
    const Route route(test::straightTrack(500), 0, false);
    DragController drag(route, {{100, -3, 0}, {100, 3, 0}});
    DriveControls input;
    input.throttle = 0.7f;
    input.brake = 0.2f;
    input.shift = 1;
    input.automatic = false;
    input.nitrous = true;
    input.steer = 0.2f;
    // Left of its lane (-3): it steers right, whatever the input said.
    const DriveControls c = drag.player(0, input, along(150, -1), 5, true, kStep);
    EXPECT_LT(c.steer, -0.1f);
    EXPECT_EQ(c.throttle, 0.7f);
    EXPECT_EQ(c.brake, 0.2f);
    EXPECT_EQ(c.shift, 1);
    EXPECT_FALSE(c.automatic);
    EXPECT_TRUE(c.nitrous);
    // On its lane and along it: the wheel straight.
    EXPECT_NEAR(drag.player(0, input, along(150, -3), 5, true, kStep).steer, 0, 1e-3);
}

TEST(DragController, LaunchEasesOffWhileTheWheelsSpin) {
    const Route route(test::straightTrack(500), 0, false);
    DragController drag(route, {{100, 0, 0}});
    DriveControls input;
    input.throttle = 1;
    DragCarState spinning = along(110, 0, 5);
    spinning.wheelSlip = 8;
    float t = 0, throttle = 1;
    for (; t < 1; t += kStep) throttle = drag.player(0, input, spinning, t, true, kStep).throttle;
    EXPECT_NEAR(throttle, kDragLaunchLeast, 1e-4);
    // Gripping again, it gives the throttle back step by step.
    DragCarState gripping = spinning;
    gripping.wheelSlip = 1;
    for (int i = 0; i < 12; ++i, t += kStep) throttle = drag.player(0, input, gripping, t, true, kStep).throttle;
    EXPECT_NEAR(throttle, kDragLaunchLeast + 12 * 1.5f * kStep, 1e-3);
    for (int i = 0; i < 60; ++i, t += kStep) throttle = drag.player(0, input, gripping, t, true, kStep).throttle;
    EXPECT_EQ(throttle, 1.0f);
    // Past the launch the throttle is the player's, spinning or not.
    EXPECT_EQ(drag.player(0, input, spinning, kDragLaunchTime + 0.1f, true, kStep).throttle, 1.0f);
}

TEST(DragController, ShiftAimFollowsTheLevel) {
    const DragShiftWindow window{6000, 400};
    const std::pair<int, float> cases[] = {{9, 6000}, {12, 6000}, {0, 6000 - 0.7f * 0.95f * 400},
                                           {-3, 6000 - 0.7f * 0.95f * 400}, {6, 6000 - 0.7f * 0.95f * 400 / 3}};
    for (const auto& [level, rpm] : cases) EXPECT_NEAR(DragController::shiftAim(window, level), rpm, 0.01f) << level;
}

TEST(DragController, ComputerShiftsAtTheAimOnlyWhenItCan) {
    const Route route(test::straightTrack(500), 0, false);
    struct Case {
        const char* what;
        float rpm;
        int gear;
        bool engaged;
        int shift;
    };
    const Case cases[] = {
        {"below the point", 5900, kGearFirst + 1, true, 0},
        {"at the point", 6000, kGearFirst + 1, true, 1},
        {"past it", 6300, kGearFirst + 1, true, 1},
        {"in top gear", 6300, kGearFirst + 4, true, 0},
        {"while shifting", 6300, kGearFirst + 1, false, 0},
        {"in neutral", 6300, kGearNeutral, true, 0},
    };
    for (const Case& c : cases) {
        DragController drag(route, {{100, 0, 0}});
        DragCarState s = along(150, 0);
        s.rpm = c.rpm;
        s.gear = c.gear;
        s.clutchEngaged = c.engaged;
        const DriveControls out = drag.computer(0, 9, s, 5, true, kStep);
        EXPECT_EQ(out.shift, c.shift) << c.what;
        EXPECT_FALSE(out.automatic) << c.what;
        EXPECT_EQ(out.throttle, 1.0f) << c.what;
    }
    // A quick rise would carry it past the perfect band by the next step: it changes now.
    DragController drag(route, {{100, 0, 0}});
    DragCarState s = along(150, 0);
    s.rpm = 5800;
    EXPECT_EQ(drag.computer(0, 9, s, 5, true, kStep).shift, 0);
    s.rpm = 5990;
    EXPECT_EQ(drag.computer(0, 9, s, 5, true, kStep).shift, 1);
}

TEST(DragController, ComputerWaitsForTheSignalAndSparesAHotEngine) {
    const Route route(test::straightTrack(500), 0, false);
    DragController drag(route, {{100, 0, 0}});
    DragCarState s = along(100, 0, 0);
    s.rpm = 6500;
    EXPECT_EQ(drag.computer(0, 5, s, 0, false, kStep).throttle, 0.0f);
    EXPECT_EQ(drag.computer(0, 5, s, 0, false, kStep).shift, 0);
    s = along(300, 0, 60);
    s.gear = s.topGear;
    s.rpm = 6950;
    s.heat = 0.5f;
    EXPECT_EQ(drag.computer(0, 5, s, 9, true, kStep).throttle, 1.0f);
    s.heat = kDragHotEngine;
    EXPECT_EQ(drag.computer(0, 5, s, 9, true, kStep).throttle, 0.0f);
    s.rpm = 6000;
    EXPECT_EQ(drag.computer(0, 5, s, 9, true, kStep).throttle, 1.0f);
}

struct StripRun {
    float time = 0;        // to the end of the strip
    float worstLane = 0;   // largest distance from the lane, m
    int shifts = 0;
    float qualitySum = 0;  // of the shifts' ratings
    bool blown = false;
};

// A computer driver of `level` down a straight strip of `length` metres on
// flat ground, from a standing start 2 m right of its lane.
StripRun runStrip(const std::string& carName, int level, float length) {
    const Route route(test::straightTrack(length + 200), 0, false);
    FlatGround ground(0);
    CarPhysics car(test::demoRaceTrack().car(carName), ground);
    car.setMode(HandlingMode::Drag, 1);
    car.place(10, 1, 0, 0);
    DragController drag(route, {{10, 3, 0}});
    StripRun run;
    int gear = car.gear();
    for (run.time = 0; run.time < 40 && car.position().x < 10 + length; run.time += kStep) {
        car.step(drag.computer(0, level, dragStateOf(car), run.time, true, kStep), kStep);
        if (run.time > 3) run.worstLane = std::max(run.worstLane, std::fabs(car.position().y - 3));
        if (car.gear() > gear && gear >= kGearFirst) {
            ++run.shifts;
            run.qualitySum += car.shiftQuality();
        }
        gear = car.gear();
        run.blown = run.blown || car.engineBlown();
    }
    return run;
}

TEST(DragController, ComputerDriversRunTheStripInTheirLanes) {
    const StripRun best = runStrip("RX7", 9, 800);
    const StripRun weakest = runStrip("RX7", 0, 800);
    for (const StripRun* run : {&best, &weakest}) {
        EXPECT_LT(run->time, 40.0f);
        // Lanes lie 6 m apart: a metre either way keeps the car well inside its own.
        EXPECT_LT(run->worstLane, 1.0f);
        EXPECT_GE(run->shifts, 2);
        EXPECT_FALSE(run->blown);
    }
    // The best change up well inside the window, the weakest early.
    EXPECT_GT(best.qualitySum / best.shifts, 0.8f);
    EXPECT_LT(weakest.qualitySum / weakest.shifts, 0.6f);
    EXPECT_LT(best.time, weakest.time);
}

}  // namespace
}  // namespace velk
