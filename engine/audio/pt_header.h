#pragma once
// The tagged sound header that sample banks, stream banks and movies share: a
// list of (tag, length, value) entries after "PT", values big-endian.
#include "engine/data/byte_view.h"

#include <cstdint>

namespace velk::audio {

inline constexpr std::uint8_t kCodecPcm16 = 8;
inline constexpr std::uint8_t kCodecXa = 10;

struct PtHeader {
    std::uint32_t sampleRate = 22050;
    std::uint8_t channels = 1;
    std::uint8_t codec = kCodecXa;
    std::uint8_t tag80 = 0;  // kept; playback does not use it
    std::int32_t sampleCount = 0;  // per channel
    bool hasLoop = false;
    std::int32_t loopStart = 0;
    std::int32_t loopEnd = 0;  // inclusive
    bool hasDataStart = false;
    std::int32_t dataStart = 0;
};

// The header at `offset` of `view`. Throws runtime errors naming the offset
// for a missing "PT", 0 channels or rate 0; a list without its end tag runs
// into the view's bounds.
PtHeader parseHeader(ByteView view, std::uint32_t offset);

}  // namespace velk::audio
