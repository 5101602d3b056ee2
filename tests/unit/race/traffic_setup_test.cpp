// What the race does before its traffic drives: an unusable road network
// costs it the traffic only, the skins come from the car's own texture pack,
// and a model or skin that cannot be shown is left out with a log line.
#include "engine/race/traffic_setup.h"

#include "engine/data/file_access.h"
#include "engine/data/name_hash.h"
#include "race/demo_race_fixture.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_cars.h"
#include "tools/gamegen/demo_roads.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace velk {
namespace {

// Only a name for the chunk files built in memory; their bytes come from demoRoadsPlus.
const char* const kBundle = "Tracks\\TRACKB1001.lzc";

// Writes the demo roads and after them one chunk of zero bytes under the given id. With size 0
// nothing is added and the id is ignored, which gives the usable network.
std::vector<std::uint8_t> demoRoadsPlus(std::uint32_t id, std::size_t size) {
    gamegen::ChunkWriter w;
    gamegen::writeDemoRoads(w);
    if (size > 0) w.chunk(id, std::vector<std::uint8_t>(size, 0));
    return w.finish();
}

TEST(RaceTraffic, UnusableRoadNetworkIsLoggedAndTheRaceHasNone) {
    {
        test::LogCapture log;
        const std::optional<RoadNetwork> roads = raceRoadNetwork(makeChunkFile(kBundle, demoRoadsPlus(0, 0)));
        ASSERT_TRUE(roads.has_value());
        EXPECT_FALSE(roads->sections.empty());
        EXPECT_FALSE(log.anyStartsWith("Rennen: Straßennetz"));
    }
    // Each id gets 48 zero bytes. For the branches that is one and a half records of 32 bytes, so
    // the size check rejects it; the sections fail with an out-of-range read instead.
    const std::pair<std::uint32_t, std::string> broken[] = {
        {kRoadBranchesId, "Abzweige 0x34122 nicht in 32-Byte-Schritten"},
        {kRoadSectionsId, "ByteView::sub außerhalb des Bereichs"},
    };
    for (const auto& [id, message] : broken) {
        // A fresh capture for each case, so the count of one line below belongs to this case
        // alone.
        test::LogCapture log;
        EXPECT_FALSE(raceRoadNetwork(makeChunkFile(kBundle, demoRoadsPlus(id, 48))).has_value()) << message;
        ASSERT_EQ(log.lines().size(), 1u) << message;
        const std::string& line = log.lines()[0];
        EXPECT_EQ(line.rfind("Rennen: Straßennetz unbrauchbar (", 0), 0u) << line;
        EXPECT_NE(line.find(message), std::string::npos) << line;
        // The expected ending is 22 characters long. Start, reason and ending are checked apart,
        // so other text may stand around the reason.
        EXPECT_EQ(line.substr(line.size() - 22), "), Rennen ohne Verkehr") << line;
    }
}

// A 2 by 2 texture of one colour, enough for tests that look at names. The hash is computed from
// the same name, so the two agree.
gamegen::TextureSpec texture(const std::string& name) {
    gamegen::TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = t.height = 2;
    t.pixels = gamegen::solidArgb(0xFF808080u, 2, 2);
    return t;
}

TEST(RaceTraffic, SkinsFromTheCarsOwnTexturePack) {
    MemoryCarFiles files;
    files.put("Cars\\TAXI\\TEXTURES.BIN",
              gamegen::carTextureFile("TAXI", {texture("TAXI_SKIN1"), texture("TAXI_WHEEL"), texture("TAXI_SKIN3"),
                                               texture("BUS_SKIN2")}));
    files.put("Cars\\BUS\\TEXTURES.BIN", {1, 2, 3, 4, 5, 6, 7});
    test::LogCapture log;
    // The numbers come from the texture names, not from their order: the gap at 2 stays.
    // TAXI_WHEEL is no skin, and BUS_SKIN2 does not count for TAXI although it lies in its pack.
    EXPECT_EQ(trafficSkinsInFolder(files, "TAXI"), (std::vector<int>{1, 3}));
    EXPECT_TRUE(log.lines().empty());
    // No texture pack: no skins, nothing to say. A broken one is said once.
    EXPECT_TRUE(trafficSkinsInFolder(files, "VAN").empty());
    EXPECT_TRUE(log.lines().empty());
    // The capture was still empty before this call, so the one line checked next comes from BUS.
    EXPECT_TRUE(trafficSkinsInFolder(files, "BUS").empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Verkehr: BUS ohne Lacke (Cars\\BUS\\TEXTURES.BIN: ", 0), 0u) << log.lines()[0];
}

TEST(RaceTraffic, ModelsKeepTheSkinsThatCanBeShown) {
    const std::vector<VehicleParams>& cars = test::demoRaceTrack().cars;
    // The full list, with skins 1 and 2 for every model, is the yardstick for the filtered one.
    // Its first two names choose which models fail below, hence the demand for at least two.
    const std::vector<TrafficModel> all = trafficModels(cars, 0, [](const std::string&) { return std::vector<int>{1, 2}; });
    ASSERT_GE(all.size(), 2u);
    const std::string& halfShown = all[0].name;
    const std::string& unshown = all[1].name;

    test::LogCapture log;
    std::set<std::pair<std::string, int>> built;
    const std::vector<TrafficModel> models = raceTrafficModels(
        cars, 1001, [](const std::string&) { return std::vector<int>{1, 2}; },
        [&](const TrafficModel& model, int skin) {
            // The first model fails with skin 2 only and keeps skin 1; the second fails with both
            // and must drop out. A skin is recorded in built only when nothing was thrown.
            if ((model.name == halfShown && skin == 2) || model.name == unshown)
                throw std::runtime_error("kaputt");
            built.insert({model.name, skin});
        });
    ASSERT_EQ(models.size(), all.size() - 1);
    for (const TrafficModel& m : models) {
        EXPECT_NE(m.name, unshown);
        const std::vector<int> expected = m.name == halfShown ? std::vector<int>{1} : std::vector<int>{1, 2};
        EXPECT_EQ(m.skins, expected) << m.name;
        // Every skin that is kept must have gone through the callback without an exception.
        for (const int skin : m.skins) EXPECT_TRUE(built.count({m.name, skin})) << m.name << skin;
    }
    EXPECT_TRUE(log.contains("Verkehr: " + halfShown + " mit Lack 2 nicht ladbar (kaputt)"));
    // Both skins of the dropped model are logged: a failure with skin 1 does not stop the attempt
    // with skin 2.
    EXPECT_TRUE(log.contains("Verkehr: " + unshown + " mit Lack 1 nicht ladbar (kaputt)"));
    EXPECT_TRUE(log.contains("Verkehr: " + unshown + " mit Lack 2 nicht ladbar (kaputt)"));
    // The summary comes last and counts the models that are left, not those tried.
    EXPECT_EQ(log.lines().back(), "Rennen: Verkehr mit " + std::to_string(models.size()) + " Modellen");
}

// Even when every attempt throws, the exceptions stay inside raceTrafficModels: the caller gets an
// empty list, and the summary is still logged, with 0.
TEST(RaceTraffic, NoModelShownMeansNoModels) {
    test::LogCapture log;
    const std::vector<TrafficModel> models = raceTrafficModels(
        test::demoRaceTrack().cars, 1001, [](const std::string&) { return std::vector<int>{1}; },
        [](const TrafficModel&, int) { throw std::runtime_error("nichts"); });
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(log.lines().back(), "Rennen: Verkehr mit 0 Modellen");
}

}  // namespace
}  // namespace velk
