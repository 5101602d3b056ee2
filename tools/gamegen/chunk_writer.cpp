/*
 * Builds a chunk file in one growing byte buffer. begin() writes the id and a zero size and puts
 * the header's offset on a stack; end() pops that offset and fills in the size, so chunks close in
 * the reverse order of opening. finish() hands over the buffer once the stack is empty.
 */
#include "tools/gamegen/chunk_writer.h"

#include <cstring>
#include <stdexcept>

namespace velk::gamegen {
namespace {

// Stores the lowest byte first by shifting, so the result does not depend on the host's byte
// order.
void putU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

void ChunkWriter::begin(std::uint32_t id, std::uint32_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        throw std::invalid_argument("ChunkWriter: alignment must be a power of two");
    open_.push_back(bytes_.size());
    writeU32(id);
    writeU32(0);
    // Counted after the header and from the start of the file: a chunk opened at offset 0 with
    // alignment 16 gets 8 bytes of padding, and its payload starts at 16.
    const std::size_t misalignment = bytes_.size() % alignment;
    if (misalignment != 0) pad(alignment - misalignment);
}

void ChunkWriter::end() {
    if (open_.empty()) throw std::logic_error("ChunkWriter: end() without begin()");
    const std::size_t header = open_.back();
    open_.pop_back();
    // The 8 header bytes are left out, but the alignment padding counts as payload.
    const std::size_t size = bytes_.size() - header - 8;
    if (size > UINT32_MAX) throw std::length_error("ChunkWriter: chunk larger than 4 GiB");
    putU32(bytes_.data() + header + 4, static_cast<std::uint32_t>(size));
}

void ChunkWriter::write(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

void ChunkWriter::write(std::string_view bytes) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void ChunkWriter::writeU32(std::uint32_t value) {
    std::uint8_t le[4];
    putU32(le, value);
    write(le);
}

void ChunkWriter::writeU16(std::uint16_t value) {
    const std::uint8_t le[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    write(le);
}

void ChunkWriter::writeF32(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(bits);
}

void ChunkWriter::pad(std::size_t count, std::uint8_t value) { bytes_.insert(bytes_.end(), count, value); }

void ChunkWriter::chunk(std::uint32_t id, std::span<const std::uint8_t> payload, std::uint32_t alignment) {
    begin(id, alignment);
    write(payload);
    end();
}

void ChunkWriter::chunk(std::uint32_t id, std::string_view payload, std::uint32_t alignment) {
    begin(id, alignment);
    write(payload);
    end();
}

std::vector<std::uint8_t> ChunkWriter::finish() {
    if (!open_.empty()) throw std::logic_error("ChunkWriter: finish() with open chunks");
    std::vector<std::uint8_t> file = std::move(bytes_);
    // A moved-from vector has no specified content; clearing it lets the writer start a new file
    // at offset 0.
    bytes_.clear();
    return file;
}

}  // namespace velk::gamegen
