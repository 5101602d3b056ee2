#pragma once
// Writes chunk containers as the game's bundles hold them: nested chunks whose
// sizes are filled in when they close, with payloads aligned to absolute file
// offsets.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velk::gamegen {

class ChunkWriter {
public:
    // Opens a chunk (a container when bit 31 of the id is set). Its payload
    // starts with zero padding up to the next file offset that is a multiple of
    // `alignment` (a power of two).
    void begin(std::uint32_t id, std::uint32_t alignment = 1);
    // Closes the innermost open chunk and writes its size.
    void end();

    // Payload bytes of the innermost open chunk (or bytes between chunks when
    // none is open, e.g. a malformed file for a test).
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view bytes);
    void writeU32(std::uint32_t value);
    void writeU16(std::uint16_t value);
    void writeF32(float value);
    void pad(std::size_t count, std::uint8_t value = 0);

    // A whole leaf chunk.
    void chunk(std::uint32_t id, std::span<const std::uint8_t> payload, std::uint32_t alignment = 1);
    void chunk(std::uint32_t id, std::string_view payload, std::uint32_t alignment = 1);

    // Position of the next byte, counted from the start of the file.
    std::size_t offset() const { return bytes_.size(); }
    std::size_t openChunks() const { return open_.size(); }

    // The file; every chunk must be closed.
    std::vector<std::uint8_t> finish();

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> open_;  // header offsets of the open chunks
};

}  // namespace velk::gamegen
