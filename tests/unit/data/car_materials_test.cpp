/*
 * Checks how car material records are decoded: which bytes feed which field, how colours are
 * scaled, and which chunks of a file count as materials. A colour comes in as a scale with three
 * components. The loader multiplies them out and stores the second colour of a pair as its
 * difference from the first, so expected values here are computed results, not the numbers
 * written. Records come from the generator's writer or are laid out by hand where offsets matter.
 */
#include "engine/data/car_materials.h"

#include "data/database_test_support.h"
#include "tools/gamegen/car_materials_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

gamegen::CarMaterialEntry sample() {
    gamegen::CarMaterialEntry m;
    m.key = 0xCAFE0001;
    // With all 28 characters used there is no terminator in the field, so the loader has to stop
    // at the field's end.
    m.name = std::string(28, 'M');  // fills its field
    m.colourA = {2.0f, {0.5f, 0.25f, 1.0f}};
    m.colourB = {4.0f, {0.5f, 0.5f, 0.5f}};
    m.valueA = 3.0f;
    m.valueB = 10.0f;
    m.value88 = -1.5f;
    m.colourC = {0.5f, {1.0f, 2.0f, 4.0f}};
    m.colourD = {1.0f, {1.0f, 1.0f, 1.0f}};
    m.value124 = 42.0f;
    m.colourE = {3.0f, {1.0f, 0.5f, 2.0f}};
    m.colourF = {1.0f, {4.0f, 4.0f, 4.0f}};
    return m;
}

TEST(CarMaterials, ColoursAreScaledAndStoredAsBaseAndDifference) {
    const ChunkFile file = test::fileOf("G", [](gamegen::ChunkWriter& w) { gamegen::writeCarMaterial(w, sample()); });
    const std::vector<CarMaterial> materials = loadCarMaterials(file);
    ASSERT_EQ(materials.size(), 1u);
    const CarMaterial& m = materials[0];
    EXPECT_EQ(m.key, 0xCAFE0001u);
    EXPECT_EQ(m.name, std::string(28, 'M'));
    EXPECT_EQ(m.colourA, (MaterialColour{1.0f, 0.5f, 2.0f}));
    // B multiplies out to 4 * 0.5 = 2 in each component. Subtracting A, which is (1, 0.5, 2),
    // leaves (1, 1.5, 0).
    EXPECT_EQ(m.colourB, (MaterialColour{1.0f, 1.5f, 0.0f}));
    EXPECT_EQ(m.valueA, 3.0f);
    EXPECT_EQ(m.valueDelta, 7.0f);
    EXPECT_EQ(m.value88, -1.5f);
    EXPECT_EQ(m.colourC, (MaterialColour{0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(m.colourD, (MaterialColour{0.5f, 0.0f, -1.0f}));
    EXPECT_EQ(m.value124, 42.0f);
    EXPECT_EQ(m.colourE, (MaterialColour{1.5f, 0.75f, 3.0f}));  // half the scale
    // F is halved like E: 0.5 * 4 = 2 in each component, minus E's (1.5, 0.75, 3) gives (0.5,
    // 1.25, -1).
    EXPECT_EQ(m.colourF, (MaterialColour{0.5f, 1.25f, -1.0f}));
}

TEST(CarMaterials, FieldsComeFromTheirOffsets) {
    // The rest of the record stays zero, so the colours subtracted from others contribute nothing
    // and a value read from a wrong offset would show up as 0.
    Bytes record(160, 0);
    auto f32 = [&](std::size_t at, float v) { std::memcpy(record.data() + at, &v, 4); };
    const std::uint32_t key = 0x01020304;
    std::memcpy(record.data() + 12, &key, 4);
    std::memcpy(record.data() + 20, "CHROME", 6);
    f32(48, 1.0f);
    f32(60, 0.75f);   // A blue
    f32(144, 2.0f);   // F scale, halved
    f32(156, 3.0f);   // F blue
    f32(88, 9.0f);
    const std::vector<CarMaterial> m = loadCarMaterials(test::singleChunk("G", kCarMaterialChunkId, record));
    EXPECT_EQ(m[0].key, key);
    EXPECT_EQ(m[0].name, "CHROME");
    EXPECT_EQ(m[0].colourA[2], 0.75f);
    // Scale 2 is halved to 1, times 3 is 3, and E is zero here, so nothing is subtracted.
    EXPECT_EQ(m[0].colourF[2], 3.0f);
    EXPECT_EQ(m[0].value88, 9.0f);
}

TEST(CarMaterials, EveryTopLevelRecordInFileOrder) {
    const ChunkFile file = test::fileOf("G", [](gamegen::ChunkWriter& w) {
        gamegen::CarMaterialEntry m = sample();
        for (const char* name : {"FIRST", "SECOND"}) {
            m.name = name;
            gamegen::writeCarMaterial(w, m);
            w.chunk(0x135201, "other");
        }
        // A material inside a container must not be listed.
        w.begin(0x80000000);
        m.name = "NESTED";
        gamegen::writeCarMaterial(w, m);
        w.end();
        Bytes longer = gamegen::carMaterialRecordBytes(sample());
        // A record longer than 160 bytes is accepted and its extra bytes are ignored.
        longer.resize(200, 0xFF);
        // The copied NUL ends the name, as the sample's name fills the field and its remaining
        // letters would otherwise follow.
        std::memcpy(longer.data() + 20, "LONGER\0", 7);
        w.chunk(kCarMaterialChunkId, longer);
    });
    const std::vector<CarMaterial> materials = loadCarMaterials(file);
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].name, "FIRST");
    EXPECT_EQ(materials[1].name, "SECOND");
    EXPECT_EQ(materials[2].name, "LONGER");
}

TEST(CarMaterials, ARecordShorterThan160BytesIsRefused) {
    Bytes record = gamegen::carMaterialRecordBytes(sample());
    record.pop_back();
    EXPECT_EQ(errorOf([&] { loadCarMaterials(test::singleChunk("G.BUN", kCarMaterialChunkId, record)); }),
              "G.BUN: Material-Record zu kurz");
}

// Unlike a record that is too short, a file without materials is no error.
TEST(CarMaterials, NoRecordsIsAnEmptyList) {
    EXPECT_TRUE(loadCarMaterials(test::singleChunk("G", 0x34600, Bytes(4))).empty());
}

}  // namespace
}  // namespace velk
