/*
 * Reads models and their markers out of a chunk file into plain records and checks them before
 * they reach a device. loadModels walks the file and hands each model chunk to readModel, which
 * reads the header, the hash tables and, through readGeometry, the vertices, indices and groups.
 * Inside a model the header has to come before the hash tables, because it holds their entry
 * counts. Markers are gathered in a separate walk and keyed by model hash, so they can be loaded
 * without the geometry.
 */
#include "engine/render/model.h"

#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

std::vector<uint32_t> readHashTable(ByteView raw, uint32_t count) {
    const uint64_t bytes = uint64_t{count} * 8;
    // Without this check the subtraction below would wrap around to a huge start offset.
    if (raw.length() < bytes) throw std::runtime_error("Hash-Tabelle kürzer als angegeben");
    // The entries are the last count * 8 bytes; anything before them is skipped.
    const uint64_t start = raw.length() - bytes;
    std::vector<uint32_t> hashes;
    hashes.reserve(count);
    // Each entry is 8 bytes and the hash is its first word. With 3 entries in 28 bytes, start is 4
    // and the hashes lie at 4, 12 and 20.
    for (uint32_t i = 0; i < count; ++i) hashes.push_back(raw.u32(start + uint64_t{i} * 8));
    return hashes;
}

void readGeometry(const ChunkFile& file, const Chunk& container, Model& model) {
    const ByteView fileView = file.view();
    // The views are only collected in the loop and evaluated after it, so the order of the
    // geometry chunks does not matter.
    ByteView vertexData, groupData, indexData;
    for (const Chunk& chunk : children(file, ByteView(container.data, container.size))) {
        switch (chunk.id) {
        case geometry::kGeometryHeader: {
            const ByteView header = payload(chunk, fileView, 16);
            // The result is dropped on purpose: the call makes a header shorter than 56 bytes fail
            // before its fields are read.
            header.sub(0, 56);
            model.meshFlags = header.u32(12);
            model.vertexCount = header.u32(52);
            break;
        }
        case geometry::kVertices: vertexData = payload(chunk, fileView, 128); break;
        case geometry::kGroups: groupData = payload(chunk, fileView, 16); break;
        case geometry::kIndices: indexData = payload(chunk, fileView, 16); break;
        default: break;
        }
    }
    // Also guards the division below. The vertex size stays 0, so isDrawable rejects such a model
    // later.
    if (model.vertexCount == 0) return;
    if (vertexData.length() % model.vertexCount != 0)
        throw std::runtime_error(model.name + ": Vertexdaten passen nicht zur Vertexzahl");
    // The stride is not read from the file but derived: 3600 bytes for 100 vertices give 36.
    model.vertexSize = vertexData.length() / model.vertexCount;
    model.vertices.assign(vertexData.data(), vertexData.data() + vertexData.length());
    // An odd last byte is dropped, as an index takes two.
    model.indices.resize(indexData.length() / 2);
    if (!model.indices.empty()) std::memcpy(model.indices.data(), indexData.data(), model.indices.size() * 2);
    // The offset never passes the length, so the unsigned subtraction cannot wrap. A rest shorter
    // than a record is ignored: 130 bytes hold records at 0 and 60.
    for (uint32_t at = 0; groupData.length() - at >= geometry::kGroupRecordSize; at += geometry::kGroupRecordSize) {
        DrawGroup group;
        group.indexCount = groupData.u32(at + 12);
        group.textureSlot = groupData.u8(at + 28);
        group.materialSlot = groupData.u8(at + 32);
        group.firstIndex = groupData.u32(at + 52);
        // The sum is 64-bit so that large values cannot wrap past the check. Only the position in
        // the index list is tested here; the index values are left to groupIndicesInRange.
        if (uint64_t{group.firstIndex} + group.indexCount > model.indices.size())
            throw std::runtime_error(model.name + ": Gruppe liegt außerhalb der Indexdaten");
        model.groups.push_back(group);
    }
}

}  // namespace

