// The free road the line search finds beside a route: a wall near one side of
// a straight narrows it there and nowhere else, and the racing line keeps
// within it.
#include "engine/race/race_line.h"

#include "race/race_fixtures.h"
#include "world/collision_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk {
namespace {

// A flat road 40 m wide along the straight, with a wall 2.4 m left of the
// route from x = 60 to x = 120.
TrackCollision walledStraight() {
    std::vector<gamegen::CollisionPolygonRecord> polygons = {test::flatQuad(-10, -20, 210, 20, 0)};
    polygons.push_back(gamegen::makeCollisionPolygon({{120, 2.4f, 0}, {60, 2.4f, 0}, {60, 2.4f, 3}, {120, 2.4f, 3}},
                                                     kCollisionWall));
    return TrackCollision(test::bundleOf(polygons));
}

TEST(RoadSpans, AWallBesideTheRouteNarrowsTheFreeRoadThereOnly) {
    const RouteNetwork network = test::straightTrack(200);
    const Route route(network, 0, false);
    const TrackCollision collision = walledStraight();
    std::vector<RoadSpan> spans;
    const std::vector<float> line = searchLine(route, collision, LineSearch{}, &spans);
    ASSERT_EQ(spans.size(), line.size());
    ASSERT_EQ(spans.size(), 41u);  // stations every 5 m from 0 to 200
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const float x = 5.0f * static_cast<float>(i);
        // Cells 1.5 m apart: the one at 3 m lies behind the wall.
        const float left = x >= 60 && x <= 120 ? 1.5f : 4.5f;
        EXPECT_EQ(spans[i].left, left) << x;
        EXPECT_EQ(spans[i].right, -4.5f) << x;
        EXPECT_GE(line[i], spans[i].right) << x;
        EXPECT_LE(line[i], spans[i].left) << x;
    }
}

TEST(RoadSpans, TheRacingRoadCarriesThemEveryTwoMetres) {
    const RouteNetwork network = test::straightTrack(200);
    const Route route(network, 0, false);
    const RacingRoad road = racingRoad(route, walledStraight());
    ASSERT_EQ(road.left.size(), road.line.size());
    ASSERT_EQ(road.right.size(), road.line.size());
    EXPECT_EQ(road.line, racingLine(route, walledStraight()));
    EXPECT_EQ(road.left[50], 1.5f);   // x = 100
    EXPECT_EQ(road.left[10], 4.5f);   // x = 20
    EXPECT_EQ(road.right[50], -4.5f);
}

}  // namespace
}  // namespace velk
