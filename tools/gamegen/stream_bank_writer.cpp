/*
 * Encodes interleaved 16-bit sounds as chunked XA streams and joins them into a bank. writeStream
 * emits the header, the block count, the data blocks and the end chunk; for each block encodeScdl
 * separates and encodes the channels, and scdlChunk puts them behind an offset table. The encoder
 * states live in writeStream and run on from block to block, so blocks must be encoded in playing
 * order.
 */
#include "tools/gamegen/stream_bank_writer.h"

#include <algorithm>
#include <cstring>

namespace velk::gamegen {
namespace {

// Low byte first, the opposite of the values inside the PT header.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> streamChunk(const char* tag, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out(tag, tag + 4);
    // The size includes the tag and the size field themselves, so a chunk with an empty body says
    // 8.
    putU32(out, static_cast<std::uint32_t>(8 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> scdlChunk(std::uint32_t frames, const std::vector<std::vector<std::uint8_t>>& channelData) {
    std::vector<std::uint8_t> body;
    putU32(body, frames);
    // Offsets count from the first data byte after the table: two channels of 600 bytes get 0 and
    // 600.
    std::uint32_t offset = 0;
    for (const auto& data : channelData) {
        putU32(body, offset);
        offset += static_cast<std::uint32_t>(data.size());
    }
    for (const auto& data : channelData) body.insert(body.end(), data.begin(), data.end());
    return streamChunk("SCDl", body);
}

std::vector<std::uint8_t> encodeScdl(const std::vector<std::int16_t>& interleaved, int channels, std::uint32_t start,
                                     std::uint32_t frames, std::vector<XaEncoderState>& states) {
    const auto c = static_cast<std::size_t>(channels);
    std::vector<std::vector<std::uint8_t>> data(c);
    std::vector<std::int16_t> channel(frames);
    for (std::size_t k = 0; k < c; ++k) {
        // For stereo, start 1120 and channel 1, the first sample read is 1120 * 2 + 1 = 2241. The
        // caller must keep start + frames within the sound.
        for (std::uint32_t i = 0; i < frames; ++i) channel[i] = interleaved[(std::size_t{start} + i) * c + k];
        data[k] = encodeXa(channel, states[k]);
    }
    return scdlChunk(frames, data);
}

std::vector<std::uint8_t> writeStream(const StreamSound& sound) {
    const auto channels = static_cast<std::size_t>(sound.channels);
    // Samples that do not fill a last frame are left out. The channel count must not be zero.
    const auto frames = static_cast<std::uint32_t>(sound.samples.size() / channels);
    PtFields fields;
    fields.sampleRate = sound.rate;
    fields.channels = static_cast<std::uint8_t>(sound.channels);
    fields.codec = 10;
    fields.sampleCount = static_cast<std::int32_t>(frames);
    std::vector<std::uint8_t> out = streamChunk("SCHl", ptHeaderBytes(fields));
    std::vector<std::uint8_t> sccl;
    // Rounds up: 3000 frames make 3 blocks of 1120, 1120 and 760. Without frames the count is 0
    // and the loop below writes no block.
    putU32(sccl, (frames + kStreamBlockFrames - 1) / kStreamBlockFrames);
    const auto sc = streamChunk("SCCl", sccl);
    out.insert(out.end(), sc.begin(), sc.end());
    std::vector<XaEncoderState> states(channels);
    for (std::uint32_t start = 0; start < frames; start += kStreamBlockFrames) {
        const auto block = encodeScdl(sound.samples, sound.channels, start, std::min(kStreamBlockFrames, frames - start), states);
        out.insert(out.end(), block.begin(), block.end());
    }
    const auto end = streamChunk("SCEl", {});
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

std::vector<std::uint8_t> writeStreamBank(const std::vector<StreamSound>& sounds) {
    std::vector<std::uint8_t> out;
    for (const StreamSound& sound : sounds) {
        const auto stream = writeStream(sound);
        out.insert(out.end(), stream.begin(), stream.end());
        out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    }
    return out;
}

}  // namespace velk::gamegen
