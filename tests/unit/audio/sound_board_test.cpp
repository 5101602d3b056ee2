/*
 * Checks how sound commands turn into mixer voices, and which bank files a race or the menu asks
 * for. The Board fixture writes two small banks into a temporary folder, and a test then builds
 * its own SoundBoard over the fixture's mixer and paths. A sound id carries the bank in its low
 * byte and the slot inside that bank in its high byte, so 0x0300 is slot 3 of bank 0. Voices
 * outlive a command through shared pointers, and the tests mix one short buffer before they ask
 * whether a stopped voice has finished. The later tests need no board and compare ids, groups and
 * path strings.
 */
#include "engine/audio/sound_board.h"

#include "common/paths.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/sample_bank_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace velk::audio {
namespace {

// The value climbs by `step` and restarts every 100 frames, which keeps it inside 16 bits: with
// step 20 the peak is 20 × 99 = 1980.
std::vector<std::int16_t> ramp(int frames, std::int16_t step) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(step * (i % 100));
    return out;
}

// A bank whose slots 1 and 2 hold sounds and whose slot 3 is empty.
void writeBank(const test::TempFolder& folder, const std::string& relative) {
    // The position in this list is the slot number. Entry 1 (22050 Hz) answers id 0x0100 and entry
    // 3 (11025 Hz, looped) answers 0x0300. Entry 2 is left empty on purpose for the "Platz 2
    // fehlt" message.
    const auto bytes = gamegen::writeSampleBank(
        {std::nullopt, gamegen::pcmSlot(22050, 1, ramp(400, 10)), std::nullopt,
         gamegen::withLoop(gamegen::pcmSlot(11025, 1, ramp(300, 20)), 0, 299)});
    gamegen::writeGameFile(folder.path(), relative, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

class Board : public ::testing::Test {
protected:
    // Banks 0 and 3 get real files and bank 1 gets a path where nothing was written. Index 2 is
    // not set at all, which is a different failure: it returns null without a log line.
    Board() {
        writeBank(folder_, "a.abk");
        writeBank(folder_, "c.abk");
        paths_[0] = joinPath(folder_.path(), "a.abk");
        paths_[1] = joinPath(folder_.path(), "b-missing.abk");
        paths_[3] = joinPath(folder_.path(), "c.abk");
    }
    // The buffer holds two values per frame and is thrown away. The call matters only because it
    // moves the voices on, so that finished() can be asked afterwards.
    void mix() {
        std::vector<std::int16_t> out(2 * 64);
        mixer_.mix(out.data(), 64);
    }

    test::TempFolder folder_;
    BankPaths paths_;
    Mixer mixer_{44100, nullptr};
};

// The expected log has two lines although eight failing calls are made. Only the unreadable file
// and the empty slot are reported, each on its first request; the unset path and the bank number 9
// stay silent.
TEST_F(Board, SoundsAreDecodedOnceAndFailuresAreLoggedOnce) {
    test::LogCapture log;
    SoundBoard board(mixer_, paths_);
    const auto first = board.sound(0x0100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sampleRate, 22050);
    // Compares pointers, so a second decode with equal samples would fail here.
    EXPECT_EQ(board.sound(0x0100), first);  // the cached sound, shared
    EXPECT_EQ(board.sound(0x0300)->sampleRate, 11025);

    // A missing file, a missing slot, a bank without a path, a bank outside the board.
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(board.sound(0x0101), nullptr);
        EXPECT_EQ(board.sound(0x0200), nullptr);
        EXPECT_EQ(board.sound(0x0102), nullptr);
        EXPECT_EQ(board.sound(0x0109), nullptr);
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Ton: Datei nicht lesbar: " + paths_[1],
                                                      "Ton: Platz 2 fehlt in " + paths_[0]}));
    // The failed bank is tried again for another id that needs it.
    EXPECT_EQ(board.sound(0x0201), nullptr);
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines().back(), "Ton: Datei nicht lesbar: " + paths_[1]);
}

