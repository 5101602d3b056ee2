// Decodes arbitrary bytes as a run of MAD frame chunks, each as long as its
// header's size field says (within what is left), and converts every picture.
#include "engine/movie/mad_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

static volatile std::uint32_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One decoder serves the whole run, so whatever state it keeps after a chunk, even a rejected
    // one, is carried into the next.
    velk::MadDecoder decoder;
    std::vector<std::uint32_t> pixels;
    std::size_t offset = 0;
    while (size - offset >= velk::kMadHeaderSize) {
        std::uint32_t length;
        std::memcpy(&length, data + offset + 4, 4);
        // A length below the header size or beyond the end takes all that is left: with 100 bytes
        // remaining, 5000 becomes 100. A chunk is therefore never shorter than a header, and the
        // loop always advances.
        const std::size_t chunk = length < velk::kMadHeaderSize || length > size - offset ? size - offset : length;
        try {
            const velk::MadFrame& frame = decoder.decode(data + offset, chunk);
            const std::size_t area = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
            if (frame.y.size() != area || frame.cb.size() != area / 4 || frame.cr.size() != area / 4) std::abort();
            pixels.resize(area);
            velk::convertFrame(frame, reinterpret_cast<std::uint8_t*>(pixels.data()),
                               static_cast<std::size_t>(frame.width) * 4);
            // Every converted pixel must be opaque, with 0xFF in its top byte.
            for (std::uint32_t p : pixels)
                if (p >> 24 != 0xFF) std::abort();
            sink = pixels.empty() ? 0 : pixels[area / 2];
        } catch (const std::runtime_error&) {
        }
        // Placed after the catch, so a chunk that fails to decode is skipped and the run
        // continues.
        offset += chunk;
    }
    return 0;
}
