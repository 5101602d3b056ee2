// The road network reader on small hand-built tables: every error text, the
// accepted edge values, the fields at their offsets, and the demo city's roads.
#include "engine/world/road_network.h"

#include "engine/data/file_access.h"
#include "support/error_text.h"
#include "tools/gamegen/demo_roads.h"
#include "tools/gamegen/road_network_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velk {
namespace {

using namespace gamegen;
using test::errorOf;

// Loader errors begin with this path, so the expected texts below are built from it.
const std::string kPath = "Tracks\\TRACKB1001.lzc";

// A node on the x axis with one lane. Lane offsets are stored in 1/256 units along `across`, so -3
// * 256 reads back as -3.0. A nonzero lane byte marks the lane as used, and a branch of 255 means
// none.
RoadNodeEntry laneNode(float x, std::uint8_t branch = 255) {
    RoadNodeEntry n;
    n.position = {x, 0, 0};
    n.across = {0, 1};
    n.lanes[0] = -3 * 256;
    n.laneBytes[0] = 1;
    n.branches[0] = branch;
    return n;
}

// Two sections, 5 and 7, joined by one branch, with a junction and a spawn point.
RoadNetworkEntries smallNetwork() {
    RoadNetworkEntries net;
    // The second node, at x = 20, carries branch 0.
    net.sections.push_back({5, 0x11, {}, {}, {laneNode(0), laneNode(20, 0)}});
    net.sections.push_back({7, 0x22, {}, {}, {laneNode(40), laneNode(60), laneNode(80)}});
    // A branch lists its nodes before its sections: node 1 of section 5 meets node 0 of section 7.
    // The junction below lists its sections first, then nodes 1 and 2.
    net.branches.push_back({1, 0, 5, 7, {1, 2, 3}});
    net.junctions.push_back({5, 7, 1, 2});
    net.spawnPoints.push_back({7, 0, 2});
    return net;
}

ChunkFile fileOf(const RoadNetworkEntries& net) {
    // Goes through the real writer, so the tests cover the bytes the loader reads and not just the
    // structures.
    ChunkWriter w;
    writeRoadNetwork(w, net);
    return makeChunkFile(kPath, w.finish());
}

std::string loadError(const RoadNetworkEntries& net) {
    return errorOf([&] { loadRoadNetwork(fileOf(net)); });
}

TEST(RoadNetwork, ReadsEveryFieldAtItsOffset) {
    // Sets mostly late elements of the last node and the spawn point to distinct values, so a
    // wrong offset or record size reads something else and fails.
    RoadNetworkEntries net = smallNetwork();
    RoadNodeEntry& n = net.sections[1].nodes[2];
    n.position = {1.5f, -2.5f, 3.25f};
    n.across = {0.5f, -0.5f};
    n.along = {0.25f, 0.75f};
    n.value56 = 0xA1B2C3D4;
    // -640 / 256 = -2.5 after loading.
    n.lanes[11] = -640;
    n.laneBytes[11] = 9;
    n.branches = {0, 255};
    n.value132 = 77;
    // Any value but zero should read as a set flag; 4 shows that it isn't compared with 1.
    net.sections[1].flags[3] = 4;
    RoadSpawnEntry& s = net.spawnPoints[0];
    s.value8 = 8;
    s.value12 = 12;
    s.values16[7] = 16;
    s.values112[1] = 112;
    s.values144[2] = 144;
    s.values176[3] = 176;
    s.bytes208[15] = 208;
    s.values224[4] = 224;
    s.value256 = 99;

    const RoadNetwork r = loadRoadNetwork(fileOf(net));
    ASSERT_EQ(r.sections.size(), 2u);
    // byId turns a section's id into its index in `sections`, with -1 for an id not in use. The
    // two are easily confused: id 7 is at index 1.
    EXPECT_EQ(r.byId[5], 0);
    EXPECT_EQ(r.byId[7], 1);
    EXPECT_EQ(r.byId[6], -1);
    EXPECT_EQ(r.section(7), &r.sections[1]);
    // section() answers null for ids outside 0 to 127 instead of reading past the table.
    EXPECT_EQ(r.section(-1), nullptr);
    EXPECT_EQ(r.section(128), nullptr);
    EXPECT_EQ(r.sections[0].value12, 0x11u);
    EXPECT_TRUE(r.sections[1].flags[3]);
    EXPECT_FALSE(r.sections[1].flags[2]);
    const RoadNode& node = r.sections[1].nodes[2];
    EXPECT_EQ(node.position, (Vec3{1.5f, -2.5f, 3.25f}));
    EXPECT_EQ(node.across, (Vec3{0.5f, -0.5f, 0}));
    EXPECT_EQ(node.along, (Vec3{0.25f, 0.75f, 0}));
    EXPECT_EQ(node.value56, 0xA1B2C3D4u);
    EXPECT_FLOAT_EQ(node.lanes[11], -2.5f);
    EXPECT_FLOAT_EQ(node.lanes[0], -3.0f);
    EXPECT_EQ(node.laneBytes[11], 9);
    EXPECT_EQ(node.branches[0], 0);
    EXPECT_EQ(node.value132, 77u);
    ASSERT_EQ(r.branches.size(), 1u);
    EXPECT_EQ(r.branches[0].nodeA, 1);
    EXPECT_EQ(r.branches[0].nodeB, 0);
    EXPECT_EQ(r.branches[0].sectionA, 5);
    EXPECT_EQ(r.branches[0].sectionB, 7);
    EXPECT_EQ(r.branches[0].values11[2], 3);
    ASSERT_EQ(r.junctions.size(), 1u);
    EXPECT_EQ(r.junctions[0].nodeB, 2);
    ASSERT_EQ(r.spawnPoints.size(), 1u);
    const RoadSpawnPoint& sp = r.spawnPoints[0];
    EXPECT_EQ(sp.section, 7u);
    EXPECT_EQ(sp.nodeA, 0);
    EXPECT_EQ(sp.nodeB, 2);
    EXPECT_EQ(sp.value8, 8u);
    EXPECT_EQ(sp.value12, 12u);
    EXPECT_EQ(sp.values16[7], 16u);
    EXPECT_EQ(sp.values112[1], 112u);
    EXPECT_EQ(sp.values144[2], 144u);
    EXPECT_EQ(sp.values176[3], 176u);
    EXPECT_EQ(sp.bytes208[15], 208);
    EXPECT_EQ(sp.values224[4], 224u);
    EXPECT_EQ(sp.value256, 99);
}

// One way to spoil a valid network, and the error text expected for it without the common prefix.
struct BrokenCase {
    const char* name;
    std::function<void(RoadNetworkEntries&)> damage;
    const char* message;
};

// Most cases use the first value past a limit. Section 5 has nodes 0 and 1 and section 7 has nodes
// 0 to 2, so node 2 or 3 is just too far; with a single branch, index 1 is. A count of 4 nodes for
// section 7 claims one more than was written, and as the last section it has no bytes after it to
// borrow.
TEST(RoadNetwork, EveryFaultEndsInItsError) {
    const BrokenCase cases[] = {
        {"no nodes", [](RoadNetworkEntries& n) { n.sections[0].nodeCount = 0; }, "Sektion ohne Knoten"},
        {"negative node count", [](RoadNetworkEntries& n) { n.sections[0].nodeCount = -2; }, "Sektion ohne Knoten"},
        {"id 128", [](RoadNetworkEntries& n) { n.sections[1].id = 128; }, "Sektions-id ungültig oder doppelt"},
        {"id -1", [](RoadNetworkEntries& n) { n.sections[1].id = -1; }, "Sektions-id ungültig oder doppelt"},
        {"id twice", [](RoadNetworkEntries& n) { n.sections[1].id = 5; }, "Sektions-id ungültig oder doppelt"},
        {"more nodes than bytes", [](RoadNetworkEntries& n) { n.sections[1].nodeCount = 4; },
         "ByteView::sub außerhalb des Bereichs"},
        {"branch to a missing section", [](RoadNetworkEntries& n) { n.branches[0].sectionB = 6; },
         "Abzweig zeigt ins Leere"},
        {"branch section 200", [](RoadNetworkEntries& n) { n.branches[0].sectionA = 200; }, "Abzweig zeigt ins Leere"},
        {"branch node past the end", [](RoadNetworkEntries& n) { n.branches[0].nodeB = 3; }, "Abzweig zeigt ins Leere"},
        {"branch node negative", [](RoadNetworkEntries& n) { n.branches[0].nodeA = -1; }, "Abzweig zeigt ins Leere"},
        {"node branch index past the branches",
         [](RoadNetworkEntries& n) { n.sections[1].nodes[0].branches[1] = 1; }, "Abzweigindex außerhalb"},
        {"spawn point in a missing section", [](RoadNetworkEntries& n) { n.spawnPoints[0].section = 6; },
         "Spawnpunkt ohne Sektion"},
        {"spawn point section 128", [](RoadNetworkEntries& n) { n.spawnPoints[0].section = 128; },
         "Spawnpunkt ohne Sektion"},
        {"spawn node past the end", [](RoadNetworkEntries& n) { n.spawnPoints[0].nodeB = 3; },
         "Spawnpunkt-Knoten außerhalb"},
        {"spawn node -2", [](RoadNetworkEntries& n) { n.spawnPoints[0].nodeA = -2; }, "Spawnpunkt-Knoten außerhalb"},
        {"junction to a missing section", [](RoadNetworkEntries& n) { n.junctions[0].sectionA = 9; },
         "Kreuzung zeigt ins Leere"},
        {"junction node past the end", [](RoadNetworkEntries& n) { n.junctions[0].nodeA = 2; },
         "Kreuzung zeigt ins Leere"},
        {"junction node negative", [](RoadNetworkEntries& n) { n.junctions[0].nodeB = -32768; },
         "Kreuzung zeigt ins Leere"},
    };
    for (const BrokenCase& c : cases) {
        // A fresh network for each case keeps the damage from adding up, so the error can come
        // only from this one fault.
        RoadNetworkEntries net = smallNetwork();
        c.damage(net);
        EXPECT_EQ(loadError(net), kPath + ": Straßennetz: " + c.message) << c.name;
    }
}

// Three tables hold records of fixed size, and their length must be a multiple of it: 48 is one
// and a half times 32, 369 is one more than 0x170 (368), and 263 is one less than 0x108 (264).
// Sections hold a varying number of nodes, so no step can be checked there and a short table shows
// only when a read passes its end.
TEST(RoadNetwork, TablesMustBeWholeRecords) {
    const struct {
        std::uint32_t id;
        std::size_t size;
        const char* message;
    } cases[] = {
        {kRoadBranchesId, 48, "Abzweige 0x34122 nicht in 32-Byte-Schritten"},
        {kRoadJunctionsId, 369, "Kreuzungen 0x34123 nicht in 0x170-Schritten"},
        {kRoadSpawnPointsId, 263, "Spawnpunkte 0x34124 nicht in 0x108-Schritten"},
        {kRoadSectionsId, 635, "ByteView::sub außerhalb des Bereichs"},
    };
    for (const auto& c : cases) {
        ChunkWriter w;
        w.chunk(c.id, std::vector<std::uint8_t>(c.size, 0));
        EXPECT_EQ(errorOf([&] { loadRoadNetwork(makeChunkFile(kPath, w.finish())); }),
                  kPath + ": Straßennetz: " + c.message)
            << c.id;
    }
}

TEST(RoadNetwork, AcceptsTheEdgeValues) {
    RoadNetworkEntries net = smallNetwork();
    // 127 is the highest id accepted. The branch, junction and spawn point must follow the change,
    // or they would point to a section 7 that no longer exists.
    net.sections[1].id = 127;
    net.branches[0].sectionB = 127;
    net.junctions[0].sectionB = 127;
    net.spawnPoints[0].section = 127;
    // -1 is allowed for a spawn point's nodes, though -2 is an error; branches and junctions get
    // no such exception.
    net.spawnPoints[0].nodeA = -1;
    net.spawnPoints[0].nodeB = -1;
    const RoadNetwork r = loadRoadNetwork(fileOf(net));
    EXPECT_EQ(r.byId[127], 1);

    // Empty tables and a bundle without any of the chunks give an empty network.
    const RoadNetwork none = loadRoadNetwork(fileOf(RoadNetworkEntries{}));
    EXPECT_TRUE(none.sections.empty());
    EXPECT_TRUE(none.branches.empty());
    ChunkWriter other;
    // The file has content, but none of it is a road chunk, which must count as no roads and not
    // as an error.
    other.chunk(0x34107, std::vector<std::uint8_t>(8, 0));
    EXPECT_TRUE(loadRoadNetwork(makeChunkFile(kPath, other.finish())).sections.empty());
}

TEST(RoadNetwork, DemoCityRoadsFollowItsStreets) {
    const CityLayout layout = demoCityLayout();
    // Takes the generated roads through writer and loader, so the loader's own checks on ids,
    // nodes and branches have passed before the geometry is looked at.
    const RoadNetwork r = loadRoadNetwork(fileOf(cityRoadNetwork(layout)));
    ASSERT_GE(r.sections.size(), 10u);
    EXPECT_FALSE(r.junctions.empty());
    EXPECT_EQ(r.spawnPoints.size(), r.sections.size());
    for (const RoadSection& s : r.sections) {
        for (const RoadNode& n : s.nodes) {
            // Every lane lies on a street: within its half width of a centre line.
            EXPECT_LT(layout.streetDistance(n.position.x, n.position.y), 0.5f);
            for (int l = 0; l < kRoadLanes; ++l) {
                // Unused lanes have a zero byte, and their offset means nothing.
                if (n.laneBytes[static_cast<std::size_t>(l)] == 0) continue;
                // The offset runs along the node's `across` direction: with across (0, 1) and a
                // lane at -3, the lane lies 3 units from the node towards -y.
                const Vec3 p = n.position + n.across * n.lanes[static_cast<std::size_t>(l)];
                EXPECT_LT(layout.streetDistance(p.x, p.y), layout.roadHalfWidth);
            }
        }
        // Both ends of every street lead on.
        for (const RoadNode* end : {&s.nodes.front(), &s.nodes.back()})
            EXPECT_NE(end->branches[0], kNoBranch) << "section " << s.id;
    }
    // Branches join ends that meet.
    for (const RoadBranch& b : r.branches) {
        // No null or range check is needed, because the loader refuses a branch whose section or
        // node doesn't exist.
        const Vec3 from = r.section(b.sectionA)->nodes[static_cast<std::size_t>(b.nodeA)].position;
        const Vec3 to = r.section(b.sectionB)->nodes[static_cast<std::size_t>(b.nodeB)].position;
        // The loader doesn't compare positions: the small network above joins nodes at x = 20 and
        // x = 40 and still loads. That the ends meet is a property of the city's generator, and it
        // is checked here.
        EXPECT_LT(length(from - to), 1.0f);
    }
}

}  // namespace
}  // namespace velk
