/*
 * Builds a track's route network from a chunk file and looks up its markers. Markers come from
 * top-level chunks, while routes, nodes and zones come from the children of the route container;
 * repeated chunks append to the same vectors. Routes refer to nodes by index, so they are checked
 * once everything is read. Marker names exist only as hashes, so each lookup hashes the wanted
 * name, case included, and scans in file order.
 */
#include "engine/data/track_routes.h"

#include "engine/data/database_table.h"
#include "engine/data/name_hash.h"

namespace velk {
namespace {

// Every table here is a whole number of records; `what` is its error text.
template <class Read>
void readRecords(const ChunkFile& file, const Chunk& chunk, std::uint32_t size, std::string_view what, Read&& read) {
    // Whole records only: the loop below then ends exactly at the table's end, and `read` gets a
    // view of exactly `size` bytes each time.
    if (chunk.size % size != 0) throwTableError(file, what);
    const ByteView table = tableBytes(chunk);
    for (std::uint32_t at = 0; at < table.length(); at += size) read(table.sub(at, size));
}

RouteRecord readRoute(ByteView r) {
    RouteRecord route;
    route.closed = r.u8(1) != 0;
    route.firstNode = r.i16(2);
    route.endNode = r.i16(4);
    route.value6 = r.i16(6);
    route.value8 = r.u32(8);
    route.length = r.f32(12);
    route.value16 = r.u32(16);
    return route;
}

RouteNode readNode(ByteView r) {
    RouteNode node;
    node.x = r.f32(0);
    node.y = r.f32(4);
    node.value8 = r.u8(8);
    node.value9 = r.u8(9);
    for (std::uint32_t i = 0; i < 3; ++i) node.values10[i] = r.i16(10 + 2 * i);
    node.distance = r.f32(16);
    return node;
}

Zone readZone(const ChunkFile& file, ByteView r) {
    // The corner count must be checked before the corners are read. Eight corners of 8 bytes from
    // offset 60 end at 124, where the next field group starts; a ninth would take its values from
    // there. The count is unsigned, so a negative one in the file looks huge and fails too. Zero
    // corners are accepted.
    const std::uint32_t cornerCount = r.u32(56);
    if (cornerCount > kMaxZoneCorners) throwTableError(file, "Zone mit ungültiger Eckenzahl");
    Zone zone;
    for (std::uint32_t i = 0; i < 6; ++i) zone.values0[i] = r.u32(4 * i);
    zone.value24 = r.u8(24);
    for (std::uint32_t i = 0; i < 3; ++i) zone.point28[i] = r.f32(28 + 4 * i);
    for (std::uint32_t i = 0; i < 4; ++i) zone.values40[i] = r.u32(40 + 4 * i);
    for (std::uint32_t i = 0; i < cornerCount; ++i) zone.corners.push_back(ZoneCorner{r.f32(60 + 8 * i), r.f32(64 + 8 * i)});
    for (std::uint32_t i = 0; i < 14; ++i) zone.values124[i] = r.u32(124 + 4 * i);
    return zone;
}

void readMarkers(const ChunkFile& file, const Chunk& chunk, std::vector<TrackMarker>& markers) {
    const ByteView table = payload(chunk, file.view(), 16);
    // A partial last record is ignored here instead of raising an error: 100 bytes give markers at
    // 0 and 48, and 96 + 48 exceeds 100. The 64-bit offset keeps the sum from wrapping.
    for (std::uint64_t at = 0; at + kMarkerSize <= table.length(); at += kMarkerSize) {
        const ByteView r = table.sub(at, kMarkerSize);
        markers.push_back(TrackMarker{r.u32(8), r.i32(12), r.f32(16), r.f32(20), r.f32(24), r.i16(32)});
    }
}

void checkRoutes(const ChunkFile& file, const RouteNetwork& network) {
    if (network.routes.empty()) throwTableError(file, "keine Route (0x34148)");
    // Signed 64-bit comparisons: a negative index fails like one past the end.
    const std::int64_t nodeCount = static_cast<std::int64_t>(network.nodes.size());
    for (const RouteRecord& route : network.routes) {
        const std::int64_t first = route.firstNode;
        const std::int64_t end = route.endNode;
        // The end is exclusive and may equal the node count: with 10 nodes, 4 to 10 is valid and
        // covers nodes 4 to 9. A route from 4 to 4 has no nodes and fails.
        if (first < 0 || first >= end || end > nodeCount)
            throwTableError(file, "Routenknoten außerhalb der Knotentabelle");
        // Written so that a NaN length fails too.
        if (!(route.length > 0)) throwTableError(file, "Routenlänge nicht positiv");
    }
}

}  // namespace

RouteNetwork loadRoutes(const ChunkFile& file) {
    RouteNetwork network;
    for (const Chunk& top : children(file, file.view())) {
        if (top.id == kMarkersChunkId) {
            readMarkers(file, top, network.markers);
            continue;
        }
        if (top.id != kRouteContainerId) continue;
        for (const Chunk& chunk : children(file, ByteView(top.data, top.size))) {
            switch (chunk.id) {
            case kRoutesChunkId:
                readRecords(file, chunk, kRouteSize, "Routentabelle 0x34148 nicht in 0x28-Schritten",
                            [&](ByteView r) { network.routes.push_back(readRoute(r)); });
                break;
            case kRouteNodesChunkId:
                readRecords(file, chunk, kRouteNodeSize, "Routenknoten 0x34149 nicht in 0x14-Schritten",
                            [&](ByteView r) { network.nodes.push_back(readNode(r)); });
                break;
            case kZonesChunkId:
                readRecords(file, chunk, kZoneSize, "Zonen 0x3414a nicht in 0xb4-Schritten",
                            [&](ByteView r) { network.zones.push_back(readZone(file, r)); });
                break;
            default:
                break;
            }
        }
    }
    // Only possible after the loop, because the node table may follow the routes that refer to it.
    // The check also rejects a file without routes, whereas missing zones or markers are accepted.
    checkRoutes(file, network);
    return network;
}

const TrackMarker* findMarker(const RouteNetwork& network, std::string_view name) {
    const std::uint32_t hash = nameHash(name);
    for (const TrackMarker& m : network.markers)
        if (m.nameHash == hash) return &m;
    return nullptr;
}

const TrackMarker* findMarker(const RouteNetwork& network, std::string_view name, std::int32_t index) {
    const std::uint32_t hash = nameHash(name);
    for (const TrackMarker& m : network.markers)
        if (m.nameHash == hash && m.index == index) return &m;
    // No marker has both name and index, so the first of that name stands in; the result is null
    // only when the name is absent altogether.
    return findMarker(network, name);
}

const TrackMarker* nthMarker(const RouteNetwork& network, std::string_view name, int k) {
    if (k < 0) return nullptr;
    const std::uint32_t hash = nameHash(name);
    // The && lets k count down on name matches only. With k = 1, the first match compares 1 and
    // leaves 0, and the second compares 0 and is returned.
    for (const TrackMarker& m : network.markers)
        if (m.nameHash == hash && k-- == 0) return &m;
    return nullptr;
}

std::size_t countMarkers(const RouteNetwork& network, std::string_view name) {
    const std::uint32_t hash = nameHash(name);
    std::size_t count = 0;
    // The count is also the bound for nthMarker: each k from 0 to count - 1 yields a marker.
    for (const TrackMarker& m : network.markers) count += m.nameHash == hash ? 1 : 0;
    return count;
}

}  // namespace velk
