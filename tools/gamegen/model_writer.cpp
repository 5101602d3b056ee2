/*
 * Turns a ModelSpec into nested chunks: an outer container with header, hash tables and optional
 * markers, and within it a geometry container with vertices, draw groups and indices. Records
 * start as zero bytes and get their fields at fixed offsets, low byte first. VertexBuilder packs
 * the vertex bytes beforehand, and writeModel copies them without comparing them to vertexCount,
 * so the caller keeps the two in step.
 */
#include "tools/gamegen/model_writer.h"

#include <cstring>

namespace velk::gamegen {
namespace {

// Overwrites four bytes that must already exist; the buffer doesn't grow.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Stores the float's bit pattern, not its converted value: 1.0 becomes 00 00 80 3F.
void putFloat(std::vector<uint8_t>& b, size_t at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(b, at, bits);
}

// Each hash takes 8 bytes, the last four left zero. An empty list gives an empty table, whose
// chunk is still written.
std::vector<uint8_t> hashTable(const std::vector<uint32_t>& hashes) {
    std::vector<uint8_t> table(hashes.size() * 8, 0);
    for (size_t i = 0; i < hashes.size(); ++i) put32(table, i * 8, hashes[i]);
    return table;
}

}  // namespace

void writeModel(ChunkWriter& out, const ModelSpec& model) {
    out.begin(0x80134010);

    // Header: name hash at 16, table sizes at 25 and 26, name from 148.
    std::vector<uint8_t> header(148 + model.name.size() + 1, 0);
    put32(header, 16, model.nameHash);
    // Both counts have a single byte, which is why MeshBuilder::build stops at 255 textures.
    header[25] = static_cast<uint8_t>(model.textureHashes.size());
    header[26] = static_cast<uint8_t>(model.materialHashes.size());
    // The header is one byte longer than the name needs, so a zero ends it: a 5-letter name fills
    // 148 to 152 and the zero sits at 153.
    std::memcpy(&header[148], model.name.data(), model.name.size());
    out.chunk(0x134011, header, 16);
    out.chunk(0x134012, hashTable(model.textureHashes));
    out.chunk(0x134013, hashTable(model.materialHashes));

    if (!model.markers.empty()) {
        std::vector<uint8_t> markers(model.markers.size() * 80, 0);
        for (size_t i = 0; i < model.markers.size(); ++i) {
            put32(markers, i * 80, model.markers[i].nameHash);
            for (size_t k = 0; k < 16; ++k) putFloat(markers, i * 80 + 16 + 4 * k, model.markers[i].matrix[k]);
        }
        out.chunk(0x13401A, markers);
    }

    out.begin(0x80134100);
    std::vector<uint8_t> geometryHeader(56, 0);
    put32(geometryHeader, 12, model.meshFlags);
    put32(geometryHeader, 52, model.vertexCount);
    out.chunk(0x134900, geometryHeader, 16);
    out.chunk(0x134B01, model.vertices, 128);
    std::vector<uint8_t> groups(model.groups.size() * 60, 0);
    for (size_t i = 0; i < model.groups.size(); ++i) {
        put32(groups, i * 60 + 12, model.groups[i].indexCount);
        groups[i * 60 + 28] = model.groups[i].textureSlot;
        groups[i * 60 + 32] = model.groups[i].materialSlot;
        // Counted in indices, not bytes.
        put32(groups, i * 60 + 52, model.groups[i].firstIndex);
    }
    out.chunk(0x134B02, groups, 16);
    std::vector<uint8_t> indices(model.indices.size() * 2);
    for (size_t i = 0; i < model.indices.size(); ++i) {
        indices[2 * i] = static_cast<uint8_t>(model.indices[i]);
        indices[2 * i + 1] = static_cast<uint8_t>(model.indices[i] >> 8);
    }
    out.chunk(0x134B03, indices, 16);
    out.end();

    out.end();
}

// Returns the new vertex's index. Position, colour and uv take 24 bytes and the normal 12 more; at
// size 60 the last 24 bytes stay zero. size must stay the same for all vertices in one buffer.
uint32_t VertexBuilder::add(const std::array<float, 3>& position, const std::array<float, 3>& normal,
                            uint32_t colour, const std::array<float, 2>& uv) {
    const size_t at = bytes.size();
    bytes.resize(at + size, 0);
    size_t p = at;
    for (float v : position) putFloat(bytes, p, v), p += 4;
    if (size != 24)
        for (float v : normal) putFloat(bytes, p, v), p += 4;
    put32(bytes, p, colour);
    p += 4;
    for (float v : uv) putFloat(bytes, p, v), p += 4;
    return count++;
}

}  // namespace velk::gamegen
