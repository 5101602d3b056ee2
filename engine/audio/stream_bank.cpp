/*
 * Finds where the streams of a mapped bank lie and decodes one of them piece by piece into
 * interleaved 16-bit frames. StreamBank::stream drives scanOne, which checks one stream's whole
 * chunk chain and records its range. A StreamDecoder then walks that range by itself, reading
 * chunk sizes straight from the bytes. Blocks must be decoded in order, because each channel's
 * filter memory carries over from one to the next; going back means rewinding to the first chunk.
 */
#include "engine/audio/stream_bank.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velk::audio {
namespace {

bool tagIs(ByteView view, std::uint64_t offset, const char* tag) {
    return std::memcmp(view.sub(offset, 4).data(), tag, 4) == 0;
}

std::string at(const std::string& path, std::uint64_t offset) { return path + " bei " + std::to_string(offset); }

}  // namespace

StreamBank::StreamBank(const std::string& path) : file_(path) {}

std::shared_ptr<StreamBank> openStreamBank(const std::string& path) { return std::make_shared<StreamBank>(path); }

StreamInfo StreamBank::stream(std::uint32_t k) {
    // Each pass adds one stream, so k = 2 on a fresh bank takes three scans; a stream already
    // found needs none.
    while (streams_.size() <= k && scanOne()) {
    }
    if (streams_.size() <= k)
        throw std::out_of_range("Strombank " + path() + " hat nur " + std::to_string(streams_.size()) +
                                " Ströme, verlangt " + std::to_string(k));
    return streams_[k];
}

bool StreamBank::scanOne() {
    if (scanFinished_) return false;
    const ByteView file = bytes();
    const std::uint64_t end = file.length();
    // Zero bytes ahead of a stream are skipped. If nothing else is left, the scan is finished for
    // good and later calls return at once.
    std::uint64_t s = scanOffset_;
    while (s < end && file.data()[s] == 0) ++s;
    if (s >= end) {
        scanOffset_ = static_cast<std::uint32_t>(end);
        scanFinished_ = true;
        return false;
    }
    if (end - s < 8 || !tagIs(file, s, "SCHl")) throw std::runtime_error("Strombank: kein SCHl, " + at(path(), s));
    const std::uint32_t headerSize = file.u32(s + 4);
    // The size includes the tag and the size field: a header at 100 with size 40 puts the first
    // chunk at 140.
    if (headerSize < 12 || headerSize > end - s)
        throw std::runtime_error("Strombank: SCHl-Größe falsch, " + at(path(), s));
    StreamInfo info;
    info.start = static_cast<std::uint32_t>(s);
    info.header = parseHeader(file.sub(s, headerSize), 8);
    info.firstChunk = static_cast<std::uint32_t>(s + headerSize);
    std::uint64_t chunk = info.firstChunk;
    for (;;) {
        if (end - chunk < 8) throw std::runtime_error("Strombank: Strom ohne SCEl, " + at(path(), s));
        const std::uint32_t size = file.u32(chunk + 4);
        // A size below 8 would not even cover the chunk's own tag and size, and 0 would keep the
        // walk on the same chunk forever.
        if (size < 8 || size > end - chunk) throw std::runtime_error("Strombank: Chunkgröße falsch, " + at(path(), chunk));
        const bool last = tagIs(file, chunk, "SCEl");
        if (!last && !tagIs(file, chunk, "SCCl") && !tagIs(file, chunk, "SCDl"))
            throw std::runtime_error("Strombank: unbekannter Chunk, " + at(path(), chunk));
        chunk += size;
        if (last) break;
    }
    info.length = static_cast<std::uint32_t>(chunk - s);
    // Reached only once the chain has checked out up to its SCEl. An exception above leaves
    // scanOffset_ and the list untouched, so the next scan meets the same stream again.
    scanOffset_ = static_cast<std::uint32_t>(chunk);
    streams_.push_back(info);
    return true;
}

