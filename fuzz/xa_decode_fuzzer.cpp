// Decodes arbitrary bytes as OLMEK-XA: the first two bytes give the value
// count (little-endian), the third the stride, the rest are the blocks.
#include "engine/audio/xa_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

static volatile std::int64_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // No more blocks fit in the data than compressed ones, so a count beyond one
    // block past them ends in the same error: decoding stops where it would, and
    // the output is not sized (and summed) from the count alone.
    const std::uint32_t fitting = (static_cast<std::uint32_t>(size - 3) / velk::audio::kXaCompressedBytes + 1) *
                                  velk::audio::kXaBlockValues;
    const std::uint32_t count = std::min<std::uint32_t>(data[0] | (data[1] << 8), fitting);
    const std::uint32_t stride = 1 + data[2] % 8;
    const velk::ByteView view(data + 3, static_cast<std::uint32_t>(size - 3));
    std::vector<std::int16_t> out(std::size_t{count} * stride);
    velk::audio::XaChannelState state;
    try {
        sink = static_cast<std::int64_t>(velk::audio::decodeXaChannel(state, view, 0, count, out.data(), stride));
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    std::int64_t sum = 0;
    for (std::int16_t v : out) sum += v;
    sink = sink + sum;
    return 0;
}
