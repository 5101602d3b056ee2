#pragma once
// OLMEK-XA, the 4-bit ADPCM of the sample and stream banks: blocks of 28
// values per channel, each either 15 bytes (a filter index, a shift and 28
// four-bit codes) or 61 bytes (raw big-endian values).
#include "engine/data/byte_view.h"

#include <cstdint>

namespace velk::audio {

inline constexpr std::uint32_t kXaBlockValues = 28;
inline constexpr std::uint32_t kXaCompressedBytes = 15;
inline constexpr std::uint32_t kXaRawBytes = 61;
inline constexpr std::uint8_t kXaRawMarker = 0xEE;

// The filter's coefficients by index (c1, c2).
inline constexpr float kXaCoefficients[4][2] = {
    {0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

// One channel's filter memory: the last and second-to-last decoded values,
// unclamped.
struct XaChannelState {
    float prev1 = 0.0f;
    float prev2 = 0.0f;
};

// The 28 values of the block at `offset`, unclamped; returns the block's length.
std::uint32_t decodeXaBlock(XaChannelState& state, ByteView view, std::uint64_t offset, float* values);

// Decodes `sampleCount` values from `offset` into out[0], out[stride], ...
// (clamped to 16 bits, truncated toward zero); returns the bytes consumed.
// The last block is decoded whole, so the state has advanced over all 28.
std::uint64_t decodeXaChannel(XaChannelState& state, ByteView view, std::uint64_t offset, std::uint32_t sampleCount,
                              std::int16_t* out, std::uint32_t stride);

// How a decoded value becomes a sample.
inline std::int16_t xaSample(float v) {
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);
}

}  // namespace velk::audio
