/*
 * Checks loading the car part database and the lookups on it. The generator turns part entries
 * into four chunks (header, records, attribute pairs and strings) inside one container, and the
 * loader joins them again: records refer to names by string offset and to attributes by a range of
 * pairs. Many tests build valid chunks first and then patch single bytes, so that just one rule is
 * broken at a time. Lookups return pointers into the loaded list, which is why results are
 * compared by address.
 */
#include "engine/data/car_parts.h"

#include "engine/data/name_hash.h"

#include "data/database_test_support.h"
#include "tools/gamegen/car_parts_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

// Derives the part key from the name, so tests need to set it separately nowhere.
gamegen::CarPartEntry entry(const std::string& name, std::uint32_t carKey, std::uint8_t slot, bool upgrade = false,
                            bool aftermarket = false) {
    gamegen::CarPartEntry e;
    e.name = name;
    e.carKey = carKey;
    e.partKey = nameHash(name);
    e.slot = slot;
    e.upgrade = upgrade;
    e.aftermarket = aftermarket;
    return e;
}

ChunkFile databaseFile(const gamegen::CarPartDatabaseChunks& chunks, const std::string& path = "GLOBALB.BUN") {
    return test::fileOf(path, [&](gamegen::ChunkWriter& w) { gamegen::writeCarPartDatabase(w, chunks); });
}

ChunkFile databaseFile(const std::vector<gamegen::CarPartEntry>& parts) {
    return databaseFile(gamegen::carPartDatabaseChunks(parts));
}

