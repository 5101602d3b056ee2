#pragma once
// The road scene behind the demo game's menus: a sky dome and the road
// segment models of the front-end archive, their textures in
// "FrontEnd\Road_Segment.bin" (the pavements take a texture of the global
// bundle instead). One of the nine segment names is left out on purpose, so
// that the scene's fallback for a missing segment shows.
#include "tools/gamegen/chunk_writer.h"

#include <filesystem>

namespace velk::gamegen {

inline constexpr int kDemoMissingRoadSegment = 5;

// The models, into FrontEnd\FrontB.lzc (before compression).
void writeDemoMenuSceneModels(ChunkWriter& frontEnd);
// FrontEnd\Road_Segment.bin.
void writeDemoRoadSegmentFile(const std::filesystem::path& root);

}  // namespace velk::gamegen