StreamDecoder::StreamDecoder(ByteView bank, const StreamInfo& info) : bank_(bank), info_(info) {
    if (info_.header.codec != kCodecXa)
        throw std::runtime_error("Strom bei " + std::to_string(info_.start) + ": Codec " +
                                 std::to_string(info_.header.codec) + " wird nicht unterstützt (nur 10, OLMEK-XA)");
    if (info_.header.channels > 8)
        throw std::runtime_error("Strom bei " + std::to_string(info_.start) + ": " +
                                 std::to_string(info_.header.channels) + " Kanäle");
    rewind();
}

void StreamDecoder::rewind() {
    // The first block predicts from zeroed memory, so values left from an earlier pass would
    // change the samples after a rewind.
    states_.assign(info_.header.channels, XaChannelState{});
    next_ = info_.firstChunk;
    ended_ = false;
    block_.clear();
    blockFrames_ = 0;
    blockUsed_ = 0;
    delivered_ = 0;
}

std::uint32_t StreamDecoder::read(std::int16_t* out, std::uint32_t frames) {
    const std::uint32_t c = static_cast<std::uint32_t>(info_.header.channels);
    const std::uint64_t streamEnd = std::uint64_t{info_.start} + info_.length;
    std::uint32_t done = 0;
    while (done < frames) {
        // Also true after a block of zero frames, which simply leads on to the next chunk. Once
        // ended_ is set, further reads deliver 0 frames until rewind.
        if (blockUsed_ == blockFrames_) {
            if (ended_) break;
            if (next_ + 8 > streamEnd) {
                ended_ = true;
                break;
            }
            const std::uint32_t size = bank_.u32(next_ + 4);
            if (size < 8) throw std::runtime_error("Strombank: Chunkgröße falsch bei " + std::to_string(next_));
            const ByteView chunk = bank_.sub(next_, size);
            next_ += size;
            if (tagIs(chunk, 0, "SCEl")) {
                ended_ = true;
                break;
            }
            // Any other chunk, such as SCCl, is stepped over, since next_ has already moved past
            // it.
            if (tagIs(chunk, 0, "SCDl")) decodeBlock(chunk);
            continue;
        }
        const std::uint32_t take = std::min(frames - done, blockFrames_ - blockUsed_);
        std::memcpy(out + std::size_t{done} * c, block_.data() + std::size_t{blockUsed_} * c,
                    std::size_t{take} * c * sizeof(std::int16_t));
        done += take;
        blockUsed_ += take;
    }
    delivered_ += done;
    return done;
}

std::uint32_t StreamDecoder::decodeBlock(ByteView chunk) {
    const std::uint32_t c = static_cast<std::uint32_t>(info_.header.channels);
    // The count is checked against what the chunk can hold before the block is sized.
    if (chunk.length() < 12) throw std::runtime_error("SCDl: Probenzahl passt nicht zur Blockgröße");
    // The top bit is not part of the count.
    const std::uint32_t n = chunk.u32(8) & 0x7FFFFFFFu;
    // Counts are per channel, and a compressed block is the densest form: a chunk of 100 bytes
    // allows at most 28 * (6 + 1) = 196.
    if (std::uint64_t{n} > std::uint64_t{kXaBlockValues} * (chunk.length() / kXaCompressedBytes + 1))
        throw std::runtime_error("SCDl: Probenzahl passt nicht zur Blockgröße");
    // Marks the block empty first, so a decoding error cannot leave half-written frames to be
    // delivered.
    blockFrames_ = 0;
    blockUsed_ = 0;
    if (n == 0) return 0;
    block_.resize(std::size_t{n} * c);
    // Channel offsets count from the end of the offset table: for stereo that is 12 + 8 = byte 20.
    const std::uint64_t table = 0x0C + std::uint64_t{4} * c;
    for (std::uint32_t ch = 0; ch < c; ++ch) {
        const std::uint32_t offset = chunk.u32(0x0C + std::uint64_t{4} * ch);
        decodeXaChannel(states_[ch], chunk, table + offset, n, block_.data() + ch, c);
    }
    blockFrames_ = n;
    return n;
}

}  // namespace velk::audio
