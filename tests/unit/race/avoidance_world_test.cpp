// Computer drivers on the demo city meeting cars that stand on their line: a
// car on the line is passed without a touch, a road blocked from kerb to kerb
// by cars brings the driver to a halt behind them until its patience runs
// out, one blocked by wrecks is pushed through at once; and the race cars of
// a whole race keep apart.
#include "engine/race/race_world.h"

#include "engine/race/driver_geometry.h"
#include "race/demo_race_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk {
namespace {

using test::demoRace;
using test::makeDemoWorld;

constexpr float kFrame = 1.0f / 60;

// Traffic that only stands there: cars the drivers see but nothing moves or
// pushes, so a driver that does not steer round one goes straight through it.
class ParkedCars final : public RaceTraffic {
public:
    explicit ParkedCars(std::vector<RoadCar> cars) : cars_(std::move(cars)) {}
    void step(float, std::span<CarPhysics* const>) override {}
    unsigned carCount() const override { return static_cast<unsigned>(cars_.size()); }
    TrafficCounts counts() const override { return {}; }
    void roadCars(std::vector<RoadCar>& out) const override { out = cars_; }

private:
    std::vector<RoadCar> cars_;
};

// Whether two boxes on the ground overlap (separating axes of both).
bool overlap(const Vec3& a, const Vec3& af, float al, float aw, const Vec3& b, const Vec3& bf, float bl, float bw) {
    const Vec3 d{b.x - a.x, b.y - a.y, 0};
    const Vec3 axes[] = {af, leftOf(af), bf, leftOf(bf)};
    for (const Vec3& axis : axes) {
        const auto extent = [&](const Vec3& f, float l, float w) {
            const Vec3 side = leftOf(f);
            return l * std::fabs(f.x * axis.x + f.y * axis.y) + w * std::fabs(side.x * axis.x + side.y * axis.y);
        };
        if (std::fabs(d.x * axis.x + d.y * axis.y) >= extent(af, al, aw) + extent(bf, bl, bw)) return false;
    }
    return true;
}

struct Meeting {
    float touchedAt = -1;     // race time of the first touch
    float widestShift = 0;    // m: the driver's largest avoidance shift
    float passedAt = -1;      // race time when the driver was 20 m past the cars
    float slowestNear = 1e9;  // m/s: its lowest speed within 30 m before the cars
    float stoppedAt = -1;     // race time when it first stood within 30 m before the cars
    bool reset = false;       // the stuck rules put the driver's car back (the run ends there)
};

// A player standing on the grid and one computer driver; parked cars at
// route distance `at`, across the route at the given laterals (from the
// driver's racing line there when `fromLine`). Runs for `seconds`, or until
// the stuck rules put the driver's car back.
Meeting meet(float at, const std::vector<float>& laterals, bool fromLine, float seconds, bool wrecks = false) {
    auto world = makeDemoWorld(demoRace({"RX7", "FALKE"}, DriverKind::Player));
    const Route& route = world->race().route();
    const ComputerDriver& driver = *world->car(1).computer;
    const RoutePose pose = route.poseAt(at);
    std::vector<RoadCar> parked;
    for (const float lateral : laterals) {
        RoadCar car;
        car.position = pose.position + leftOf(pose.direction) * (lateral + (fromLine ? driver.racingLineAt(at) : 0));
        car.forward = pose.direction;
        car.wreck = wrecks;
        parked.push_back(car);
    }
    world->setTraffic(std::make_unique<ParkedCars>(parked));

    Meeting m;
    for (float t = 0; t < seconds; t += kFrame) {
        world->update(kFrame);
        for (const RaceEvent& e : world->takeEvents())
            if (e.type == RaceEventType::Reset && e.participant == 1) m.reset = true;
        const CarPhysics& car = *world->car(1).physics;
        for (const RoadCar& p : parked)
            if (overlap(car.position(), car.pose().forward, car.halfBox().x, car.halfBox().y, p.position, p.forward,
                        p.halfLength, p.halfWidth) &&
                m.touchedAt < 0)
                m.touchedAt = world->race().raceTime();
        m.widestShift = std::max(m.widestShift, std::fabs(driver.extraOffset()));
        const float d = driver.lastDistance();
        if (d > at - 30 && d < at) {
            m.slowestNear = std::min(m.slowestNear, car.speed());
            if (m.stoppedAt < 0 && car.speed() < 0.5f && world->race().state() == RaceState::Running)
                m.stoppedAt = world->race().raceTime();
        }
        if (m.passedAt < 0 && d > at + 20 && d < at + 100) m.passedAt = world->race().raceTime();
        if (m.reset) break;
    }
    return m;
}

TEST(Avoidance, CarOnTheLineIsPassedWithoutATouch) {
    // 150 m into the lap: the driver is at speed by then.
    const Meeting m = meet(150, {0}, true, 30);
    EXPECT_LT(m.touchedAt, 0);
    EXPECT_GT(m.passedAt, 0) << "never got past";
    EXPECT_GT(m.widestShift, 2.0f);
    // It steers round rather than waits: well above walking pace when near.
    EXPECT_GT(m.slowestNear, 8.0f);
}

TEST(Avoidance, RoadBlockedFromKerbToKerbHoldsTheDriverBackUntilItsPatienceRunsOut) {
    const Meeting m = meet(150, {-3.5f, -1.2f, 1.2f, 3.5f}, false, 60);
    ASSERT_GT(m.stoppedAt, 0) << "never stopped";
    // It waits 3 s at walking pace before it pushes through.
    EXPECT_TRUE(m.touchedAt < 0 || m.touchedAt > m.stoppedAt + 2.5f) << m.touchedAt << " " << m.stoppedAt;
}

TEST(Avoidance, WrecksAcrossTheRoadArePushedThroughWithoutWaiting) {
    const Meeting m = meet(150, {-3.5f, -1.2f, 1.2f, 3.5f}, false, 30, true);
    EXPECT_LT(m.stoppedAt, 0);
    EXPECT_GT(m.passedAt, 0);
}

// Steps in which some two race cars' boxes (each grown by 10 cm) overlap.
int touchingSteps(RaceWorld& world, float limit) {
    int touching = 0;
    for (float t = 0; world.race().state() != RaceState::Over && t < limit; t += kFrame) {
        world.update(kFrame);
        world.takeEvents();
        const std::vector<RaceCar>& cars = world.cars();
        for (std::size_t a = 0; a < cars.size(); ++a) {
            for (std::size_t b = a + 1; b < cars.size(); ++b) {
                const CarPhysics& p = *cars[a].physics;
                const CarPhysics& q = *cars[b].physics;
                if (overlap(p.position(), p.pose().forward, p.halfBox().x + 0.1f, p.halfBox().y + 0.1f, q.position(),
                            q.pose().forward, q.halfBox().x + 0.1f, q.halfBox().y + 0.1f))
                    ++touching;
            }
        }
    }
    return touching;
}

TEST(Avoidance, RaceCarsOfAWholeRaceKeepApart) {
    // Four computer drivers and the -autodrive player over two laps. Without
    // avoidance the cars touched in 2608 steps of this race, with it in 215.
    auto world = makeDemoWorld(demoRace({"RX7", "FALKE", "KESTREL", "ORKAN"}, DriverKind::Autodrive));
    const int touching = touchingSteps(*world, 400);
    EXPECT_EQ(world->race().state(), RaceState::Over);
    EXPECT_LT(touching, 600);
}

}  // namespace
}  // namespace velk
