/*
 * Checks loadRoutes, which turns the chunks of a track file into routes, nodes, zones and markers,
 * and the marker lookups that work on the result. The helpers build a ChunkFile in memory from
 * plain entry lists; routes, nodes and zones share one container chunk, while markers are a chunk
 * of their own. Routes refer to nodes by index range, so much of the error table tries ranges that
 * do not fit the node table. Errors are compared as whole messages that begin with the file path.
 */
#include "engine/data/track_routes.h"

#include "data/database_test_support.h"
#include "engine/data/name_hash.h"
#include "tools/gamegen/track_routes_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk {
namespace {

using test::Bytes;
using test::errorOf;
using gamegen::MarkerEntry;
using gamegen::RouteEntry;
using gamegen::RouteNodeEntry;
using gamegen::ZoneEntry;

std::vector<RouteNodeEntry> nodes(int count) {
    std::vector<RouteNodeEntry> out;
    for (int i = 0; i < count; ++i) out.push_back({static_cast<float>(i), -1.0f, 0, 0, {}, 10.0f * static_cast<float>(i)});
    return out;
}

// An unrelated chunk goes first, so the loader also has to step over it. Without markers no marker
// chunk is written, and the load still succeeds.
ChunkFile network(const std::vector<RouteEntry>& routes, const std::vector<RouteNodeEntry>& n,
                  const std::vector<ZoneEntry>& zones = {}, const std::vector<MarkerEntry>& markers = {}) {
    return test::fileOf("Tracks\\TRACKB1001.lzc", [&](gamegen::ChunkWriter& w) {
        w.chunk(0x34000, "other");
        gamegen::writeRouteContainer(w, routes, n, zones);
        if (!markers.empty()) gamegen::writeMarkers(w, markers);
    });
}

TEST(Routes, ReadsRoutesNodesZonesAndMarkers) {
    ZoneEntry zone;
    zone.values0 = {3, 2, 1, 0, 0xFFFFFFFF, 6};
    zone.value24 = 24;
    zone.point28 = {1.5f, -2.5f, 3.0f};
    zone.values40 = {40, 44, 48, 52};
    // Eight corners is the largest count accepted. Corner k holds (2k + 1, 2k + 2), so corner 7
    // ends with 16.
    zone.corners = {{{1, 2}}, {{3, 4}}, {{5, 6}}, {{7, 8}}, {{9, 10}}, {{11, 12}}, {{13, 14}}, {{15, 16}}};
    // The first and last words of this array carry their own byte offsets: 124 + 13 * 4 = 176.
    zone.values124[0] = 124;
    zone.values124[13] = 176;
    RouteNodeEntry node{12.5f, -7.25f, 8, 9, {-10, 11, 12}, 33.0f};
    // The second route covers node 1 alone, because endNode is exclusive, and its end of 2 equals
    // the node count, the highest value allowed.
    const ChunkFile file = network({{1, 0, 2, -6, 8, 250.0f, 16}, {0, 1, 2, 0, 0, 1e-3f, 0}}, {node, node}, {zone},
                                   {{"ForwardStartLine", 3, 1.0f, 2.0f, 3.0f, -16384}});
    const RouteNetwork n = loadRoutes(file);
    ASSERT_EQ(n.routes.size(), 2u);
    EXPECT_TRUE(n.routes[0].closed);
    EXPECT_EQ(n.routes[0].firstNode, 0);
    EXPECT_EQ(n.routes[0].endNode, 2);
    EXPECT_EQ(n.routes[0].value6, -6);
    EXPECT_EQ(n.routes[0].value8, 8u);
    EXPECT_EQ(n.routes[0].length, 250.0f);
    EXPECT_EQ(n.routes[0].value16, 16u);
    EXPECT_FALSE(n.routes[1].closed);
    ASSERT_EQ(n.nodes.size(), 2u);
    EXPECT_EQ(n.nodes[0].x, 12.5f);
    EXPECT_EQ(n.nodes[0].y, -7.25f);
    EXPECT_EQ(n.nodes[0].value8, 8);
    EXPECT_EQ(n.nodes[0].value9, 9);
    EXPECT_EQ(n.nodes[0].values10, (std::array<std::int16_t, 3>{-10, 11, 12}));
    EXPECT_EQ(n.nodes[0].distance, 33.0f);
    ASSERT_EQ(n.zones.size(), 1u);
    const Zone& z = n.zones[0];
    EXPECT_EQ(z.values0, (std::array<std::uint32_t, 6>{3, 2, 1, 0, 0xFFFFFFFF, 6}));
    EXPECT_EQ(z.value24, 24);
    EXPECT_EQ(z.point28, (std::array<float, 3>{1.5f, -2.5f, 3.0f}));
    EXPECT_EQ(z.values40, (std::array<std::uint32_t, 4>{40, 44, 48, 52}));
    ASSERT_EQ(z.corners.size(), 8u);
    EXPECT_EQ(z.corners[0].x, 1.0f);
    EXPECT_EQ(z.corners[7].y, 16.0f);
    EXPECT_EQ(z.values124[0], 124u);
    EXPECT_EQ(z.values124[13], 176u);
    ASSERT_EQ(n.markers.size(), 1u);
    EXPECT_EQ(n.markers[0].nameHash, nameHash("ForwardStartLine"));
    EXPECT_EQ(n.markers[0].index, 3);
    EXPECT_EQ(n.markers[0].x, 1.0f);
    EXPECT_EQ(n.markers[0].y, 2.0f);
    EXPECT_EQ(n.markers[0].z, 3.0f);
    EXPECT_EQ(n.markers[0].heading, -16384);
}

TEST(Routes, ZoneWithoutCornersIsAccepted) {
    const RouteNetwork n = loadRoutes(network({{0, 0, 2, 0, 0, 1.0f, 0}}, nodes(2), {ZoneEntry{}}));
    ASSERT_EQ(n.zones.size(), 1u);
    EXPECT_TRUE(n.zones[0].corners.empty());
}

TEST(Routes, MarkersAreReadFromTheAlignedPayloadWhileWholeRecordsRemain) {
    // Hand-made: the chunk header at 0 puts the payload at 8; aligned to 16 it
    // starts at 16, after 8 bytes of padding. Two records and 47 bytes follow.
    Bytes file(8 + 8 + 48 * 2 + 47, 0);
    // The size word counts the bytes behind the header: 159 - 8 = 151, padding and partial record
    // included.
    const std::uint32_t header[2] = {kMarkersChunkId, static_cast<std::uint32_t>(file.size() - 8)};
    std::memcpy(file.data(), header, 8);
    const std::uint32_t hash = nameHash("ForwardStartingPosition");
    // The cut-off third record gets a valid hash too, at offset 16 + 96 + 8 = 120, so just its
    // missing last byte can keep it out.
    for (int k = 0; k < 3; ++k) std::memcpy(file.data() + 16 + 48 * k + 8, &hash, 4);
    const std::int32_t index = 1;
    std::memcpy(file.data() + 16 + 48 + 12, &index, 4);
    const ChunkFile routes = test::fileOf("T", [](gamegen::ChunkWriter& w) {
        gamegen::writeRouteContainer(w, std::vector<RouteEntry>{{0, 0, 1, 0, 0, 1.0f, 0}}, nodes(1), {});
    });
    // A file without any route is refused, so a minimal route container follows at offset 159,
    // where the marker chunk ends by its own size.
    file.insert(file.end(), routes.bytes.begin(), routes.bytes.end());
    const RouteNetwork n = loadRoutes(ChunkFile("T", file));
    ASSERT_EQ(n.markers.size(), 2u);
    EXPECT_EQ(n.markers[1].index, 1);
}

TEST(Routes, MarkerLookups) {
    const ChunkFile file = network({{0, 0, 2, 0, 0, 1.0f, 0}}, nodes(2), {},
                                   {{"Grid", 0, 0, 0, 0, 0}, {"Line", 5, 1, 0, 0, 0}, {"Grid", 1, 2, 0, 0, 0},
                                    {"Line", 2, 3, 0, 0, 0}});
    const RouteNetwork n = loadRoutes(file);
    // The lookups return pointers into n.markers, so addresses can be compared. Without an index
    // the first marker of the name is taken, here the one with index 5.
    EXPECT_EQ(findMarker(n, "Line"), &n.markers[1]);
    EXPECT_EQ(findMarker(n, "Line", 2), &n.markers[3]);
    EXPECT_EQ(findMarker(n, "Line", 9), &n.markers[1]);  // no such index: the first of the name
    EXPECT_EQ(findMarker(n, "line"), nullptr);
    // A count past the last marker of the name, or a negative one, gives null, where findMarker
    // falls back to the first of the name.
    EXPECT_EQ(nthMarker(n, "Grid", 1), &n.markers[2]);
    EXPECT_EQ(nthMarker(n, "Grid", 2), nullptr);
    EXPECT_EQ(nthMarker(n, "Grid", -1), nullptr);
    EXPECT_EQ(countMarkers(n, "Grid"), 2u);
}

struct BadCase {
    const char* what;
    ChunkFile file;
    std::string error;
};

// The zero-filled chunk is the container's sole content, so a size that does not fit has to be
// reported ahead of the missing route.
ChunkFile withChunkInContainer(std::uint32_t id, std::size_t size) {
    return test::fileOf("Tracks\\TRACKB1001.lzc", [&](gamegen::ChunkWriter& w) {
        w.begin(kRouteContainerId);
        w.chunk(id, Bytes(size, 0));
        w.end();
    });
}

// Sets a corner count with no corners to back it. The wide type takes 0xFFFFFFFF, which reads as
// -1 in a signed 32-bit field.
ZoneEntry zoneWithCorners(std::int64_t count) {
    ZoneEntry z;
    z.cornerCount = count;
    return z;
}

std::vector<BadCase> badCases() {
    const std::string p = "Tracks\\TRACKB1001.lzc: ";
    const std::string outside = p + "Routenknoten außerhalb der Knotentabelle";
    std::vector<BadCase> cases;
    cases.push_back({"RoutesBadSize", withChunkInContainer(kRoutesChunkId, 41), p + "Routentabelle 0x34148 nicht in 0x28-Schritten"});
    cases.push_back({"NodesBadSize", withChunkInContainer(kRouteNodesChunkId, 19), p + "Routenknoten 0x34149 nicht in 0x14-Schritten"});
    cases.push_back({"ZonesBadSize", withChunkInContainer(kZonesChunkId, 181), p + "Zonen 0x3414a nicht in 0xb4-Schritten"});
    cases.push_back({"NineCorners", network({{0, 0, 1, 0, 0, 1, 0}}, nodes(1), {zoneWithCorners(9)}), p + "Zone mit ungültiger Eckenzahl"});
    cases.push_back({"NegativeCorners", network({{0, 0, 1, 0, 0, 1, 0}}, nodes(1), {zoneWithCorners(0xFFFFFFFFll)}), p + "Zone mit ungültiger Eckenzahl"});
    cases.push_back({"NoRoute", network({}, nodes(2)), p + "keine Route (0x34148)"});
    // This route table has a valid size of 40 = 0x28 bytes but lies at top level, outside the
    // container, so it is not found.
    cases.push_back({"NoContainer", test::singleChunk("Tracks\\TRACKB1001.lzc", kRoutesChunkId, Bytes(40, 0)), p + "keine Route (0x34148)"});
    // The next cases break the rule 0 <= firstNode < endNode <= node count, one part at a time.
    // With -3 and -1 the order is right, so it takes a check of the sign to catch them.
    cases.push_back({"FirstEqualsEnd", network({{0, 1, 1, 0, 0, 1, 0}}, nodes(3)), outside});
    cases.push_back({"FirstNegative", network({{0, -1, 2, 0, 0, 1, 0}}, nodes(3)), outside});
    cases.push_back({"EndNegative", network({{0, -3, -1, 0, 0, 1, 0}}, nodes(3)), outside});
    cases.push_back({"EndPastNodes", network({{0, 0, 4, 0, 0, 1, 0}}, nodes(3)), outside});
    // The first route is valid here, so checking must go on to later ones.
    cases.push_back({"SecondRouteBad", network({{0, 0, 3, 0, 0, 1, 0}, {0, 2, 4, 0, 0, 1, 0}}, nodes(3)), outside});
    cases.push_back({"ZeroLength", network({{0, 0, 3, 0, 0, 0.0f, 0}}, nodes(3)), p + "Routenlänge nicht positiv"});
    cases.push_back({"NegativeLength", network({{0, 0, 3, 0, 0, -5.0f, 0}}, nodes(3)), p + "Routenlänge nicht positiv"});
    // NaN is neither above nor below zero: a test written as length <= 0 would let it pass, while
    // !(length > 0) refuses it.
    cases.push_back({"NaNLength", network({{0, 0, 3, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0}}, nodes(3)),
                     p + "Routenlänge nicht positiv"});
    return cases;
}

TEST(Routes, MalformedTablesFailWithTheirMessage) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { loadRoutes(c.file); }), c.error);
    }
}

}  // namespace
}  // namespace velk
