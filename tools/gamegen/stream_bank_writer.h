#pragma once
// Stream bank files (.ast): each stream an "SCHl" header chunk, an "SCCl"
// chunk, "SCDl" data blocks of OLMEK-XA and a closing "SCEl".
#include "tools/gamegen/sample_bank_writer.h"
#include "tools/gamegen/xa_encoder.h"

#include <cstdint>
#include <vector>

namespace velk::gamegen {

struct StreamSound {
    std::uint32_t rate = 22050;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved
};

// Frames per SCDl block (a multiple of 28, so only the last block pads).
inline constexpr std::uint32_t kStreamBlockFrames = 28 * 40;

// "tag", size, body: a chunk of the stream format.
std::vector<std::uint8_t> streamChunk(const char* tag, const std::vector<std::uint8_t>& body);
// One SCDl block over already encoded channel data.
std::vector<std::uint8_t> scdlChunk(std::uint32_t frames, const std::vector<std::vector<std::uint8_t>>& channelData);
// The SCDl block of `frames` frames from frame `start` of interleaved
// samples, each channel encoded with its own state (carried from block to block).
std::vector<std::uint8_t> encodeScdl(const std::vector<std::int16_t>& interleaved, int channels, std::uint32_t start,
                                     std::uint32_t frames, std::vector<XaEncoderState>& states);
// One whole stream: SCHl, SCCl, SCDl blocks, SCEl.
std::vector<std::uint8_t> writeStream(const StreamSound& sound);
// Streams back to back, each padded with zeros to 4 bytes.
std::vector<std::uint8_t> writeStreamBank(const std::vector<StreamSound>& sounds);

}  // namespace velk::gamegen
