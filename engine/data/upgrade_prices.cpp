/*
 * Gathers upgrade price records from matching chunks at any depth into one vector, which stays
 * empty, without an error, when there are none.
 */
#include "engine/data/upgrade_prices.h"

#include "engine/data/database_table.h"

namespace velk {

std::vector<UpgradePrice> loadCareerCompanion(const ChunkFile& file) {
    std::vector<UpgradePrice> prices;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id != kUpgradePricesChunkId) return;
        // Short chunks and a partial last record carry nothing the career uses.
        const ByteView table = tableBytes(chunk);
        // Rounds down: 70 bytes hold two records and the last 6 bytes are skipped.
        const std::uint32_t count = table.length() / kUpgradePriceSize;
        for (std::uint32_t i = 0; i < count; ++i) {
            const ByteView r = table.sub(std::uint64_t{i} * kUpgradePriceSize, kUpgradePriceSize);
            prices.push_back(UpgradePrice{r.i32(0), {r.i32(4), r.i32(8), r.i32(12)}});
        }
    });
    return prices;
}

}  // namespace velk
