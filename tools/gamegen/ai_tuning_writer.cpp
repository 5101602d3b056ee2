/*
 * Writes the given floats in order as one chunk, without a count.
 */
#include "tools/gamegen/ai_tuning_writer.h"

namespace velk::gamegen {

void writeRacerAITuning(ChunkWriter& w, std::span<const float> values) {
    w.begin(0x34B00);
    for (float v : values) w.writeF32(v);
    w.end();
}

}  // namespace velk::gamegen
