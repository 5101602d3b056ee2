#include "engine/race/route.h"

#include "race/race_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace velk {
namespace {

using test::rectangleTrack;
using test::straightTrack;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string errorOf(const RouteNetwork& n, int index = 0) {
    try {
        Route route(n, index, false);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

void expectFinite(const RouteQuery& q) {
    for (float v : {q.distance, q.progress, q.point.x, q.point.y, q.point.z, q.direction.x, q.direction.y, q.lateral,
                    q.offset})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Route, QueryGivesDistanceSideAndOffsetAlongTheDirection) {
    const RouteNetwork n = rectangleTrack();
    const Route route(n, 0, false);
    ASSERT_EQ(route.segments().size(), 100u);
    EXPECT_FLOAT_EQ(route.length(), 1000.0f);

    const RouteQuery q = route.query(55, 3);
    EXPECT_NEAR(q.distance, 55.0f, 1e-3f);
    EXPECT_NEAR(q.progress, 0.055f, 1e-6f);
    EXPECT_NEAR(q.lateral, 3.0f, 1e-4f);  // +y is left of +x
    EXPECT_NEAR(q.offset, 3.0f, 1e-4f);
    EXPECT_EQ(q.segment, 5);
    EXPECT_FLOAT_EQ(q.direction.x, 1.0f);

    // Outside the loop on the far side: right of the direction, which runs -x there.
    const RouteQuery back = route.query(200, 104);
    EXPECT_NEAR(back.distance, 400 + 100 + 200, 1e-2f);
    EXPECT_NEAR(back.lateral, -4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(back.direction.x, -1.0f);
}

TEST(Route, ReversedRouteCountsFromTheOtherEndAndWrapsAtTheStart) {
    const RouteNetwork n = rectangleTrack();
    const Route route(n, 0, true);
    const RouteQuery q = route.query(55, 3);
    EXPECT_NEAR(q.distance, 945.0f, 1e-2f);
    EXPECT_FLOAT_EQ(q.direction.x, -1.0f);
    EXPECT_NEAR(q.lateral, -3.0f, 1e-4f);
    // The first node is 0 in both directions, never the length.
    EXPECT_FLOAT_EQ(route.query(0, -1).distance, 0.0f);
}

TEST(Route, ConstructionErrors) {
    RouteNetwork n = rectangleTrack();
    EXPECT_EQ(errorOf(n, -1), "Route: Pfadindex außerhalb der Routentabelle");
    EXPECT_EQ(errorOf(n, 1), "Route: Pfadindex außerhalb der Routentabelle");

    struct Case {
        const char* what;
        std::vector<RouteNode> nodes;
        bool closed;
    };
    const Case cases[] = {
        {"one node", {{0, 0, 0, 0, {}, 0}}, false},
        {"two equal nodes", {{5, 5, 0, 0, {}, 0}, {5, 5, 0, 0, {}, 3}}, false},
        // The closing node lies on the first and is dropped; one node remains.
        {"closed onto itself", {{0, 0, 0, 0, {}, 0}, {0.005f, 0, 0, 0, {}, 1}}, true},
        {"non-finite nodes", {{kNaN, 0, 0, 0, {}, 0}, {1, std::numeric_limits<float>::infinity(), 0, 0, {}, 1}, {2, 0, 0, 0, {}, 2}}, false},
    };
    for (const Case& c : cases) {
        RouteNetwork bad;
        bad.nodes = c.nodes;
        bad.routes.push_back(RouteRecord{c.closed, 0, static_cast<std::int16_t>(c.nodes.size()), 0, 0, 10.0f, 0});
        EXPECT_EQ(errorOf(bad), "Route: weniger als zwei Knoten") << c.what;
    }
}

TEST(Route, EqualNodesAndTheClosingNodeAreDropped) {
    RouteNetwork n;
    n.nodes = {{0, 0, 0, 0, {}, 0}, {0, 0, 0, 0, {}, 0}, {10, 0, 0, 0, {}, 10}, {10, 0, 0, 0, {}, 10},
               {10, 10, 0, 0, {}, 20}, {0.004f, 0.003f, 0, 0, {}, 30}};
    n.routes.push_back(RouteRecord{true, 0, 6, 0, 0, 30.0f, 0});
    const Route route(n, 0, false);
    ASSERT_EQ(route.nodes().size(), 3u);
    ASSERT_EQ(route.segments().size(), 3u);  // closed: the third runs back to the start
    for (const RouteSegment& s : route.segments()) {
        EXPECT_GT(s.length, 0.0f);
        EXPECT_NEAR(std::hypot(s.dirX, s.dirY), 1.0f, 1e-5f);
        EXPECT_GT(s.endDistance, s.startDistance);
    }
    for (float x = -5; x <= 15; x += 2.5f) expectFinite(route.query(x, 4));
}

TEST(Route, StoredDistancesAreKeptOnlyWhenUsable) {
    struct Case {
        const char* what;
        std::vector<float> stored;
        float length;
        std::vector<float> expected;
    };
    // Nodes at x = 0, 10, 30 on an open route.
    const Case cases[] = {
        {"usable", {0, 12, 40}, 40, {0, 12, 40}},
        {"first not near 0", {5, 12, 40}, 60, {0, 20, 60}},
        {"not increasing", {0, 0, 0}, 60, {0, 20, 60}},
        {"beyond the length", {0, 12, 42}, 40, {0, 40.0f / 3, 40}},
        {"non-finite", {0, kNaN, 40}, 30, {0, 10, 30}},
        {"infinite length", {0, 10, 30}, std::numeric_limits<float>::infinity(), {0, 10, 30}},
    };
    for (const Case& c : cases) {
        RouteNetwork n;
        const float xs[3] = {0, 10, 30};
        for (int i = 0; i < 3; ++i) n.nodes.push_back(RouteNode{xs[i], 0, 0, 0, {}, c.stored[static_cast<std::size_t>(i)]});
        n.routes.push_back(RouteRecord{false, 0, 3, 0, 0, c.length, 0});
        const Route route(n, 0, false);
        ASSERT_EQ(route.nodeDistances().size(), 3u) << c.what;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(route.nodeDistances()[i], c.expected[i], 1e-3f) << c.what;
        EXPECT_TRUE(std::isfinite(route.length())) << c.what;
    }
}

TEST(Route, ClosedRouteWhoseLastDistanceReachesTheLengthIsRecomputed) {
    // The closing segment would span no distance at all.
    RouteNetwork n;
    n.nodes = {{0, 0, 0, 0, {}, 0}, {10, 0, 0, 0, {}, 10}, {10, 10, 0, 0, {}, 40}};
    n.routes.push_back(RouteRecord{true, 0, 3, 0, 0, 40.0f, 0});
    const Route route(n, 0, false);
    EXPECT_LT(route.nodeDistances().back(), 40.0f);
    EXPECT_GT(route.segments().back().endDistance, route.segments().back().startDistance);
}

TEST(Route, TrackedQueryStaysNearTheLastSegment) {
    // A narrow loop: the far straight lies 6 m from the near one.
    const RouteNetwork n = rectangleTrack(400, 6, 10);
    const Route route(n, 0, false);
    RouteTracker tracker;
    EXPECT_EQ(route.query(55, 0, tracker).segment, 5);
    // Closer to the far straight, but the car came along the near one.
    const RouteQuery tracked = route.query(55, 3.5f, tracker);
    const RouteQuery full = route.query(55, 3.5f);
    EXPECT_EQ(tracked.segment, 5);
    EXPECT_NEAR(tracked.distance, 55.0f, 1e-3f);
    EXPECT_GT(full.distance, 400.0f);
    EXPECT_EQ(tracker.segment, 5);

    // Cleared, the next query searches everything.
    tracker.clear();
    EXPECT_EQ(route.query(55, 3.5f, tracker).segment, full.segment);
}

TEST(Route, TrackedQuerySearchesEverythingAfterAJumpOrAtTheWindowEdge) {
    const RouteNetwork n = rectangleTrack(400, 100, 10);
    const Route route(n, 0, false);
    RouteTracker tracker;
    route.query(55, 0, tracker);
    ASSERT_EQ(tracker.segment, 5);
    // 50 m on: the window 2..8 ends 3 segments away, so the whole route is searched.
    EXPECT_EQ(route.query(105, 0, tracker).segment, 10);
    // More than 128 m away: a whole search even though the window would hold nothing near.
    EXPECT_EQ(route.query(105 + 130, 0, tracker).segment, 23);
    // Across the closing node of the loop the window wraps.
    route.query(5, -1, tracker);
    EXPECT_EQ(route.query(0, 5, tracker).segment, 99);
}

TEST(Route, TrackedQueryFollowsACarLikeTheFullSearch) {
    const RouteNetwork n = rectangleTrack(400, 100, 10);
    const Route route(n, 0, true);
    RouteTracker tracker;
    for (float d = 0; d < 2500; d += 7.3f) {
        const RoutePose p = route.poseAt(d);
        const float x = p.position.x + 2, y = p.position.y - 1;
        const RouteQuery tracked = route.query(x, y, tracker);
        const RouteQuery full = route.query(x, y);
        ASSERT_EQ(tracked.segment, full.segment) << d;
        ASSERT_FLOAT_EQ(tracked.distance, full.distance) << d;
    }
}

TEST(Route, PoseWrapsOnClosedRoutesAndClampsOnOpenOnes) {
    const RouteNetwork loop = rectangleTrack();
    const Route closed(loop, 0, false);
    EXPECT_NEAR(closed.poseAt(1055).position.x, 55.0f, 1e-3f);
    EXPECT_NEAR(closed.poseAt(-10).position.x, 0.0f, 1e-3f);  // 990 m: on the last side, 10 m before the start
    EXPECT_NEAR(closed.poseAt(-10).position.y, 10.0f, 1e-3f);
    const Route reversed(loop, 0, true);
    const RoutePose r = reversed.poseAt(10);
    EXPECT_NEAR(r.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(r.position.y, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(r.direction.y, 1.0f);  // up the last side, against its stored direction

    const RouteNetwork line = straightTrack(50);
    const Route open(line, 0, false);
    EXPECT_FLOAT_EQ(open.poseAt(80).position.x, 50.0f);
    EXPECT_FLOAT_EQ(open.poseAt(-30).position.x, 0.0f);
    EXPECT_FLOAT_EQ(open.normalise(kNaN), 0.0f);
    const Route openBack(line, 0, true);
    EXPECT_FLOAT_EQ(openBack.poseAt(10).position.x, 40.0f);
    EXPECT_NEAR(std::fabs(openBack.poseAt(0).heading), 3.14159265f, 1e-5f);
}

TEST(Route, NonFinitePointsGiveFiniteAnswers) {
    const RouteNetwork n = rectangleTrack();
    const Route route(n, 0, false);
    RouteTracker tracker;
    expectFinite(route.query(kNaN, 5, tracker));
    expectFinite(route.query(std::numeric_limits<float>::infinity(), kNaN));
}

TEST(Route, ChoiceFollowsTheRaceKind) {
    RouteNetwork n = straightTrack(100);
    RouteNetwork loop = rectangleTrack();
    n.routes.push_back(loop.routes[0]);  // any closed record will do for the choice
    EXPECT_EQ(chooseRoute(n, false), 1);
    EXPECT_EQ(chooseRoute(n, true), 0);
    n.routes.pop_back();
    EXPECT_EQ(chooseRoute(n, false), 0);  // no closed route: the first
}

}  // namespace
}  // namespace velk
