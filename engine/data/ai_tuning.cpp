/*
 * Searches the top-level chunks for the tuning id and copies the first match into floats; a
 * missing or too short chunk goes to throwTableError.
 */
#include "engine/data/ai_tuning.h"

#include "engine/data/database_table.h"

#include <string>

namespace velk {

RacerAITuning loadRacerAITuning(const ChunkFile& file) {
    for (const Chunk& chunk : children(file, file.view())) {
        if (chunk.id != kRacerAITuningChunkId) continue;
        if (chunk.size < kRacerAITuningBytes)
            throwTableError(file, ": Chunk 0x34b00 hat nur " + std::to_string(chunk.size) + " Byte");
        const ByteView block = tableBytes(chunk);
        RacerAITuning tuning;
        // The last value, index 522, starts at byte 2088 and ends at 2092, the size checked above.
        for (std::uint32_t i = 0; i < kRacerAITuningValues; ++i) tuning.values[i] = block.f32(4 * i);
        return tuning;
    }
    throwTableError(file, ": kein RacerAITuning-Chunk 0x34b00");
}

}  // namespace velk
