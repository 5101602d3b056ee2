#pragma once
// What the readers of the game's tables share: their error form and the fixed
// text fields of the records.
#include "engine/data/byte_view.h"
#include "engine/data/chunk.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

// The file's path and the message, with ": " between them unless the message
// brings its own.
[[noreturn]] void throwTableError(const ChunkFile& file, std::string_view message);

// The payload of a table chunk from its first byte, without alignment.
inline ByteView tableBytes(const Chunk& chunk) { return ByteView(chunk.data, chunk.size); }

}  // namespace velk
