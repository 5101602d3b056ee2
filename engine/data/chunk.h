#pragma once
// The chunk container format of the game's bundles and archives: an 8-byte
// header (id, payload size) and the payload; ids with bit 31 set are containers
// whose payload is again a gap-free sequence of chunks.
#include "engine/data/byte_view.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kContainerBit = 0x80000000u;
inline constexpr std::uint32_t kChunkHeaderSize = 8;

struct Chunk {
    std::uint32_t id = 0;
    std::uint32_t offset = 0;  // of the header, from the start of the file's bytes
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;

    bool isContainer() const { return (id & kContainerBit) != 0; }
};

// A whole file in memory with its path for error messages. Views and chunks
// point into `bytes`, so it is never copied by accident; moving keeps the buffer.
struct ChunkFile {
    ChunkFile(std::string path, std::vector<std::uint8_t> bytes) : path(std::move(path)), bytes(std::move(bytes)) {}
    ChunkFile(ChunkFile&&) = default;
    ChunkFile& operator=(ChunkFile&&) = default;
    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    // The whole file; its length is 32-bit because the loaders refuse larger files.
    ByteView view() const { return ByteView(bytes.data(), static_cast<std::uint32_t>(bytes.size())); }

    std::string path;
    std::vector<std::uint8_t> bytes;
};

// The chunks of `range` (a view inside `file.bytes`) in file order.
std::vector<Chunk> children(const ChunkFile& file, ByteView range);

// The payload from its first byte at a file offset that is a multiple of
// `alignment` (a power of two) to its end; empty when the padding takes it all.
ByteView payload(const Chunk& chunk, ByteView fileView, std::uint32_t alignment);

// Depth-first iteration over every chunk of a file. It keeps its own stack of
// ranges instead of recursing, so a file of deeply nested containers cannot
// exhaust the call stack. Each range is checked whole before its first chunk is
// handed out, so errors arrive in the same order as a listing with `children`.
class ChunkWalker {
public:
    explicit ChunkWalker(const ChunkFile& file);

    // The next chunk and its depth (0 for the top level); false after the last.
    // The payload of a container returned by the previous call is entered here,
    // that is only after the caller has seen the container itself.
    bool next(Chunk& chunk, int& depth);

private:
    struct Range {
        const std::uint8_t* data;
        std::uint32_t length;
        std::uint32_t position;
        int depth;
    };

    const ChunkFile& file_;
    std::vector<Range> stack_;
    Chunk pending_;
    int pendingDepth_ = -1;  // >= 0 while a container waits to be entered
};

// Calls `callback(chunk, depth)` for every chunk of the file, depth-first in
// file order, each container before its contents.
template <class Callback>
void walk(const ChunkFile& file, Callback&& callback) {
    ChunkWalker walker(file);
    Chunk chunk;
    int depth = 0;
    while (walker.next(chunk, depth)) callback(static_cast<const Chunk&>(chunk), depth);
}

}  // namespace velk
