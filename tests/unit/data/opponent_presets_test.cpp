/*
 * Writes preset records into chunks and checks what loadPresets keeps of them and which one
 * findPreset returns for a key. Keys are hashes of the upper-cased name, so the spelling's case
 * does not matter.
 */
#include "engine/data/opponent_presets.h"

#include "data/database_test_support.h"
#include "engine/data/name_hash.h"
#include "tools/gamegen/opponent_presets_writer.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

TEST(Presets, KeepsNamesKeyAndOnlyUsablePairs) {
    const ChunkFile file = test::fileOf("F", [](gamegen::ChunkWriter& w) {
        gamegen::PresetEntry p{"DEMOCAR", "Rival_Red", {{0, 5}, {300, 6}, {7, 0}, {255, 0xFFFFFFFF}, {256, 1}}};
        // A pair with part 0 is dropped, so these fillers vanish from the result.
        p.pairs.resize(120, {1, 0});
        p.pairs[119] = {2, 99};  // the last pair of the record counts too
        const gamegen::PresetEntry presets[] = {p};
        gamegen::writePresets(w, presets);
    });
    const std::vector<Preset> presets = loadPresets(file);
    ASSERT_EQ(presets.size(), 1u);
    const Preset& p = presets[0];
    EXPECT_EQ(p.carType, "DEMOCAR");
    EXPECT_EQ(p.name, "Rival_Red");
    EXPECT_EQ(p.key, nameHashUpper("RIVAL_RED"));
    EXPECT_EQ(p.key, gamegen::presetKeyOf("rival_red"));
    // Of the first five pairs, 300 and 256 exceed the highest slot 255 and slot 7 has part 0. Two
    // remain, plus the last pair, in record order.
    ASSERT_EQ(p.parts.size(), 3u);
    EXPECT_EQ(p.parts[0].slot, 0);
    EXPECT_EQ(p.parts[0].part, 5u);
    EXPECT_EQ(p.parts[1].slot, 255);
    EXPECT_EQ(p.parts[1].part, 0xFFFFFFFFu);
    EXPECT_EQ(p.parts[2].slot, 2);
    EXPECT_EQ(p.parts[2].part, 99u);
}

TEST(Presets, FirstPresetWithTheKeyWins) {
    const ChunkFile file = test::fileOf("F", [](gamegen::ChunkWriter& w) {
        const gamegen::PresetEntry first[] = {{"A", "BOSS", {}}};
        const gamegen::PresetEntry second[] = {{"B", "boss", {}}, {"C", "OTHER", {}}};
        gamegen::writePresets(w, first);
        // The second group lies inside a container chunk, so the loader has to descend into it.
        w.begin(0x80000001);
        gamegen::writePresets(w, second);
        w.end();
    });
    const std::vector<Preset> presets = loadPresets(file);
    // Loading keeps both presets named boss; the lookup settles on the earlier one.
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(findPreset(presets, nameHashUpper("Boss"))->carType, "A");
    EXPECT_EQ(findPreset(presets, nameHashUpper("OTHER"))->carType, "C");
    EXPECT_EQ(findPreset(presets, nameHash("boss")), nullptr);
}

TEST(Presets, SizeMustBeAMultipleOfTheRecord) {
    // 0x408 is 1032, so 1031 bytes are one short of a record.
    const ChunkFile file = test::singleChunk("FrontEnd\\FrontB.lzc", kPresetsChunkId, Bytes(1031, 0));
    EXPECT_EQ(errorOf([&] { loadPresets(file); }), "FrontEnd\\FrontB.lzc: Presets 0x30220 nicht in 0x408-Schritten");
}

}  // namespace
}  // namespace velk