Model readModel(const ChunkFile& file, const Chunk& modelChunk) {
    Model model;
    // Both counts stay 0 until the header is read; a hash table met before it would come out
    // empty.
    uint8_t textureCount = 0, materialCount = 0;
    const ByteView fileView = file.view();
    for (const Chunk& chunk : children(file, ByteView(modelChunk.data, modelChunk.size))) {
        switch (chunk.id) {
        case geometry::kModelHeader: {
            const ByteView header = payload(chunk, fileView, 16);
            model.nameHash = header.u32(16);
            textureCount = header.u8(25);
            materialCount = header.u8(26);
            // The name runs from offset 148 to the end; a shorter header fails here.
            const uint64_t nameLength =
                header.length() >= geometry::kModelNameOffset ? header.length() - geometry::kModelNameOffset : 0;
            const ByteView name = header.sub(geometry::kModelNameOffset, nameLength);
            model.name.clear();
            // The name ends at the first zero byte or, failing that, at the end of the chunk.
            for (uint32_t i = 0; i < name.length() && name.data()[i] != 0; ++i)
                model.name += static_cast<char>(name.data()[i]);
            break;
        }
        case geometry::kTextureHashes:
            model.textureHashes = readHashTable(ByteView(chunk.data, chunk.size), textureCount);
            break;
        case geometry::kMaterialHashes:
            model.materialHashes = readHashTable(ByteView(chunk.data, chunk.size), materialCount);
            break;
        case geometry::kGeometry: readGeometry(file, chunk, model); break;
        default: break;
        }
    }
    return model;
}

std::vector<Model> loadModels(const ChunkFile& file) {
    std::vector<Model> models;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id == geometry::kModel) models.push_back(readModel(file, chunk));
    });
    return models;
}

std::unordered_map<uint32_t, std::vector<ModelMarker>> loadModelMarkers(const ChunkFile& file) {
    std::unordered_map<uint32_t, std::vector<ModelMarker>> markers;
    const ByteView fileView = file.view();
    walk(file, [&](const Chunk& container, int) {
        if (container.id != geometry::kModel) return;
        // Hash and markers are held back until the whole model is read, so either may come first.
        uint32_t modelHash = 0;
        std::vector<ModelMarker> list;
        for (const Chunk& chunk : children(file, ByteView(container.data, container.size))) {
            if (chunk.id == geometry::kModelHeader) modelHash = payload(chunk, fileView, 16).u32(16);
            if (chunk.id != geometry::kMarkers) continue;
            const ByteView raw(chunk.data, chunk.size);
            for (uint32_t at = 0; raw.length() - at >= geometry::kMarkerRecordSize; at += geometry::kMarkerRecordSize) {
                ModelMarker marker;
                marker.nameHash = raw.u32(at);
                // The matrix fills bytes 16 to 79, the rest of the record.
                for (uint32_t i = 0; i < 16; ++i) marker.matrix[i] = raw.f32(at + 16 + 4 * i);
                list.push_back(marker);
            }
        }
        // A model with hash 0 or without markers gets no entry. Models that share a hash have
        // their markers joined in the order of the walk.
        if (modelHash != 0 && !list.empty()) {
            auto& target = markers[modelHash];
            target.insert(target.end(), list.begin(), list.end());
        }
    });
    return markers;
}

bool groupIndicesInRange(const Model& model, const DrawGroup& group) {
    if (uint64_t{group.firstIndex} + group.indexCount > model.indices.size()) return false;
    // With 100 vertices index 99 passes and 100 fails. A group without indices passes if its start
    // is in range.
    for (uint32_t i = 0; i < group.indexCount; ++i)
        if (model.indices[size_t{group.firstIndex} + i] >= model.vertexCount) return false;
    return true;
}

bool isDrawable(const Model& model) {
    // These are the three vertex sizes Mesh::create has a format for; a new size must be added in
    // both places.
    return (model.vertexSize == 24 || model.vertexSize == 36 || model.vertexSize == 60) && model.vertexCount != 0 &&
           !model.indices.empty();
}

uint32_t groupTextureHash(const Model& model, const DrawGroup& group) {
    // Follows the same rule as Mesh::groupTexture, but works on a model that has no mesh yet.
    return group.textureSlot < model.textureHashes.size() ? model.textureHashes[group.textureSlot] : 0;
}

}  // namespace velk
