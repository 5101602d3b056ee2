#pragma once
// The race's log lines: its events as the session writes them ("Rennen: ...")
// and the status block every 5 s of running race ("Stand ...").
#include "engine/race/race_events.h"
#include "engine/race/time_text.h"

#include <string>
#include <vector>

namespace velk {

class RaceWorld;

// The line for one event, or empty for events that are not logged (splits).
std::string raceEventLine(const RaceEvent& event, const RaceWorld& world);

// The status block: the frame time line, one line per participant and, with
// traffic, the traffic line.
std::vector<std::string> raceStatusLines(const RaceWorld& world, float meanFrameMs, int frames);

// The set-up lines after the world is built: kind, track and grid.
std::vector<std::string> raceSetupLines(const RaceWorld& world, const std::string& kind, int difficulty,
                                        int trackNumber, const std::string& trackName, unsigned citySections,
                                        unsigned collisionPolygons);

}  // namespace velk
