/*
 * Turns the blocks of one channel into 16-bit samples. decodeXaChannel calls decodeXaBlock until
 * it has enough values, and each block advances the offset by its own length and the filter memory
 * by 28 values. Clamping happens only on output, so the prediction keeps running on the unclamped
 * values.
 */
#include "engine/audio/xa_codec.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velk::audio {
namespace {

std::int16_t bigEndian16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((p[0] << 8) | p[1]));
}

}  // namespace

std::uint32_t decodeXaBlock(XaChannelState& state, ByteView view, std::uint64_t offset, float* values) {
    const std::uint8_t head = view.u8(offset);
    // The marker cannot be mistaken for a compressed head: its upper four bits give 14, and only
    // filter indices 0 to 3 are accepted.
    if (head == kXaRawMarker) {
        const std::uint8_t* p = view.sub(offset, kXaRawBytes).data();
        const std::int16_t h1 = bigEndian16(p + 1);
        const std::int16_t h2 = bigEndian16(p + 3);
        for (std::uint32_t i = 0; i < kXaBlockValues; ++i) values[i] = bigEndian16(p + 5 + 2 * i);
        // The raw block's last two values are the filter memory it leaves behind.
        values[26] = h2;
        values[27] = h1;
        state.prev1 = h1;
        state.prev2 = h2;
        return kXaRawBytes;
    }
    const std::uint32_t k = head >> 4;
    const std::uint32_t shift = head & 0x0F;
    if (k > 3) throw std::runtime_error("OLMEK-XA: Faktorindex " + std::to_string(k) + " bei " + std::to_string(offset));
    const std::uint8_t* p = view.sub(offset, kXaCompressedBytes).data();
    const float c1 = kXaCoefficients[k][0];
    const float c2 = kXaCoefficients[k][1];
    // Shifts above 12 leave only the prediction.
    const float scale = shift <= 12 ? static_cast<float>(1u << (12 - shift)) : 0.0f;
    float prev1 = state.prev1;
    float prev2 = state.prev2;
    for (std::uint32_t i = 0; i < kXaBlockValues; ++i) {
        // Two codes share a byte, the earlier one in the upper half.
        const std::uint8_t byte = p[1 + i / 2];
        const int nibble = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
        // Codes are signed four-bit numbers: 9 means -7, and with shift 8 the scale is 16, which
        // adds -112 to the prediction.
        const int code = nibble >= 8 ? nibble - 16 : nibble;
        const float d = static_cast<float>(code) * scale;
        // Single precision in this order: the encoder reproduces it bit for bit.
        const float v = (prev1 * c1 + d) + prev2 * c2;
        prev2 = prev1;
        prev1 = v;
        values[i] = v;
    }
    state.prev1 = prev1;
    state.prev2 = prev2;
    return kXaCompressedBytes;
}

std::uint64_t decodeXaChannel(XaChannelState& state, ByteView view, std::uint64_t offset, std::uint32_t sampleCount,
                              std::int16_t* out, std::uint32_t stride) {
    const std::uint64_t start = offset;
    float values[kXaBlockValues];
    std::uint32_t written = 0;
    while (written < sampleCount) {
        offset += decodeXaBlock(state, view, offset, values);
        // For 30 samples the second block supplies just 2 values, yet its full length counts as
        // consumed.
        const std::uint32_t take = std::min(kXaBlockValues, sampleCount - written);
        // The stride lets several channels interleave into one buffer, each starting at its own
        // first element.
        for (std::uint32_t i = 0; i < take; ++i) out[std::size_t{written + i} * stride] = xaSample(values[i]);
        written += take;
    }
    return offset - start;
}

}  // namespace velk::audio
