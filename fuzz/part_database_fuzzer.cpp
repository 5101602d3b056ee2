// Reads arbitrary bytes as a global bundle's part database and asks it what the
// car assembly asks.
#include "engine/data/byte_view.h"
#include "engine/data/car_parts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bun", std::vector<std::uint8_t>(data, data + size));
        const velk::CarPartDatabase db = velk::loadCarPartDatabase(file);
        for (const velk::CarPart& part : db.parts) {
            // Two parts may share slot and name, and the lookup may then return the other one.
            // Hence the names are compared, not the addresses.
            const velk::CarPart* found = db.findPart(part.slot, part.name);
            if (found == nullptr || found->name != part.name) std::abort();
            for (const velk::CarPartAttribute& a : part.attributes)
                (void)velk::partAttribute(part, a.key, 0);
            // A runtime_error from one stock lookup ends only that lookup, and the loop goes on
            // with the next part.
            try {
                const velk::CarPart* stock = db.stockPart(part.carKey, part.slot);
                // Null is a valid answer. A part that is returned must be neither an upgrade nor
                // an aftermarket one.
                if (stock != nullptr && (stock->upgrade || stock->aftermarket)) std::abort();
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
