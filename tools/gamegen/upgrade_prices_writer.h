#pragma once
// Writes the upgrade price table (chunk 0x34A01, 32-byte records).
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace velk::gamegen {

struct UpgradePriceEntry {
    std::int32_t category = 0;
    std::array<std::int32_t, 3> price{};
};

std::vector<std::uint8_t> upgradePriceRecordBytes(const UpgradePriceEntry& entry);
void writeUpgradePrices(ChunkWriter& w, std::span<const UpgradePriceEntry> prices);

}  // namespace velk::gamegen
