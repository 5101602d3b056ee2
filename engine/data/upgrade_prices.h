#pragma once
// The career's upgrade price table (chunk 0x34A01 of the front-end archive).
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kUpgradePricesChunkId = 0x34A01;
inline constexpr std::uint32_t kUpgradePriceSize = 32;

struct UpgradePrice {
    std::int32_t category = 0;        // the upgrade category code
    std::array<std::int32_t, 3> price{};  // levels 1, 2 and 3
};

// The price records of every 0x34A01 chunk at any depth, in file order; the
// career loads them beside its events, hence the name.
std::vector<UpgradePrice> loadCareerCompanion(const ChunkFile& file);

}  // namespace velk
