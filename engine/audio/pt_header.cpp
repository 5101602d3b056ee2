/*
 * Walks a tagged header entry by entry and collects the known tags into a `PtHeader`, whose
 * defaults stand for tags that are absent. Unknown tags are stepped over by their length, and
 * channels and rate are checked only after the end tag.
 */
#include "engine/audio/pt_header.h"

#include <stdexcept>
#include <string>

namespace velk::audio {

PtHeader parseHeader(ByteView view, std::uint32_t offset) {
    if (view.u8(offset) != 'P' || view.u8(std::uint64_t{offset} + 1) != 'T')
        throw std::runtime_error("Tonkopf ohne Kennung PT bei " + std::to_string(offset));
    PtHeader header;
    // The list begins four bytes in; the two bytes after "PT" are passed over unread.
    std::uint64_t at = std::uint64_t{offset} + 4;
    for (;;) {
        const std::uint8_t tag = view.u8(at++);
        if (tag == 0xFF) break;
        // These tags stand alone, with no length byte; reading one would shift every entry after
        // them.
        if (tag >= 0xFC) continue;
        std::uint64_t length = view.u8(at++);
        // A length byte of 0xFF announces the real length in the next four bytes, big-endian.
        if (length == 0xFF) {
            const ByteView wide = view.sub(at, 4);
            length = (std::uint32_t{wide.data()[0]} << 24) | (std::uint32_t{wide.data()[1]} << 16) |
                     (std::uint32_t{wide.data()[2]} << 8) | wide.data()[3];
            at += 4;
        }
        const ByteView bytes = view.sub(at, length);
        at += length;
        if (length > 4) continue;  // too wide for a value: skipped, even under a known tag
        std::uint32_t raw = 0;
        for (std::uint32_t i = 0; i < length; ++i) raw = (raw << 8) | bytes.data()[i];
        // Values narrower than four bytes carry their own sign bit.
        std::int32_t value = static_cast<std::int32_t>(raw);
        // One byte 0xFE has sign bit 0x80 set, so the bits above it are filled and the value is
        // -2. An empty value stays 0.
        if (length > 0 && length < 4) {
            const std::uint32_t sign = 1u << (8 * length - 1);
            if (raw & sign) value = static_cast<std::int32_t>(raw | ~((sign << 1) - 1));
        }
        const std::uint32_t bits = static_cast<std::uint32_t>(value);
        switch (tag) {
        case 0x80: header.tag80 = static_cast<std::uint8_t>(bits); break;
        case 0x82: header.channels = static_cast<std::uint8_t>(bits); break;
        // A two-byte rate of 0xAC44 was sign-extended to 0xFFFFAC44 above; the mask brings back
        // 44100.
        case 0x84: header.sampleRate = bits & 0xFFFFu; break;
        case 0x85: header.sampleCount = value; break;
        case 0x86: header.loopStart = value; header.hasLoop = true; break;
        case 0x87: header.loopEnd = value; header.hasLoop = true; break;
        case 0x88: header.dataStart = value; header.hasDataStart = true; break;
        case 0xA0: header.codec = static_cast<std::uint8_t>(bits); break;
        default: break;
        }
    }
    if (header.channels == 0) throw std::runtime_error("Tonkopf mit 0 Kanälen bei " + std::to_string(offset));
    if (header.sampleRate == 0) throw std::runtime_error("Tonkopf mit Abtastrate 0 bei " + std::to_string(offset));
    return header;
}

}  // namespace velk::audio
