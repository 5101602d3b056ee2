/*
 * Builds chunk files in memory: fileOf hands a fresh ChunkWriter to the caller's function and then
 * finishes it, so a container begun there must also be ended there; singleChunk wraps one payload
 * that way.
 */
#pragma once
// Helpers shared by the database readers' tests.
#include "engine/data/chunk.h"
#include "tools/gamegen/chunk_writer.h"
#include "support/error_text.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velk::test {

using Bytes = std::vector<std::uint8_t>;

template <class Write>
ChunkFile fileOf(const std::string& path, Write&& write) {
    gamegen::ChunkWriter w;
    write(w);
    return ChunkFile(path, w.finish());
}

inline ChunkFile singleChunk(const std::string& path, std::uint32_t id, const Bytes& payload) {
    return fileOf(path, [&](gamegen::ChunkWriter& w) { w.chunk(id, payload); });
}

}  // namespace velk::test
