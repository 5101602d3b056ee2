#pragma once
// Stream bank files (.ast): streams one after another, each an "SCHl" header,
// "SCDl" data blocks and a closing "SCEl". The file is mapped and scanned
// forward only as far as the streams asked for; a stream is decoded block by
// block while it plays.
#include "engine/audio/pt_header.h"
#include "engine/audio/xa_codec.h"
#include "engine/data/mapped_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velk::audio {

struct StreamInfo {
    std::uint32_t start = 0;       // offset of its SCHl
    std::uint32_t length = 0;      // up to and including its SCEl
    std::uint32_t firstChunk = 0;  // offset of the chunk after the SCHl
    PtHeader header;
};

class StreamBank {
public:
    explicit StreamBank(const std::string& path);

    const std::string& path() const { return file_.path(); }
    ByteView bytes() const { return file_.view(); }
    // The k-th stream (0-based), scanning forward as far as needed. A copy:
    // the list grows while decoders of earlier streams play. Game thread only.
    StreamInfo stream(std::uint32_t k);
    std::uint32_t streamsFound() const { return static_cast<std::uint32_t>(streams_.size()); }

private:
    bool scanOne();

    MappedFile file_;
    std::vector<StreamInfo> streams_;
    std::uint32_t scanOffset_ = 0;
    bool scanFinished_ = false;
};

// Maps the file; scans nothing yet.
std::shared_ptr<StreamBank> openStreamBank(const std::string& path);

// One playing stream. It keeps the bank's bytes (whose owner must outlive it)
// and its own copy of the stream's description.
class StreamDecoder {
public:
    StreamDecoder(ByteView bank, const StreamInfo& info);

    std::uint32_t sampleRate() const { return info_.header.sampleRate; }
    int channels() const { return info_.header.channels; }
    const StreamInfo& info() const { return info_; }
    // Up to `frames` interleaved frames; fewer only at the stream's end.
    std::uint32_t read(std::int16_t* out, std::uint32_t frames);
    void rewind();
    std::uint64_t framesDelivered() const { return delivered_; }

private:
    std::uint32_t decodeBlock(ByteView chunk);

    ByteView bank_;
    StreamInfo info_;
    std::uint64_t next_ = 0;
    bool ended_ = false;
    std::vector<XaChannelState> states_;
    std::vector<std::int16_t> block_;
    std::uint32_t blockFrames_ = 0;
    std::uint32_t blockUsed_ = 0;
    std::uint64_t delivered_ = 0;
};

}  // namespace velk::audio