// A command reads as kind, slot, sound id, volume, pitch. The one-shot names slot 0 and still
// leaves it empty, since only loops are kept in slots.
TEST_F(Board, LoopsLiveInSlotsAndOneShotsPlayOnTheirOwn) {
    SoundBoard board(mixer_, paths_);
    board.execute({kPlayOnce, 0, 0x0100, 0.8f, 1.0f});
    EXPECT_EQ(mixer_.voiceCount(), 1u);
    EXPECT_EQ(board.slotVoice(0), nullptr);

    board.execute({kPlayLoop, 2, 0x0303, 0.5f, 1.5f});
    const auto loop = board.slotVoice(2);
    ASSERT_NE(loop, nullptr);
    // The group comes from the low byte of 0x0303, which is bank 3. The replacement below comes
    // from bank 0 and so lands in kGroupEffects.
    EXPECT_EQ(loop->group(), kGroupTire);
    EXPECT_FLOAT_EQ(loop->volume(), 0.5f);
    EXPECT_FLOAT_EQ(loop->pitch(), 1.5f);

    board.execute({kSetSlot, 2, 0, 0.25f, 0.7f});
    // Read through the pointer taken before the command: kSetSlot changes the running voice and
    // does not start another.
    EXPECT_FLOAT_EQ(loop->volume(), 0.25f);
    EXPECT_FLOAT_EQ(loop->pitch(), 0.7f);

    // Playing into a busy slot stops the old voice in the same command.
    board.execute({kPlayLoop, 2, 0x0100, 1.0f, 1.0f});
    const auto replacement = board.slotVoice(2);
    ASSERT_NE(replacement, loop);
    mix();
    EXPECT_TRUE(loop->finished());
    EXPECT_FALSE(replacement->finished());
    EXPECT_EQ(replacement->group(), kGroupEffects);

    board.execute({kStopSlot, 2, 0, 0.0f, 1.0f});
    EXPECT_EQ(board.slotVoice(2), nullptr);
    mix();
    EXPECT_TRUE(replacement->finished());
}

TEST_F(Board, CommandsOnEmptySlotsUnknownSoundsAndUnknownKindsDoNothing) {
    SoundBoard board(mixer_, paths_);
    // The fourth command has a playable sound and fails on slot 6 alone, and the last one fails on
    // its kind, 7. A count of 0 afterwards shows that none of the five left a voice behind, not
    // even one outside a slot.
    board.executeAll({{kSetSlot, 1, 0, 0.5f, 1.0f},
                      {kStopSlot, 4, 0, 0.0f, 1.0f},
                      {kPlayLoop, 1, 0x0101, 0.5f, 1.0f},
                      {kPlayLoop, 6, 0x0100, 0.5f, 1.0f},
                      {7, 1, 0x0100, 0.5f, 1.0f}});
    EXPECT_EQ(mixer_.voiceCount(), 0u);
    for (int slot = 0; slot < kBoardSlots; ++slot) EXPECT_EQ(board.slotVoice(slot), nullptr);
}

TEST_F(Board, DestructionStopsTheLoopsButNotTheOneShots) {
    // Declared outside the inner block so that the voice can still be asked after the board is
    // gone.
    std::shared_ptr<Voice> loop;
    {
        SoundBoard board(mixer_, paths_);
        board.execute({kPlayLoop, 0, 0x0300, 1.0f, 1.0f});
        board.execute({kPlayOnce, 0, 0x0100, 1.0f, 1.0f});
        loop = board.slotVoice(0);
    }
    mix();
    EXPECT_TRUE(loop->finished());
    EXPECT_EQ(mixer_.voiceCount(), 1u);  // the one-shot plays on
}

// Only the low byte counts: 0x0104 and 0x0507 have different high bytes, and banks 4 and 7 both
// fall into kGroupEffects.
TEST(SoundGroups, FollowTheBank) {
    const std::pair<SoundId, int> cases[] = {{0x0100, kGroupEffects}, {0x0101, kGroupCar}, {0x0202, kGroupCar},
                                             {0x0303, kGroupTire},    {0x0104, kGroupEffects}, {0x0507, kGroupEffects}};
    for (const auto& [id, group] : cases) EXPECT_EQ(soundGroup(id), group) << id;
}

// The usual rule is number + 1 in the high byte, so 4 gives 0x0500 and 7 gives 0x0800. Number 6
// would give 0x0700 by that rule but is mapped to 0x0B00.
TEST(MenuSounds, NumberSixPlaysSampleEleven) {
    EXPECT_EQ(menuSoundId(0), 0x0100);
    EXPECT_EQ(menuSoundId(4), 0x0500);
    EXPECT_EQ(menuSoundId(6), 0x0B00);
    EXPECT_EQ(menuSoundId(7), 0x0800);
}

