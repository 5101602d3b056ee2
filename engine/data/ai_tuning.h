#pragma once
// The computer drivers' tuning block (chunk 0x34B00, "RacerAITuning", of the
// global bundle).
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>

namespace velk {

inline constexpr std::uint32_t kRacerAITuningChunkId = 0x34B00;
inline constexpr std::size_t kRacerAITuningValues = 523;
inline constexpr std::uint32_t kRacerAITuningBytes = kRacerAITuningValues * 4;

// The computer drivers read the block by float index, so it is kept as floats.
struct RacerAITuning {
    std::array<float, kRacerAITuningValues> values{};
};

// The first top-level 0x34B00 chunk; bytes past the block are ignored.
RacerAITuning loadRacerAITuning(const ChunkFile& file);

}  // namespace velk
