#pragma once
// The route networks of the demo game's race tracks. Track 1001 is the city's
// circuit with every marker the race rules look for (timing lines, split
// boundaries, starting positions both ways) and zones of every kind; track
// 1002 is the same city under another region with a straight open route for
// sprints and drags and the circuit loop, and no markers at all, so the races
// there fall back to the route for their lines and grid.
#include "tools/gamegen/chunk_writer.h"

#include <filesystem>

namespace velk::gamegen {

void writeDemoTrack1001Routes(ChunkWriter& w);  // Tracks\TRACKB1001.lzc (before compression)
void writeDemoTrack1002Routes(ChunkWriter& w);  // Tracks\TRACKB1002.lzc (before compression)

// Writes Tracks\TRACKB1002.lzc with the city around its routes and the
// region's two stream files.
void writeDemoTrack1002(const std::filesystem::path& root);

}  // namespace velk::gamegen