TEST(RaceBankPaths, FollowCarFamilyAndUpgradeLevels) {
    const std::string s = "G\\Sound\\";
    struct Case {
        RaceSoundSetup setup;
        std::string engine, shifting, skids, nitrous;
    };
    // The first value picks the CAR folder and the second the ENG_UG stage, clamped to 0..3: 5
    // becomes 3 and -1 becomes 0. Stages 1 and 2 share the MED shifting bank. The last flag
    // switches from the SKID_PAV names to the SKIDS_DRIFT names, and 2 or 3 in the two middle
    // values selects the second skid and nitrous banks.
    const Case cases[] = {
        {{0, 1, 0, 0, false}, "CAR_2\\ENG_UG_1\\C2U1_M0_ENG_MB.abk", "CAR_2\\ENG_UG_1\\SHIFTING_MED_MB.abk",
         "SKIDS\\SKID_PAV_MB.abk", "NOS\\Nitrous_00_MB.abk"},
        {{8, 0, 2, 2, false}, "CAR_1\\ENG_UG_0\\C1U0_M0_ENG_MB.abk", "CAR_1\\ENG_UG_0\\SHIFTING_SML_MB.abk",
         "SKIDS\\SKID_PAV2_MB.abk", "NOS\\Nitrous_01_MB.abk"},
        {{9, 3, 1, 1, true}, "CAR_3\\ENG_UG_3\\C3U3_M0_ENG_MB.abk", "CAR_3\\ENG_UG_3\\SHIFTING_LRG_MB.abk",
         "SKIDS\\SKIDS_DRIFT_MB.abk", "NOS\\Nitrous_00_MB.abk"},
        {{19, 2, 3, 3, true}, "CAR_1\\ENG_UG_2\\C1U2_M0_ENG_MB.abk", "CAR_1\\ENG_UG_2\\SHIFTING_MED_MB.abk",
         "SKIDS\\SKIDS_DRIFT2_MB.abk", "NOS\\Nitrous_01_MB.abk"},
        // Outside the family table: no family, read as family 0; stages clamp.
        {{25, 5, 0, 0, false}, "CAR_0\\ENG_UG_3\\C0U3_M0_ENG_MB.abk", "CAR_0\\ENG_UG_3\\SHIFTING_LRG_MB.abk",
         "SKIDS\\SKID_PAV_MB.abk", "NOS\\Nitrous_00_MB.abk"},
        {{20, -1, 0, 0, false}, "CAR_0\\ENG_UG_0\\C0U0_M0_ENG_MB.abk", "CAR_0\\ENG_UG_0\\SHIFTING_SML_MB.abk",
         "SKIDS\\SKID_PAV_MB.abk", "NOS\\Nitrous_00_MB.abk"},
        {{-4, 2, 0, 0, false}, "CAR_0\\ENG_UG_2\\C0U2_M0_ENG_MB.abk", "CAR_0\\ENG_UG_2\\SHIFTING_MED_MB.abk",
         "SKIDS\\SKID_PAV_MB.abk", "NOS\\Nitrous_00_MB.abk"},
    };
    for (const Case& c : cases) {
        const BankPaths paths = raceBankPaths("G", c.setup);
        EXPECT_EQ(paths[0], s + "GLOBAL\\FE_COMMON_MB.abk");
        EXPECT_EQ(paths[1], s + c.engine) << c.setup.car;
        EXPECT_EQ(paths[2], s + c.shifting) << c.setup.car;
        EXPECT_EQ(paths[3], s + c.skids) << c.setup.car;
        EXPECT_EQ(paths[4], s + "IG_GLOBAL\\WIND_00_MB.abk");
        EXPECT_EQ(paths[5], s + "IG_GLOBAL\\IMPACT_MB.abk");
        EXPECT_EQ(paths[6], s + "IG_GLOBAL\\SCRAPE_MB.abk");
        EXPECT_EQ(paths[7], s + c.nitrous) << c.setup.car;
    }
    // The whole table is compared, so the menu must fill entry 0 and leave the others as they are
    // by default.
    EXPECT_EQ(menuBankPaths("G"), (BankPaths{s + "GLOBAL\\FE_COMMON_MB.abk"}));
}

// Here nothing is clamped. engineFamily reports an unknown car as -1, which raceBankPaths reads as
// family 0, while engineBankFolder throws when it is handed the same -1.
TEST(RaceBankPaths, EngineFolderRefusesFamiliesAndStagesOutsideTheTable) {
    EXPECT_EQ(engineBankFolder("S", 3, 0), "S\\CAR_3\\ENG_UG_0");
    EXPECT_EQ(engineFamily(-1), -1);
    EXPECT_EQ(engineFamily(20), -1);
    const std::pair<int, int> outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 4}};
    for (const auto& [family, stage] : outside) {
        try {
            engineBankFolder("S", family, stage);
            ADD_FAILURE() << family << " " << stage;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Motorbank: Familie und Stufe müssen 0..3 sein");
        }
    }
}

}  // namespace
}  // namespace velk::audio
