/*
 * Turns routes, nodes, zones and markers into fixed-size little records and writes them into
 * chunks in the order given. Each record function builds one entry on its own, without checking it
 * against other entries; the two write functions add the chunks around them. The three inner
 * chunks are nested in the route container, so each begin must be matched by an end before the
 * next one opens.
 */
#include "tools/gamegen/track_routes_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <stdexcept>

namespace velk::gamegen {

std::vector<std::uint8_t> routeRecordBytes(const RouteEntry& route) {
    RecordBytes r(0x28);
    r.put(1, route.closed);
    r.put(2, route.firstNode);
    r.put(4, route.endNode);
    r.put(6, route.value6);
    r.put(8, route.value8);
    r.put(12, route.length);
    r.put(16, route.value16);
    return r.bytes();
}

std::vector<std::uint8_t> routeNodeRecordBytes(const RouteNodeEntry& node) {
    RecordBytes r(0x14);
    r.put(0, node.x);
    r.put(4, node.y);
    r.put(8, node.value8);
    r.put(9, node.value9);
    for (std::size_t i = 0; i < 3; ++i) r.put(10 + 2 * i, node.values10[i]);
    r.put(16, node.distance);
    return r.bytes();
}

std::vector<std::uint8_t> zoneRecordBytes(const ZoneEntry& zone) {
    // Corners run from byte 60 in steps of 8, so eight end at 124, where values124 begins. A ninth
    // would share bytes with it.
    if (zone.corners.size() > 8) throw std::logic_error("a zone holds at most eight corners");
    RecordBytes r(0xB4);
    for (std::size_t i = 0; i < 6; ++i) r.put(4 * i, zone.values0[i]);
    r.put(24, zone.value24);
    for (std::size_t i = 0; i < 3; ++i) r.put(28 + 4 * i, zone.point28[i]);
    for (std::size_t i = 0; i < 4; ++i) r.put(40 + 4 * i, zone.values40[i]);
    // The override is 64 bits wide, so even 0xFFFFFFFF can be stored while a negative value still
    // means unset.
    r.put(56, static_cast<std::uint32_t>(zone.cornerCount >= 0 ? zone.cornerCount
                                                               : static_cast<std::int64_t>(zone.corners.size())));
    for (std::size_t i = 0; i < zone.corners.size(); ++i) {
        r.put(60 + 8 * i, zone.corners[i][0]);
        r.put(64 + 8 * i, zone.corners[i][1]);
    }
    for (std::size_t i = 0; i < 14; ++i) r.put(124 + 4 * i, zone.values124[i]);
    return r.bytes();
}

std::vector<std::uint8_t> markerRecordBytes(const MarkerEntry& marker) {
    std::uint32_t hash = 0xFFFFFFFFu;
    // Unsigned arithmetic wraps at 32 bits: for "A" the start value times 33 is -33, and adding 65
    // gives 32. Reading the characters as unsigned keeps bytes above 127 from being subtracted.
    for (unsigned char c : marker.name) hash = hash * 33u + c;
    RecordBytes r(48);
    r.put(8, hash);
    r.put(12, marker.index);
    r.put(16, marker.x);
    r.put(20, marker.y);
    r.put(24, marker.z);
    r.put(32, marker.heading);
    return r.bytes();
}

void writeRouteContainer(ChunkWriter& w, std::span<const RouteEntry> routes, std::span<const RouteNodeEntry> nodes,
                         std::span<const ZoneEntry> zones) {
    w.begin(0x80034147);
    // An empty span still opens and closes its chunk, so the container gets all three in the same
    // order.
    w.begin(0x34148);
    for (const RouteEntry& r : routes) w.write(routeRecordBytes(r));
    w.end();
    w.begin(0x34149);
    for (const RouteNodeEntry& n : nodes) w.write(routeNodeRecordBytes(n));
    w.end();
    w.begin(0x3414A);
    for (const ZoneEntry& z : zones) w.write(zoneRecordBytes(z));
    w.end();
    w.end();
}

void writeMarkers(ChunkWriter& w, std::span<const MarkerEntry> markers) {
    w.begin(0x34146, 16);
    for (const MarkerEntry& m : markers) w.write(markerRecordBytes(m));
    w.end();
}

}  // namespace velk::gamegen