// Overwrites four bytes at a byte offset in the machine's own byte order and without a bounds
// check, so the caller has to stay inside the chunk.
void putU32(Bytes& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

const std::uint32_t kRx7 = nameHash("RX7");

TEST(CarPartDatabase, RoundTripKeepsEveryField) {
    gamegen::CarPartEntry rim = entry("BBS_STYLE01_17_23", nameHash("WHEELS"), 17, true, true);
    rim.value = 0xDEADBEEF;
    rim.models = {1, 2, 3, 0xFFFFFFFF};
    rim.attributes = {{nameHash("SIZE"), 17}, {nameHash("RED"), 0x80000000}};
    rim.textAttributes = {{nameHash("TEXTURE"), "RIM_TEX"}};
    gamegen::CarPartEntry body = entry("RX7_BODY", kRx7, 0);
    // Both parts use the same text, which the generator stores once. The test relies on this
    // below, where the two attributes must hold the same offset.
    body.textAttributes = {{nameHash("TEXTURE"), "RIM_TEX"}};  // shares the text

    const CarPartDatabase db = loadCarPartDatabase(databaseFile(gamegen::carPartDatabaseChunks({rim, body}, 0x1234)));
    ASSERT_EQ(db.parts.size(), 2u);
    EXPECT_EQ(db.headerValue, 0x1234u);
    const CarPart& p = db.parts[0];
    EXPECT_EQ(p.name, "BBS_STYLE01_17_23");
    EXPECT_EQ(p.carKey, nameHash("WHEELS"));
    EXPECT_EQ(p.partKey, nameHash("BBS_STYLE01_17_23"));
    EXPECT_EQ(p.value, 0xDEADBEEFu);
    EXPECT_EQ(p.slot, 17);
    EXPECT_TRUE(p.upgrade);
    EXPECT_TRUE(p.aftermarket);
    EXPECT_EQ(p.models, (std::array<std::uint32_t, 4>{1, 2, 3, 0xFFFFFFFF}));
    // The two numeric attributes come first and the text one last, giving three pairs.
    ASSERT_EQ(p.attributes.size(), 3u);
    EXPECT_EQ(p.attributes[1].value, 0x80000000u);
    // A text attribute is the offset of its text in the kept string table.
    const std::uint32_t textOffset = p.attributes[2].value;
    EXPECT_EQ(std::string(db.strings.c_str() + textOffset), "RIM_TEX");
    EXPECT_EQ(db.parts[1].attributes[0].value, textOffset);
    // The length is passed explicitly because the table contains NULs: 18 bytes for the first
    // name, 8 for the texture and 9 for the second name make 35. "RIM_TEX" therefore starts at
    // offset 18.
    EXPECT_EQ(db.strings, std::string("BBS_STYLE01_17_23\0RIM_TEX\0RX7_BODY\0", 35));
    EXPECT_FALSE(db.parts[1].upgrade);
    EXPECT_FALSE(db.parts[1].aftermarket);
}

TEST(CarPartDatabase, FlagsAreAnyNonZeroByteAndTheNameMayEndTheTable) {
    gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks({entry("AB", 1, 3)});
    // Bytes 17 and 18 of a record are the upgrade and aftermarket flags. Values other than 1 show
    // that the loader tests for non-zero and not for one particular bit.
    chunks.records[17] = 0x80;
    chunks.records[18] = 2;
    chunks.strings.pop_back();  // no NUL after the last name
    const CarPartDatabase db = loadCarPartDatabase(databaseFile(chunks));
    EXPECT_TRUE(db.parts[0].upgrade);
    EXPECT_TRUE(db.parts[0].aftermarket);
    EXPECT_EQ(db.parts[0].name, "AB");
}

TEST(CarPartDatabase, ReadsOnlyTheRecordsTheHeaderCounts) {
    gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks({entry("A", 1, 1), entry("B", 1, 2)});
    // Offset 16 of the header holds the record count. The second record is still in the chunk but
    // must not be read.
    putU32(chunks.header, 16, 1);
    const CarPartDatabase db = loadCarPartDatabase(databaseFile(chunks));
    ASSERT_EQ(db.parts.size(), 1u);
    EXPECT_EQ(db.parts[0].name, "A");
}

TEST(CarPartDatabase, ChildrenAreFoundByIdInAnyOrder) {
    const gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks({entry("A", 1, 1)});
    // The children are written in reverse order with an unknown one in between, and an unrelated
    // chunk comes before the container.
    const ChunkFile file = test::fileOf("G", [&](gamegen::ChunkWriter& w) {
        w.chunk(0x34600, Bytes(3));  // other tables beside it
        w.begin(kCarPartDatabaseChunkId);
        w.chunk(0x34606, chunks.strings);
        w.chunk(0x12345, "x");
        w.chunk(0x34605, chunks.attributes);
        w.chunk(0x34604, chunks.records);
        w.chunk(0x34603, chunks.header);
        w.end();
    });
    EXPECT_EQ(loadCarPartDatabase(file).parts.at(0).name, "A");
}

TEST(CarPartDatabase, MissingContainerOrChildIsRefused) {
    // A header chunk at top level does not count, since the children are looked for inside the
    // container.
    EXPECT_EQ(errorOf([] { loadCarPartDatabase(test::singleChunk("G.BUN", 0x34603, Bytes(32))); }),
              "G.BUN: keine Teile-Datenbank (Chunk 0x80034602)");
    const gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks({entry("A", 1, 1)});
    // Leaves out one of the four children per round. The trace adds its id to a failure message.
    for (std::uint32_t missing : {0x34603u, 0x34604u, 0x34605u, 0x34606u}) {
        SCOPED_TRACE(missing);
        const ChunkFile file = test::fileOf("G.BUN", [&](gamegen::ChunkWriter& w) {
            w.begin(kCarPartDatabaseChunkId);
            if (missing != 0x34603) w.chunk(0x34603, chunks.header);
            if (missing != 0x34604) w.chunk(0x34604, chunks.records);
            if (missing != 0x34605) w.chunk(0x34605, chunks.attributes);
            if (missing != 0x34606) w.chunk(0x34606, chunks.strings);
            w.end();
        });
        EXPECT_EQ(errorOf([&] { loadCarPartDatabase(file); }), "G.BUN: Teile-Datenbank 0x80034602 unvollständig");
    }
}

TEST(CarPartDatabase, HeaderCountingMoreRecordsThanThereAreIsRefused) {
    std::vector<gamegen::CarPartEntry> parts;
    for (int i = 0; i < 9; ++i) parts.push_back(entry("P" + std::to_string(i), 1, static_cast<std::uint8_t>(i)));
    gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks(parts);
    ASSERT_EQ(chunks.records.size(), 9u * 48);
    // Ten records would need 480 bytes, but the chunk has 9 * 48 = 432.
    putU32(chunks.header, 16, 10);
    EXPECT_EQ(errorOf([&] { loadCarPartDatabase(databaseFile(chunks, "G.BUN")); }),
              "G.BUN: Teile-Datenbank: weniger Records als im Kopf angegeben");
    // A count whose size in bytes wraps around 32 bits to 16 must not pass.
    putU32(chunks.header, 16, 0x0AAAAAABu);
    EXPECT_EQ(errorOf([&] { loadCarPartDatabase(databaseFile(chunks, "G.BUN")); }),
              "G.BUN: Teile-Datenbank: weniger Records als im Kopf angegeben");
}

TEST(CarPartDatabase, NameOffsetMustLieInTheStringTable) {
    gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks({entry("ABC", 1, 1)});
    // Three letters and the NUL, so offsets 0 to 3 are inside the table and 4 is the first one
    // outside.
    ASSERT_EQ(chunks.strings.size(), 4u);
    putU32(chunks.records, 0, 3);  // the NUL: an empty name
    EXPECT_EQ(loadCarPartDatabase(databaseFile(chunks)).parts[0].name, "");
    putU32(chunks.records, 0, 4);
    EXPECT_EQ(errorOf([&] { loadCarPartDatabase(databaseFile(chunks, "G.BUN")); }),
              "G.BUN: Teile-Datenbank: Namensoffset außerhalb");
}

TEST(CarPartDatabase, AttributeRangeOutsideThePairTableIsAnOutOfRangeError) {
    gamegen::CarPartEntry e = entry("A", 1, 1);
    e.attributes = {{1, 2}, {3, 4}};
    gamegen::CarPartDatabaseChunks chunks = gamegen::carPartDatabaseChunks({e});
    // Catches std::out_of_range alone, because this failure comes from the byte view and not from
    // the loader's own checks with their file path. A load that succeeds returns the placeholder
    // text.
    auto attempt = [&] {
        try {
            loadCarPartDatabase(databaseFile(chunks));
        } catch (const std::out_of_range& error) {
            return std::string(error.what());
        }
        return std::string("(no out-of-range error)");
    };
    putU32(chunks.records, 20, 1);  // pairs 1 and 2 of 2
    EXPECT_EQ(attempt(), "ByteView::sub außerhalb des Bereichs");
    putU32(chunks.records, 20, 0xFFFFFFFFu);  // would wrap to a small offset in 32 bits
    EXPECT_EQ(attempt(), "ByteView::sub außerhalb des Bereichs");
    putU32(chunks.records, 20, 2);
    // Byte 28 of the record is the number of pairs. With zero pairs, start index 2 is the end of
    // the table and gives an empty range.
    chunks.records[28] = 0;  // no pairs, starting at the end: fine
    EXPECT_TRUE(loadCarPartDatabase(databaseFile(chunks)).parts[0].attributes.empty());
}

TEST(CarPartDatabase, FindPartBySlotAndName) {
    const CarPartDatabase db = loadCarPartDatabase(
        databaseFile({entry("GLOSS_L1_COLOR05", 0, 30), entry("X", 0, 17), entry("X", 0, 30), entry("X", 7, 30)}));
    EXPECT_EQ(db.findPart(30, "GLOSS_L1_COLOR05"), &db.parts[0]);
    // Two parts named "X" sit in slot 30 under different car keys. The search does not look at the
    // car key and returns the first in file order. Names are compared with case, so the lower-case
    // spelling above finds nothing.
    EXPECT_EQ(db.findPart(30, "X"), &db.parts[2]);
    EXPECT_EQ(db.findPart(17, "X"), &db.parts[1]);
    EXPECT_EQ(db.findPart(30, "gloss_l1_color05"), nullptr);
    EXPECT_EQ(db.findPart(31, "X"), nullptr);
}

TEST(CarPartDatabase, StockPartIsTheOneNeitherUpgradeNorAftermarket) {
    // Three parts share the car and slot 11, but one alone has both flags clear. Slot 6 has just
    // an aftermarket part, so it has no stock part and the lookup gives null.
    const CarPartDatabase db = loadCarPartDatabase(databaseFile({
        entry("RX7_SPOILER_KIT", kRx7, 11, false, true),
        entry("RX7_SPOILER_UP", kRx7, 11, true, false),
        entry("OTHER_SPOILER", nameHash("PIKO"), 11),
        entry("RX7_SPOILER", kRx7, 11),
        entry("RX7_KIT_ONLY", kRx7, 6, false, true),
    }));
    EXPECT_EQ(db.stockPart(kRx7, 11), &db.parts[3]);
    EXPECT_EQ(db.stockPart(kRx7, 6), nullptr);
    EXPECT_EQ(db.stockPart(kRx7, 12), nullptr);
    EXPECT_EQ(db.stockPart(nameHash("PIKO"), 11), &db.parts[2]);
}

TEST(CarPartDatabase, TwoStockPartsForOneSlotAreAnError) {
    const CarPartDatabase db =
        loadCarPartDatabase(databaseFile({entry("RX7_HOOD", kRx7, 8), entry("RX7_HOOD_B", kRx7, 8), entry("C", kRx7, 8)}));
    EXPECT_EQ(errorOf([&] { db.stockPart(kRx7, 8); }), "Teile-Datenbank: zwei Serienteile für Slot 8 (RX7_HOOD, RX7_HOOD_B)");
}

TEST(CarPartDatabase, AttributeLookupTakesTheFirstPairOrTheFallback) {
    gamegen::CarPartEntry e = entry("PAINT", 0, 30);
    // GREEN is present with value 0, which must be returned as it is and not be taken for a
    // missing attribute. RED appears twice, and the first value, 200, wins.
    e.attributes = {{nameHash("RED"), 200}, {nameHash("GREEN"), 0}, {nameHash("RED"), 10}};
    const CarPartDatabase db = loadCarPartDatabase(databaseFile({e}));
    const CarPart& p = db.parts[0];
    EXPECT_EQ(partAttribute(p, nameHash("RED"), 128), 200u);
    EXPECT_EQ(partAttribute(p, nameHash("GREEN"), 128), 0u);
    EXPECT_EQ(partAttribute(p, nameHash("BLUE"), 128), 128u);
}

}  // namespace
}  // namespace velk
