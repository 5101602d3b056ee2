#pragma once
// The OLMEK-XA encoder: each 28-value block gets the filter and shift whose
// decoded values come closest to the input, found by running the decoder's
// own single-precision arithmetic for every candidate.
#include <cstdint>
#include <span>
#include <vector>

namespace velk::gamegen {

struct XaEncoderState {
    float prev1 = 0.0f;
    float prev2 = 0.0f;
};

// One channel's blocks (15 bytes each, or 61 for a raw block). A block whose
// best compressed form misses some value by more than `rawThreshold` is
// written raw instead (exact); a negative threshold never writes raw blocks.
// The last block is padded by repeating the last value.
std::vector<std::uint8_t> encodeXa(std::span<const std::int16_t> samples, XaEncoderState& state,
                                   int rawThreshold = -1);

// Every block raw: decodes exactly.
std::vector<std::uint8_t> encodeXaRaw(std::span<const std::int16_t> samples, XaEncoderState& state);

}  // namespace velk::gamegen
