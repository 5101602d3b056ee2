#pragma once
// The line a car takes through the route, searched once at set-up: a grid of
// route stations 5 m apart and lateral offsets 1.5 m apart, each cell placed
// by the route, every move between cells of neighbouring stations tested
// against the track's walls, and the line of least bending through the free
// cells. The computer drivers follow it as their racing line and the
// -autodrive path driver as its path.
#include "engine/race/route.h"
#include "engine/world/track_collision.h"

#include <vector>

namespace velk {

inline constexpr float kLineStationSpacing = 5.0f;  // m along the route
inline constexpr float kLineOffsetSpacing = 1.5f;   // m across it

struct LineSearch {
    float from = 0;          // route distance of the first station
    float to = 0;            // of the last; a closed route's whole loop when both are 0
    float widest = 4.5f;     // W: the largest lateral offset tried, m
    float centrePull = 0.002f;  // cost per m² of offset: ties go to the middle
};

// How far the free road reaches to either side of the route at a station:
// the outermost offsets reached from the centre cell through free cells (0
// on both sides where the centre itself is no road).
struct RoadSpan {
    float right = 0;  // m, negative to the right
    float left = 0;
};

// One lateral offset per station (from `from`, 5 m apart). A station whose
// cells are all blocked keeps the centre line. With `spans`, each station's
// free road as well.
std::vector<float> searchLine(const Route& route, const TrackCollision& collision, const LineSearch& search,
                              std::vector<RoadSpan>* spans = nullptr);

// The offsets resampled every `spacing` metres from route distance 0 over the
// route's length (wrapping on a closed route), as the drivers read them.
std::vector<float> resampleLine(const std::vector<float>& stations, const Route& route, float from, float spacing);

// The racing line of a route: the search over the whole route, resampled
// every 2 m.
std::vector<float> racingLine(const Route& route, const TrackCollision& collision, float widest = 4.5f);

// The racing line with the free road beside it, all three every 2 m.
struct RacingRoad {
    std::vector<float> line;
    std::vector<float> right, left;
};
RacingRoad racingRoad(const Route& route, const TrackCollision& collision, float widest = 4.5f);

}  // namespace velk
