// Opens arbitrary bytes as a game file (decompressing JDLZ as loadChunkFile
// does), walks every chunk and takes each payload at the alignments the
// readers use. Every failure must be one of the documented exceptions.
#include "engine/data/byte_view.h"
#include "engine/data/chunk.h"
#include "engine/data/file_access.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

// Keeps the reads from being optimised away.
static volatile std::uint32_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::makeChunkFile("fuzz.bun", std::vector<std::uint8_t>(data, data + size));
        const velk::ByteView all = file.view();
        std::uint32_t sum = 0;
        velk::walk(file, [&](const velk::Chunk& chunk, int depth) {
            sum += chunk.id + static_cast<std::uint32_t>(depth);
            for (std::uint32_t alignment : {1u, 16u, 128u}) {
                const velk::ByteView body = velk::payload(chunk, all, alignment);
                if (!body.empty()) sum += body.u8(0) + body.u8(body.length() - 1);
            }
        });
        sum += static_cast<std::uint32_t>(velk::children(file, all).size());
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
