#include "engine/data/chunk.h"

#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

std::uint32_t readU32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Where `range` starts inside the file's bytes; throws when any part of it lies
// outside them. Compared as integers, since ordering unrelated pointers is
// undefined.
std::uint32_t rangeStart(const ChunkFile& file, ByteView range) {
    const auto fileBegin = reinterpret_cast<std::uintptr_t>(file.bytes.data());
    const auto begin = reinterpret_cast<std::uintptr_t>(range.data());
    const std::uint64_t fileLength = file.bytes.size();
    if (range.data() == nullptr && range.length() == 0) return 0;
    if (begin < fileBegin || begin - fileBegin > fileLength || range.length() > fileLength - (begin - fileBegin))
        throw DataRangeError("Chunk-Bereich liegt nicht in der Datei");
    return static_cast<std::uint32_t>(begin - fileBegin);
}

// Checks that the range is an exact sequence of chunks, calling `each` with
// every header position; the same check serves the listing and the walk.
template <class Each>
void scanRange(const ChunkFile& file, const std::uint8_t* data, std::uint32_t length, Each&& each) {
    std::uint32_t p = 0;
    while (length - p >= kChunkHeaderSize) {
        const std::uint32_t size = readU32(data + p + 4);
        if (size > length - p - kChunkHeaderSize)
            throw std::runtime_error(file.path + ": Chunk ragt über seinen Container hinaus");
        each(p, size);
        p += kChunkHeaderSize + size;
    }
    if (p != length) throw std::runtime_error(file.path + ": Chunks füllen ihren Container nicht genau");
}

}  // namespace

std::vector<Chunk> children(const ChunkFile& file, ByteView range) {
    const std::uint32_t start = rangeStart(file, range);
    std::vector<Chunk> chunks;
    scanRange(file, range.data(), range.length(), [&](std::uint32_t p, std::uint32_t size) {
        chunks.push_back(Chunk{readU32(range.data() + p), start + p, range.data() + p + kChunkHeaderSize, size});
    });
    return chunks;
}

ByteView payload(const Chunk& chunk, ByteView fileView, std::uint32_t alignment) {
    const std::uint64_t headerEnd = std::uint64_t{chunk.offset} + kChunkHeaderSize;
    const std::uint64_t mask = alignment > 1 ? std::uint64_t{alignment} - 1 : 0;
    const std::uint64_t start = (headerEnd + mask) & ~mask;
    const std::uint64_t end = headerEnd + chunk.size;
    if (start >= end) return ByteView();
    return fileView.sub(start, end - start);
}

ChunkWalker::ChunkWalker(const ChunkFile& file) : file_(file) {
    if (file.bytes.size() > UINT32_MAX) throw DataRangeError("Chunk-Bereich liegt nicht in der Datei");
    const ByteView all = file.view();
    scanRange(file_, all.data(), all.length(), [](std::uint32_t, std::uint32_t) {});
    stack_.push_back(Range{all.data(), all.length(), 0, 0});
}

bool ChunkWalker::next(Chunk& chunk, int& depth) {
    if (pendingDepth_ >= 0) {
        scanRange(file_, pending_.data, pending_.size, [](std::uint32_t, std::uint32_t) {});
        // A finished range has nothing left to return to: dropping it keeps the
        // stack as short as the unfinished ancestors, not the nesting depth.
        if (stack_.back().position == stack_.back().length) stack_.pop_back();
        stack_.push_back(Range{pending_.data, pending_.size, 0, pendingDepth_ + 1});
        pendingDepth_ = -1;
    }
    while (!stack_.empty() && stack_.back().position == stack_.back().length) stack_.pop_back();
    if (stack_.empty()) return false;

    Range& range = stack_.back();
    const std::uint8_t* header = range.data + range.position;
    chunk.id = readU32(header);
    chunk.size = readU32(header + 4);
    chunk.data = header + kChunkHeaderSize;
    chunk.offset = static_cast<std::uint32_t>(header - file_.bytes.data());
    range.position += kChunkHeaderSize + chunk.size;
    depth = range.depth;
    if (chunk.isContainer()) {
        pending_ = chunk;
        pendingDepth_ = range.depth;
    }
    return true;
}

}  // namespace velk
