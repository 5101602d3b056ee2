/*
 * Stores each entry's category and three prices in the first 16 bytes of its record, and writes
 * the records in order inside one chunk.
 */
#include "tools/gamegen/upgrade_prices_writer.h"

#include "tools/gamegen/record_bytes.h"

namespace velk::gamegen {

std::vector<std::uint8_t> upgradePriceRecordBytes(const UpgradePriceEntry& entry) {
    RecordBytes r(32);
    r.put(0, entry.category);
    for (std::size_t i = 0; i < 3; ++i) r.put(4 + 4 * i, entry.price[i]);
    return r.bytes();
}

void writeUpgradePrices(ChunkWriter& w, std::span<const UpgradePriceEntry> prices) {
    w.begin(0x34A01);
    for (const UpgradePriceEntry& p : prices) w.write(upgradePriceRecordBytes(p));
    w.end();
}

}  // namespace velk::gamegen
