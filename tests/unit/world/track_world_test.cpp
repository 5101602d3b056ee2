/*
 * Loads small generated game folders through TrackWorld and checks what it keeps, counts, logs and
 * refuses. A test fills a WorldFolder with blocks and, through the extra hook, with further bundle
 * chunks; write() produces the files and returns the folder, and the TrackWorld constructor does
 * the whole load. Changes to the WorldFolder's contents therefore have to come before write().
 * RecordingAssets notes the name hash of each mesh, and the world's mesh numbers are indices into
 * that list. Failing loads are a table of LoadError cases that share one test body.
 */
#include "engine/world/track_world.h"

#include "support/error_text.h"
#include "support/log_capture.h"
#include "tools/gamegen/collision_writer.h"
#include "world/world_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velk {
namespace {

using test::BlockContent;
using test::RecordingAssets;
using test::WorldFolder;

// The order in which sections() is walked is not relied on, so the keys are sorted before they are
// compared with a fixed list.
std::vector<std::int16_t> sortedNumbers(const TrackWorld& world) {
    std::vector<std::int16_t> numbers;
    for (const auto& [number, section] : world.sections()) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A world of one block per section number, each with one placed model.
TEST(TrackWorldLoad, ReadsBlocksSectionsModelsAndTexturesAndLogsTheCounts) {
    WorldFolder f;
    f.addBlock(1, 1, {{test::smallTexture("TEX_A")}, {}, {test::triangleModel("ROCK")}, {}});
    f.addBlock(2, 101, {{}, {}, {}, {test::sectionWith(101, "ROCK")}});
    f.addBlock(2, 102, {{}, {}, {test::triangleModel("TREE", "TEX_MISSING")}, {test::sectionWith(102, "TREE")}});
    RecordingAssets assets;
    // Has to exist before the world, whose constructor writes the line checked below.
    test::LogCapture log;
    const TrackWorld world(assets, f.write(), 7);

    EXPECT_EQ(sortedNumbers(world), (std::vector<std::int16_t>{101, 102}));
    EXPECT_EQ(world.models().size(), 2u);
    // TREE names a texture that no block contains. This is reported by hash and does not stop the
    // load.
    EXPECT_EQ(world.missingTextures(), std::vector<std::uint32_t>{nameHash("TEX_MISSING")});
    const ScenerySlot& slot = world.sections().at(101).slots[0];
    // Section 101 places ROCK, but the model came from another block, so models are looked up
    // across blocks. An entry without a mesh is -1.
    ASSERT_GE(slot.meshes[0], 0);
    EXPECT_EQ(assets.meshes[static_cast<std::size_t>(slot.meshes[0])], nameHash("ROCK"));
    EXPECT_EQ(slot.meshes[1], -1);
    EXPECT_TRUE(log.contains("Stadt TEST (Strecke 7, " + f.streamPath(1) +
                             "): 3 Blöcke, 2 Sektionen, 2 Modelle (0 Formate offen), 2 Platzierungen, "
                             "0 Grenzpolygone, 1 Texturen fehlen, Himmel nein, 0 Lampen, 0 Texturanimationen"))
        << (log.lines().empty() ? "" : log.lines().back());
}

TEST(TrackWorldLoad, SkipsBlocksThatAreNotWanted) {
    WorldFolder f;
    f.extra = [](gamegen::ChunkWriter& w) { gamegen::writeOptionalSections(w, {{7, {2650}}, {8, {2651}}}); };
    // The load is for track 7: 2650 is in its optional list, while 2651 is listed only for track 8
    // and is left out, as is 0. 2600 and 2700 load without being listed.
    for (std::int16_t number : {2600, 2650, 2651, 2700, 0})
        f.addBlock(2, number, {{}, {}, {test::triangleModel("M" + std::to_string(number))},
                               {test::sectionWith(number, "M" + std::to_string(number))}});
    f.addBlock(3, 5, {{}, {}, {test::triangleModel("KIND3")}, {test::sectionWith(5, "KIND3")}});
    // The unaligned offset of a block of length 0 does not matter: it is never read.
    gamegen::BlockEntry& empty = f.addBlock(2, 6, {{}, {}, {test::triangleModel("EMPTY")}, {}});
    // 0x1040 is not a multiple of 0x80 and would be refused if the length were not 0.
    empty.length = 0;
    empty.offset = 0x1040;
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    EXPECT_EQ(sortedNumbers(world), (std::vector<std::int16_t>{2600, 2650, 2700}));
    EXPECT_EQ(world.counts().blocks, 3u);
}

TEST(TrackWorldLoad, OptionalRecordContributesAtMostEightNumbers) {
    WorldFolder f;
    f.extra = [](gamegen::ChunkWriter& w) {
        // The record holds eight numbers but states 12; the loader stops at eight.
        gamegen::writeOptionalSections(w, {{7, {2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608}, 12}});
    };
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    EXPECT_EQ(world.optionalSections().size(), 8u);
}

TEST(TrackWorldLoad, LaterSectionReplacesEarlierAndFirstModelStays) {
    WorldFolder f;
    f.addBlock(2, 101, {{}, {}, {test::triangleModel("SAME", "TEX_A")}, {test::sectionWith(101, "SAME")}});
    f.addBlock(2, 102, {{}, {}, {}, {test::sectionWith(102, "SAME")}});
    gamegen::ScenerySectionSpec second = test::sectionWith(101, "SAME", {50, 0, 0});
    second.placements.push_back(second.placements[0]);
    f.addBlock(2, 101, {{}, {}, {test::triangleModel("SAME", "TEX_B")}, {second}});
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    EXPECT_EQ(world.loadedSections(), (std::vector<std::int16_t>{101, 102}));
    ASSERT_EQ(world.sections().at(101).placements.size(), 2u);
    EXPECT_EQ(world.sections().at(101).placements[0].position.x, 50.0f);
    EXPECT_EQ(assets.meshes.size(), 1u);
    // The first SAME uses TEX_A and the second TEX_B. TEX_B is not reported as missing, which
    // shows that the second model was passed over.
    EXPECT_EQ(world.missingTextures(), std::vector<std::uint32_t>{nameHash("TEX_A")});
    // 1 + 1 + 2 = 4: the placement of the replaced section 101 still counts, although the world
    // now holds three.
    EXPECT_EQ(world.counts().placements, 4u);  // every placement read counts
}

TEST(TrackWorldLoad, SkyDomePlacementGivesTheSkyAndIsNoScenery) {
    WorldFolder f;
    gamegen::ScenerySectionSpec sky = test::sectionWith(2600, "SKYDOME", {3, 4, 5});
    // A second dome placement in the same section; the sky keeps the position of the first, (3, 4,
    // 5).
    sky.placements.push_back(gamegen::placeModel(0, {9, 9, 9}, 0, {-1, -1, 0}, {1, 1, 1}));
    f.addBlock(1, 2600, {{}, {}, {test::triangleModel("SKYDOME")}, {sky}});
    RecordingAssets assets;
    test::LogCapture log;
    const TrackWorld world(assets, f.write(), 7);
    EXPECT_GE(world.skyMesh(), 0);
    EXPECT_EQ(world.skyTransform().at(3, 0), 3.0f);
    EXPECT_EQ(world.skyTransform().at(3, 2), 5.0f);
    // The dome's slot gets no mesh, so the sky does not appear among the scenery as well.
    EXPECT_EQ(world.sections().at(2600).slots[0].meshes[0], -1);
    EXPECT_TRUE(log.anyStartsWith("Stadt TEST"));
    // Relies on the summary being the last line the load writes.
    EXPECT_NE(log.lines().back().find("Himmel ja"), std::string::npos);
}

TEST(TrackWorldLoad, PlacementTransformsAndFlags) {
    WorldFolder f;
    gamegen::ScenerySectionSpec s = test::sectionWith(101, "M", {10, 20, 30});
    // Rotation values are fixed point with 8192 as 1.0, so 4096 is 0.5. They run row by row: the
    // second value lands at (0, 1) and the fourth at (1, 0).
    s.placements[0].rotation = {0, 8192, 0, -8192, 0, 0, 0, 0, 4096};
    // Flag 0x0200 makes both matrices the identity, so even the position (1, 2, 3) does not appear
    // in them.
    s.placements.push_back(gamegen::placeModel(0, {1, 2, 3}, 0.5f, {-1, -1, 0}, {1, 1, 1}, 0x0200));
    f.addBlock(2, 101, {{}, {}, {test::triangleModel("M")}, {s}});
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    const Placement& p = world.sections().at(101).placements[0];
    EXPECT_EQ(p.transform.at(0, 1), 1.0f);
    EXPECT_EQ(p.transform.at(1, 0), -1.0f);
    EXPECT_EQ(p.transform.at(2, 2), 0.5f);
    EXPECT_EQ(p.reflected.at(2, 2), -0.5f);
    EXPECT_EQ(p.transform.at(3, 1), 20.0f);
    EXPECT_EQ(p.transform.at(3, 3), 1.0f);
    const Placement& identity = world.sections().at(101).placements[1];
    EXPECT_EQ(identity.transform.m, Mat4::identity().m);
    EXPECT_EQ(identity.reflected.m, Mat4::identity().m);
}

TEST(TrackWorldLoad, ScrollEntriesAndAnimations) {
    WorldFolder f;
    gamegen::TextureSpec scrolling = test::smallTexture("WATER");
    scrolling.scroll = {2, 128, 100, -200, 5, 6};
    scrolling.additive = true;
    f.addBlock(1, 1, {{scrolling, test::smallTexture("F0"), test::smallTexture("F1")},
                      {{"FIRST", 2, {nameHash("F0"), nameHash("F1")}, -1}, {"SECOND", 1, {nameHash("F1")}, -1}},
                      {},
                      {}});
    RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    const TextureScroll& s = world.textureScrolls().at(nameHash("WATER"));
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.stepTime, 128);
    EXPECT_EQ(s.vSpeed, -200);
    EXPECT_EQ(s.blend, 2);
    ASSERT_EQ(world.textureAnimations().size(), 2u);
    // F1 is used by both animations. Each has to take its own run of frames, so the second must
    // not begin with F0.
    EXPECT_EQ(world.textureAnimations()[0].frames, (std::vector<std::uint32_t>{nameHash("F0"), nameHash("F1")}));
    EXPECT_EQ(world.textureAnimations()[1].frames, (std::vector<std::uint32_t>{nameHash("F1")}));
}

// One failing load: build spoils the folder before it is written and message gives the exact text
// expected. message is a function because the paths in it are known only at run time. name becomes
// part of the test's name, so it must be unique and consist of letters, digits or underscores.
struct LoadError {
    const char* name;
    std::function<void(WorldFolder&)> build;
    std::function<std::string(const WorldFolder&)> message;
};

class TrackWorldErrors : public ::testing::TestWithParam<LoadError> {};

// build runs before write() and before f.loadTrack is read, so a case can also change the track
// asked for. The handler takes std::exception: the text is checked, the exact type is not.
TEST_P(TrackWorldErrors, FailWithTheirMessage) {
    WorldFolder f;
    GetParam().build(f);
    const std::string folder = f.write();
    RecordingAssets assets;
    try {
        TrackWorld world(assets, folder, f.loadTrack);
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message(f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackWorldErrors,
    ::testing::Values(
        LoadError{"Unaligned",
                  [](WorldFolder& f) {
                      f.addBlock(2, 101, {{}, {}, {test::triangleModel("M")}, {}}, "BAD").offset = 0x1040;
                  },
                  [](const WorldFolder& f) { return f.streamPath(2) + ": Block BAD nicht auf 0x80 ausgerichtet"; }},
        LoadError{"PastTheEnd",
                  [](WorldFolder& f) { f.addBlock(1, 101, {}).length = 5000; },
                  [](const WorldFolder& f) {
                      // The block starts at offset 0, and 5000 bytes are more than the stream file
                      // holds.
                      return f.streamPath(1) + ": Block bei 0 (5000 Byte) liegt hinter dem Dateiende";
                  }},
        LoadError{"TwoCorners",
                  [](WorldFolder& f) {
                      f.extra = [](gamegen::ChunkWriter& w) { gamegen::writeBoundaries(w, {{3, {{0, 0}, {1, 0}}}}); };
                  },
                  [](const WorldFolder& f) { return f.bundlePath() + ": Grenzpolygon 3 mit 2 Ecken"; }},
        LoadError{"SeventeenCorners",
                  [](WorldFolder& f) {
                      // One corner is given but 17 are stated, so the check works on the stated
                      // number. The visibility list below does the same with 65 stated entries and
                      // an empty list.
                      f.extra = [](gamegen::ChunkWriter& w) { gamegen::writeBoundaries(w, {{3, {{0, 0}}, 17}}); };
                  },
                  [](const WorldFolder& f) { return f.bundlePath() + ": Grenzpolygon 3 mit 17 Ecken"; }},
        LoadError{"LongVisibilityList",
                  [](WorldFolder& f) {
                      f.extra = [](gamegen::ChunkWriter& w) { gamegen::writeVisibilityLists(w, {{4, {}, 65}}); };
                  },
                  [](const WorldFolder& f) { return f.bundlePath() + ": Sichtliste 4 mit 65 Einträgen"; }},
        LoadError{"PlacementWithoutSlot",
                  [](WorldFolder& f) {
                      gamegen::ScenerySectionSpec s = test::sectionWith(101, "M");
                      // The section has a single slot, number 0, so 1 is the first that does not
                      // exist.
                      s.placements[0].slot = 1;
                      f.addBlock(2, 101, {{}, {}, {}, {s}});
                  },
                  [](const WorldFolder& f) { return f.streamPath(2) + ": Platzierung ohne Slot"; }},
        LoadError{"AnimationVersion",
                  [](WorldFolder& f) {
                      BlockContent c;
                      c.animations = {{"A", 1, {1}, -1}};
                      c.animationVersion = 2;
                      f.addBlock(1, 101, c);
                  },
                  [](const WorldFolder& f) { return f.streamPath(1) + ": Texturanimation mit Version != 1"; }},
        LoadError{"TooFewFrames",
                  [](WorldFolder& f) { f.addBlock(1, 101, {{}, {{"SHORT", 1, {1, 2}, 3}}, {}, {}}); },
                  [](const WorldFolder& f) { return f.streamPath(1) + ": Texturanimation SHORT hat zu wenige Bilder"; }},
        LoadError{"ShortFlares",
                  [](WorldFolder& f) {
                      // The header states two flares and only one follows it.
                      f.extra = [](gamegen::ChunkWriter& w) { gamegen::writeLamps(w, {gamegen::FlareEntry{}}, 3, 2); };
                  },
                  [](const WorldFolder& f) { return f.bundlePath() + ": Lampen-Flares kürzer als im Kopf angegeben"; }},
        LoadError{"UnknownTrack",
                  [](WorldFolder& f) { f.loadTrack = 8; },
                  [](const WorldFolder&) { return std::string("Strecke 8 steht nicht in GLOBALB (0x34201)"); }},
        LoadError{"NoGlobalBundle",
                  [](WorldFolder& f) { f.withoutGlobal = true; },
                  [](const WorldFolder& f) {
                      return "keine der Dateien gefunden in " + joinPath(f.folder.path(), "Global") + ": GLOBALB.BUN";
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velk

namespace velk {
namespace {

TEST(TrackWorldLamps, GroupedBySectionAndMirroredInTheGround) {
    test::WorldFolder f;
    f.extra = [](gamegen::ChunkWriter& w) {
        gamegen::writeCollision(w, gamegen::buildCollision({gamegen::makeCollisionPolygon(
                                       {{-50, -50, 9}, {50, -50, 9}, {50, 50, 9}, {-50, 50, 9}}, 0x10)}));
        gamegen::FlareEntry high{0, true, 0, {1, 1, 10}, {0, 0, -1}, 102};
        gamegen::FlareEntry low{0, true, 0, {2, 2, 9.03f}, {0, 0, -1}, 101};
        gamegen::FlareEntry plain{0, false, 0, {3, -4, 12}, {0, 0, -1}, 102};
        gamegen::FlareEntry outside{0, true, 0, {300, 0, 12}, {0, 0, -1}, 101};
        gamegen::writeLamps(w, {high, low, plain, outside});
        // A flare chunk after a header of another version counts nothing.
        gamegen::writeLamps(w, {high}, 2);
    };
    test::RecordingAssets assets;
    const TrackWorld world(assets, f.write(), 7);
    EXPECT_EQ(world.counts().lamps, 4u);
    const auto& groups = world.lampGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Groups are ordered by section number, although a lamp of 102 was written first; inside a
    // group the flares keep their written order.
    EXPECT_EQ(groups[0].section, 101);
    ASSERT_EQ(groups[0].flares.size(), 2u);
    EXPECT_FALSE(groups[0].flares[0].mirrored);  // 0.03 above the ground
    EXPECT_FALSE(groups[0].flares[1].mirrored);  // no ground below
    EXPECT_EQ(groups[1].section, 102);
    ASSERT_EQ(groups[1].flares.size(), 2u);
    EXPECT_TRUE(groups[1].flares[0].mirrored);
    // The lamp at 10 is reflected in the ground at 9: 2 * 9 - 10 = 8. The other lamp of this
    // section has its mirror flag off and gets no image, although ground lies below it.
    EXPECT_FLOAT_EQ(groups[1].flares[0].mirrorHeight, 8.0f);
    EXPECT_FALSE(groups[1].flares[1].mirrored);
    // The box spans the lamps at (1, 1, 10) and (3, -4, 12), whether they are mirrored or not.
    EXPECT_EQ(groups[1].boxMin.y, -4.0f);
    EXPECT_EQ(groups[1].boxMax.z, 12.0f);
}

}  // namespace
}  // namespace velk
