#pragma once
// Reading game files whole. Paths are the game's (joined with backslashes);
// the platform layer maps them for the host.
#include "engine/data/chunk.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace velk {

std::vector<std::uint8_t> readWholeFile(const std::string& path);

// `length` bytes from `offset` of a large file that is not read whole (the
// stream files). The range is checked against the file's size before anything
// is allocated, so a damaged table cannot ask for gigabytes.
std::vector<std::uint8_t> readFileRange(const std::string& path, std::uint64_t offset, std::uint32_t length);

// The same for many ranges of one file, which stays open between them: a
// city reads thousands of blocks from each stream file.
class FileRangeReader {
public:
    // Opens nothing yet: a file none of whose ranges is wanted need not exist.
    explicit FileRangeReader(std::string path) : path_(std::move(path)) {}
    ~FileRangeReader();
    FileRangeReader(const FileRangeReader&) = delete;
    FileRangeReader& operator=(const FileRangeReader&) = delete;

    std::vector<std::uint8_t> read(std::uint64_t offset, std::uint32_t length);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

// The file's bytes as a `ChunkFile`, decompressed first when they are JDLZ.
ChunkFile loadChunkFile(const std::string& path);

// What `loadChunkFile` does after reading, for bytes that are already in
// memory (archives inside archives, the fuzzers).
ChunkFile makeChunkFile(std::string path, std::vector<std::uint8_t> bytes);

}  // namespace velk
