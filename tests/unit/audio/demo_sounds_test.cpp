/*
 * Reads the generated demo sounds back through the engine's own bank and stream readers and checks
 * that they hold what the game asks for. Sample banks must decode to sound of some length and
 * loudness and have the listed slots with the right loop flag. The music streams are read to their
 * end, timed and compared with one another. The files are written on first use and the tests only
 * read them, so the tests can run in any order.
 */
#include "engine/audio/pcm_source.h"
#include "engine/audio/sample_bank.h"
#include "engine/audio/stream_bank.h"
#include "demo_sounds_folder.h"

#include <gtest/gtest.h>

#include <set>

namespace velk::audio {
namespace {

class DemoSounds : public ::testing::Test {
protected:
    static std::string path(const std::string& relative) { return test::demoSoundPath(relative); }
};

TEST_F(DemoSounds, EveryBankLoadsAndEverySlotDecodes) {
    for (const std::string& relative : gamegen::demoSampleBankPaths()) {
        const SampleBank bank = loadSampleBank(path(relative));
        ASSERT_FALSE(bank.entries().empty()) << relative;
        for (const SampleBankEntry& entry : bank.entries()) {
            const PcmSound sound = bank.decode(entry);
            EXPECT_GT(sound.frameCount(), 1000u) << relative << " slot " << entry.slot;
            // The peak is an int because the sample -32768 has a magnitude of 32768, which 16 bits
            // cannot hold.
            int peak = 0;
            for (std::int16_t v : sound.samples) peak = std::max(peak, std::abs(int(v)));
            EXPECT_GT(peak, 1000) << relative << " slot " << entry.slot;
        }
    }
}

// The slots the front end and the race ask for, and which of them loop.
TEST_F(DemoSounds, BanksHoldTheSlotsTheGameAsksFor) {
    struct Need {
        const char* bank;
        std::vector<std::uint32_t> slots;
        bool loops;
    };
    const Need needs[] = {
        {"Sound\\GLOBAL\\FE_COMMON_MB.abk", {1, 2, 3, 4, 5, 6, 7, 8, 11}, false},
        {"Sound\\CAR_2\\ENG_UG_1\\C2U1_M0_ENG_MB.abk", {1}, true},
        {"Sound\\CAR_3\\ENG_UG_3\\SHIFTING_LRG_MB.abk", {1, 2}, false},
        {"Sound\\CAR_0\\ENG_UG_0\\SHIFTING_SML_MB.abk", {1, 2}, false},
        {"Sound\\SKIDS\\SKIDS_DRIFT2_MB.abk", {1, 2}, true},
        {"Sound\\IG_GLOBAL\\WIND_00_MB.abk", {1}, true},
        {"Sound\\IG_GLOBAL\\IMPACT_MB.abk", {1, 2, 3, 4, 5, 6}, false},
        {"Sound\\IG_GLOBAL\\SCRAPE_MB.abk", {1}, true},
        {"Sound\\NOS\\Nitrous_01_MB.abk", {1}, true},
        {"Sound\\NOS\\Nitrous_00_MB.abk", {2, 3}, false},
    };
    for (const Need& need : needs) {
        const SampleBank bank = loadSampleBank(path(need.bank));
        for (std::uint32_t slot : need.slots) {
            const SampleBankEntry* entry = bank.find(slot);
            // Slots are looked up by number and may have gaps, as 8 and 11 in the first bank. A
            // slot that is absent gives null, so the test has to stop here before the header is
            // read.
            ASSERT_NE(entry, nullptr) << need.bank << " slot " << slot;
            EXPECT_EQ(entry->header.hasLoop, need.loops) << need.bank << " slot " << slot;
        }
    }
}

TEST_F(DemoSounds, MusicBankHoldsDistinctShortSongs) {
    const auto bank = openStreamBank(path(gamegen::kDemoMusicBank));
    std::set<std::vector<std::int16_t>> openings;
    for (std::uint32_t k = 0; k < gamegen::kDemoSongStreams; ++k) {
        StreamSource source(bank, k, false);
        std::vector<std::int16_t> buffer(4096 * 2);
        std::uint64_t frames = 0;
        std::vector<std::int16_t> opening;
        // A read of 0 frames marks the end of the song and is the only way out of this loop.
        // Shorter reads before it still count towards the length.
        while (const unsigned got = source.readFrames(buffer.data(), 4096)) {
            // Samples 2000 to 2999 of the first read stand for the song. The read has to deliver
            // at least 3000 samples, or zeros from the fresh buffer would be compared.
            if (opening.empty()) opening.assign(buffer.begin() + 2000, buffer.begin() + 3000);
            frames += got;
        }
        const double seconds = static_cast<double>(frames) / source.sampleRate();
        EXPECT_GE(seconds, 1.0) << k;
        EXPECT_LE(seconds, 5.0) << k;
        openings.insert(opening);
    }
    // A set drops duplicates, so it reaches the number of streams only if no two openings are
    // equal.
    EXPECT_EQ(openings.size(), static_cast<std::size_t>(gamegen::kDemoSongStreams));
    // Streams count from 0, which makes the count itself the first index out of range.
    EXPECT_THROW(bank->stream(gamegen::kDemoSongStreams), std::out_of_range);
}

}  // namespace
}  // namespace velk::audio
