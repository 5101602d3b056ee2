/*
 * Checks how models and their markers are read from chunk files that the tests build in memory.
 * quad() describes a small model, fileWith() writes such descriptions into one outer chunk, and
 * what the loader returns is compared with the numbers that went in. Tests of the byte layout
 * itself write the inner chunks by hand instead, so that counts and lengths can disagree. Expected
 * failures are matched by exception type and by exact message text.
 */
#include "engine/render/model.h"

#include "engine/data/file_access.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/model_writer.h"

#include <gtest/gtest.h>

#include <functional>

namespace velk {
namespace {

using gamegen::ChunkWriter;
using gamegen::ModelSpec;

ModelSpec quad(uint32_t vertexSize) {
    ModelSpec m;
    m.name = "QUAD";
    m.nameHash = 0xABCD;
    m.meshFlags = 0x40;
    gamegen::VertexBuilder v;
    v.size = vertexSize;
    v.add({0, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 0});
    v.add({1, 0, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 0});
    v.add({1, 1, 0}, {0, 0, 1}, 0xFFFFFFFF, {1, 1});
    v.add({0, 1, 0}, {0, 0, 1}, 0xFFFFFFFF, {0, 1});
    m.vertexCount = v.count;
    m.vertices = v.bytes;
    m.indices = {0, 1, 2, 0, 2, 3};
    // The fields are first index, index count, texture slot and material slot. Texture slot 5 in
    // the second group deliberately exceeds the two texture hashes, so the lookup has to cope with
    // a missing entry.
    m.groups = {{0, 3, 0, 255}, {3, 3, 5, 1}};
    m.textureHashes = {0x111, 0x222};
    m.materialHashes = {0x333, 0x444};
    return m;
}

ChunkFile fileWith(const std::vector<ModelSpec>& models) {
    ChunkWriter w;
    w.begin(0x80034000);
    for (const ModelSpec& m : models) gamegen::writeModel(w, m);
    w.end();
    return makeChunkFile("cars.bin", w.finish());
}

TEST(Models, EachVertexFormatIsReadWhole) {
    for (uint32_t size : {24u, 36u, 60u}) {
        const std::vector<Model> models = loadModels(fileWith({quad(size)}));
        ASSERT_EQ(models.size(), 1u);
        const Model& m = models[0];
        EXPECT_EQ(m.name, "QUAD");
        EXPECT_EQ(m.nameHash, 0xABCDu);
        EXPECT_EQ(m.meshFlags, 0x40u);
        EXPECT_EQ(m.vertexSize, size);
        // Four vertices give 96, 144 and 240 bytes for the three sizes.
        EXPECT_EQ(m.vertices.size(), 4u * size);
        EXPECT_EQ(m.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
        ASSERT_EQ(m.groups.size(), 2u);
        EXPECT_EQ(m.groups[1].firstIndex, 3u);
        EXPECT_EQ(m.groups[1].materialSlot, 1);
        EXPECT_EQ(m.textureHashes, (std::vector<uint32_t>{0x111, 0x222}));
        EXPECT_EQ(m.materialHashes, (std::vector<uint32_t>{0x333, 0x444}));
        EXPECT_TRUE(isDrawable(m));
        EXPECT_EQ(groupTextureHash(m, m.groups[0]), 0x111u);
        EXPECT_EQ(groupTextureHash(m, m.groups[1]), 0u);  // slot 5 is beyond the list
    }
}

TEST(Models, HashTableEntriesAreTheLastBytesOfThePayload) {
    ChunkWriter w;
    w.begin(0x80134010);
    std::vector<uint8_t> header(160, 0);
    // Byte 25 of the header is the entry count of the 0x134012 table; the count of the 0x134013
    // table follows in byte 26.
    header[25] = 3;
    w.chunk(0x134011, header, 16);
    std::vector<uint8_t> table(40, 0);
    // Three entries of 8 bytes need 24 of the 40 bytes, so the first one starts at 40 - 24 = 16. A
    // reader that started at byte 0 would return 0, 0, 0xA0 instead.
    for (uint32_t i = 0; i < 3; ++i) table[16 + 8 * i] = static_cast<uint8_t>(0xA0 + i);
    w.chunk(0x134012, table);
    w.end();
    const std::vector<Model> models = loadModels(makeChunkFile("m.bin", w.finish()));
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].textureHashes, (std::vector<uint32_t>{0xA0, 0xA1, 0xA2}));
    EXPECT_FALSE(isDrawable(models[0]));  // no vertices
}

TEST(Models, MarkersByModel) {
    ModelSpec m = quad(36);
    gamegen::MarkerSpec marker;
    marker.nameHash = 0x77;
    marker.matrix[12] = 2.5f;
    m.markers = {marker, marker};
    ModelSpec unnamed = quad(36);
    // Markers are grouped under the name hash of their model, and a model whose hash is 0 gets no
    // group. That is why two models yield one map entry below.
    unnamed.nameHash = 0;
    unnamed.markers = {marker};
    const auto markers = loadModelMarkers(fileWith({m, unnamed}));
    ASSERT_EQ(markers.size(), 1u);
    ASSERT_EQ(markers.at(0xABCD).size(), 2u);
    EXPECT_EQ(markers.at(0xABCD)[0].nameHash, 0x77u);
    EXPECT_FLOAT_EQ(markers.at(0xABCD)[1].matrix[12], 2.5f);
}

TEST(Models, IndicesNamingMissingVerticesAreCaught) {
    Model m;
    m.vertexCount = 4;
    m.indices = {0, 1, 2, 0, 2, 4};
    EXPECT_TRUE(groupIndicesInRange(m, {0, 3, 0, 255}));
    // Positions 3 to 5 hold 0, 2 and 4, while four vertices allow 0 to 3, so the last index fails.
    EXPECT_FALSE(groupIndicesInRange(m, {3, 3, 0, 255}));
    // In 32 bits 0xFFFFFFFF + 3 becomes 2, which would look like a valid end within six indices.
    // The sum must therefore be formed in a wider type or avoided.
    EXPECT_FALSE(groupIndicesInRange(m, {0xFFFFFFFF, 3, 0, 255}));  // no 32-bit wrap
}

TEST(Models, MalformedModelsFailWithTheirMessages) {
    struct Case {
        const char* what;
        std::function<void(ModelSpec&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"7 vertices for 360 bytes",
         [](ModelSpec& m) {
             // 360 is not divisible by 7, so no whole vertex size can result.
             m.vertices.assign(360, 0);
             m.vertexCount = 7;
         },
         "QUAD: Vertexdaten passen nicht zur Vertexzahl"},
        {"group past the indices", [](ModelSpec& m) { m.groups = {{30, 6, 0, 255}}, m.indices.assign(35, 0); },
         "QUAD: Gruppe liegt außerhalb der Indexdaten"},
    };
    for (const Case& c : cases) {
        ModelSpec m = quad(36);
        c.spoil(m);
        try {
            loadModels(fileWith({m}));
            ADD_FAILURE() << c.what;
        } catch (const std::runtime_error& error) {
            // The comparison is byte for byte, so rewording a loader message or changing its
            // encoding breaks this test as well.
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
    // The group that ends exactly at the last index is accepted.
    ModelSpec exact = quad(36);
    // 30 + 6 = 36 equals the index count, the largest end that is still allowed; the failing case
    // above has 35 indices for the same group.
    exact.indices.assign(36, 0);
    exact.groups = {{30, 6, 0, 255}};
    EXPECT_EQ(loadModels(fileWith({exact}))[0].groups.size(), 1u);
}

TEST(Models, TableShorterThanItsCountFails) {
    ChunkWriter w;
    w.begin(0x80134010);
    std::vector<uint8_t> header(160, 0);
    header[26] = 3;
    w.chunk(0x134011, header, 16);
    // Three entries need 3 * 8 = 24 bytes, so 23 is the longest table that must still be refused.
    w.chunk(0x134013, std::vector<uint8_t>(23, 0));
    w.end();
    try {
        loadModels(makeChunkFile("m.bin", w.finish()));
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Hash-Tabelle kürzer als angegeben");
    }
}

TEST(Models, HeaderShorterThanTheNameOffsetFails) {
    ChunkWriter w;
    w.begin(0x80134010);
    w.chunk(0x134011, std::vector<uint8_t>(100, 0), 16);
    w.end();
    try {
        loadModels(makeChunkFile("m.bin", w.finish()));
        // std::out_of_range is not a std::runtime_error, so this failure needs a different handler
        // from the other malformed models.
        ADD_FAILURE();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "ByteView::sub außerhalb des Bereichs");
    }
}

}  // namespace
}  // namespace velk
