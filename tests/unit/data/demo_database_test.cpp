// The demo game's database files, written by velk-gamegen's writers, read
// back by the engine's readers from the folder they are written to.
#include "engine/data/ai_tuning.h"
#include "engine/data/career_events.h"
#include "engine/data/file_access.h"
#include "engine/data/language_table.h"
#include "engine/data/opponent_presets.h"
#include "engine/data/track_list.h"
#include "engine/data/track_routes.h"
#include "engine/data/upgrade_prices.h"

#include "common/paths.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_career.h"
#include "tools/gamegen/game_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velk {
namespace {

// Each test gets its own fixture object, and with it a newly written demo game in its own folder,
// so no test depends on files another one has touched.
class DemoDatabase : public ::testing::Test {
protected:
    void SetUp() override { gamegen::writeDemoGame(folder.path()); }
    // Takes a path relative to the game folder, with backslashes as the game's own paths have
    // them; joinPath turns it into one the file system can open.
    ChunkFile load(const std::string& relative) const { return loadChunkFile(joinPath(folder.path(), relative)); }

    test::TempFolder folder;
};

// Checks samples, not whole tables: track 1001 by its number, a minimum of three tracks and one
// tuning value that must not be zero.
TEST_F(DemoDatabase, GlobalBundleHoldsTracksAndTuning) {
    const ChunkFile global = load("Global\\GLOBALB.BUN");
    const std::vector<TrackRecord> tracks = loadTrackList(global);
    const TrackRecord* track = findTrack(tracks, 1001);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(track, nullptr);
    EXPECT_FALSE(track->region.empty());
    EXPECT_GE(tracks.size(), 3u);
    const RacerAITuning tuning = loadRacerAITuning(global);
    EXPECT_GT(tuning.values[521], 0.0f);
}

TEST_F(DemoDatabase, FrontEndArchiveHoldsACompleteCareer) {
    const ChunkFile frontEnd = load("FrontEnd\\FrontB.lzc");
    EXPECT_FALSE(loadFrontEndTrackTable(frontEnd).empty());

    const std::vector<CareerEvent> events = loadCareerEvents(frontEnd);
    // Sets collect which types and categories occur at all; how often, and in which event, doesn't
    // matter.
    std::set<std::uint32_t> types, categories;
    for (const CareerEvent& e : events) {
        types.insert(e.type);
        categories.insert(e.category);
        EXPECT_FALSE(e.stages.empty()) << e.number;
    }
    // All of the listed values must occur. Further types or categories in the demo would not fail
    // the test.
    for (std::uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u}) EXPECT_TRUE(types.count(type)) << type;
    for (std::uint32_t category : {0u, 1u, 2u, 3u, 8u}) EXPECT_TRUE(categories.count(category)) << category;
    EXPECT_EQ(events[0].number, 0u);

    // Every opponent drives a preset that exists, but for the one the demo leaves out on purpose,
    // and every track a stage names is in the list.
    const std::vector<Preset> presets = loadPresets(frontEnd);
    const std::vector<TrackRecord> tracks = loadTrackList(load("Global\\GLOBALB.BUN"));
    const std::uint32_t unknown = gamegen::presetKeyOf(gamegen::kDemoUnknownPreset);
    for (const CareerEvent& e : events) {
        // Compares two conditions, so it works both ways: a missing preset is an error unless its
        // key is the one left out on purpose, and finding a preset for that key is an error too.
        for (const EventOpponent& o : e.opponents)
            EXPECT_EQ(findPreset(presets, o.presetKey) == nullptr, o.presetKey == unknown) << o.name;
        for (const EventStage& s : e.stages) EXPECT_NE(findTrack(tracks, s.track), nullptr) << s.track;
    }
    // An exact count of the upgrade price records, so adding or removing one in the demo data
    // means changing this number.
    EXPECT_EQ(loadCareerCompanion(frontEnd).size(), 9u);
}

// Ties two files together: the name stored with each track in the global bundle must equal the
// text the language file has under that track's label.
TEST_F(DemoDatabase, EnglishTextsNameTracksAndEvents) {
    const LanguageTable texts = LanguageTable::load(load("Languages\\English.bin"));
    for (const TrackRecord& t : loadTrackList(load("Global\\GLOBALB.BUN")))
        EXPECT_EQ(toUtf8(texts.text(trackNameLabel(t.number))), t.name);
    // The text must differ from its label, so a lookup that merely hands the label back does not
    // pass as a translation.
    EXPECT_NE(texts.text("EVENT_0_TITLE"), u"EVENT_0_TITLE");
    EXPECT_NE(texts.text("BUTTON_OK"), u"BUTTON_OK");
    // The escapes are UTF-8 for U+00E9 (two bytes) and U+2122 (three bytes), so the title tests
    // the conversion beyond ASCII.
    EXPECT_EQ(toUtf8(texts.text("GAME_TITLE")), "Kaldora Caf\xC3\xA9 Racer\xE2\x84\xA2");
}

TEST_F(DemoDatabase, Track1001HasALoopAndItsMarkers) {
    const RouteNetwork n = loadRoutes(load("Tracks\\TRACKB1001.lzc"));
    ASSERT_FALSE(n.routes.empty());
    EXPECT_TRUE(n.routes[0].closed);
    // The difference of the two node indices must be at least 2, so a closed route that spans no
    // distance is not taken for a loop.
    EXPECT_GE(n.routes[0].endNode - n.routes[0].firstNode, 2);
    EXPECT_NE(findMarker(n, "ForwardStartLine"), nullptr);
    EXPECT_GE(countMarkers(n, "ForwardStartingPosition"), 4u);
}

}  // namespace
}  // namespace velk
