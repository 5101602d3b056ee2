#pragma once
// Writers of the sound containers: the tagged "PT" header, sample banks
// (.abk: "ABKC" + "BNKl") and the stream banks' chunks.
#include <cstdint>
#include <optional>
#include <vector>

namespace velk::gamegen {

// The header's fields; each is written only when set.
struct PtFields {
    std::optional<std::uint32_t> sampleRate;  // tag 0x84, two bytes
    std::optional<std::uint8_t> channels;     // 0x82
    std::optional<std::uint8_t> codec;        // 0xA0
    std::optional<std::int32_t> sampleCount;  // 0x85
    std::optional<std::int32_t> loopStart;    // 0x86
    std::optional<std::int32_t> loopEnd;      // 0x87
    std::optional<std::int32_t> dataStart;    // 0x88
};

// "PT", two unused bytes, the set fields, 0xFF. Values of 32 bits take four bytes.
std::vector<std::uint8_t> ptHeaderBytes(const PtFields& fields);

// One slot of a bank: its header (dataStart is filled in by the writer unless
// set) and its data bytes.
struct BankSlot {
    PtFields header;
    std::vector<std::uint8_t> data;
};

// Mono or interleaved 16-bit PCM (codec 8).
BankSlot pcmSlot(std::uint32_t rate, int channels, const std::vector<std::int16_t>& samples);
// Mono OLMEK-XA (codec 10), encoded with the generator's encoder.
BankSlot xaSlot(std::uint32_t rate, const std::vector<std::int16_t>& samples);
// Marks a slot's loop (frames, end inclusive).
BankSlot withLoop(BankSlot slot, std::int32_t loopStart, std::int32_t loopEnd);

// A whole .abk file; empty entries are empty slots.
std::vector<std::uint8_t> writeSampleBank(const std::vector<std::optional<BankSlot>>& slots);

}  // namespace velk::gamegen
