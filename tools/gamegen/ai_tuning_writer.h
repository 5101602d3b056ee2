#pragma once
// Writes the computer drivers' tuning block (chunk 0x34B00).
#include "tools/gamegen/chunk_writer.h"

#include <span>

namespace velk::gamegen {

// A 0x34B00 chunk of the given floats (the game's block holds 523).
void writeRacerAITuning(ChunkWriter& w, std::span<const float> values);

}  // namespace velk::gamegen
