/*
 * Checks that the racer AI tuning table is taken from the right chunk of a file and that a missing
 * or short chunk is reported with the file's path. Files are built in memory with the generator's
 * chunk writer, then handed to the loader.
 */
#include "engine/data/ai_tuning.h"

#include "data/database_test_support.h"
#include "tools/gamegen/ai_tuning_writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;

TEST(RacerAITuning, CopiesTheFirst523ValuesOfTheFirstTopLevelChunk) {
    // Offers three candidates: one nested in a container, one with 530 values and a later one with
    // 523. The nested and later ones hold constant values, so picking the wrong chunk shows at
    // once.
    const ChunkFile file = test::fileOf("G", [](gamegen::ChunkWriter& w) {
        w.begin(0x80000001);
        const std::vector<float> nested(523, -1.0f);
        gamegen::writeRacerAITuning(w, nested);
        w.end();
        std::vector<float> values(530);
        // A value tells its own position, 237 giving 237.5, so a shifted copy would be noticed.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) + 0.5f;
        gamegen::writeRacerAITuning(w, values);
        const std::vector<float> later(523, 7.0f);
        gamegen::writeRacerAITuning(w, later);
    });
    const RacerAITuning tuning = loadRacerAITuning(file);
    EXPECT_EQ(tuning.values[0], 0.5f);
    EXPECT_EQ(tuning.values[237], 237.5f);
    EXPECT_EQ(tuning.values[522], 522.5f);
}

struct BadCase {
    const char* what;
    std::uint32_t id;
    std::size_t size;
    std::string error;
};

class RacerAITuningErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(RacerAITuningErrors, FailWithTheirMessage) {
    const ChunkFile file = test::singleChunk("Global\\GLOBALB.BUN", GetParam().id, Bytes(GetParam().size, 0));
    EXPECT_EQ(errorOf([&] { loadRacerAITuning(file); }), GetParam().error);
}

// The table needs 523 floats of 4 bytes, 2092 in all. "Missing" has that size under a neighbouring
// id, and "OneByteShort" has the right id with 2091 bytes.
INSTANTIATE_TEST_SUITE_P(
    RacerAITuning, RacerAITuningErrors,
    ::testing::Values(BadCase{"Missing", 0x34B01, 2092, "Global\\GLOBALB.BUN: kein RacerAITuning-Chunk 0x34b00"},
                      BadCase{"OneByteShort", kRacerAITuningChunkId, 2091,
                              "Global\\GLOBALB.BUN: Chunk 0x34b00 hat nur 2091 Byte"},
                      BadCase{"Empty", kRacerAITuningChunkId, 0, "Global\\GLOBALB.BUN: Chunk 0x34b00 hat nur 0 Byte"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace velk
