#pragma once
// A track's route network from its bundle: the routes with their nodes, the
// zones that steer wrong-way checks and resets, and the markers, the named
// points that place timing lines and the starting grid.
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velk {

inline constexpr std::uint32_t kRouteContainerId = 0x80034147;
inline constexpr std::uint32_t kRoutesChunkId = 0x34148;
inline constexpr std::uint32_t kRouteNodesChunkId = 0x34149;
inline constexpr std::uint32_t kZonesChunkId = 0x3414A;
inline constexpr std::uint32_t kMarkersChunkId = 0x34146;

inline constexpr std::uint32_t kRouteSize = 0x28;
inline constexpr std::uint32_t kRouteNodeSize = 0x14;
inline constexpr std::uint32_t kZoneSize = 0xB4;
inline constexpr std::uint32_t kMarkerSize = 48;
inline constexpr std::uint32_t kMaxZoneCorners = 8;

struct RouteRecord {
    bool closed = false;          // 1: the route is a loop
    std::int16_t firstNode = 0;   // 2
    std::int16_t endNode = 0;     // 4, exclusive
    std::int16_t value6 = 0;
    std::uint32_t value8 = 0;
    float length = 0;             // 12, metres, positive
    std::uint32_t value16 = 0;
};

struct RouteNode {
    float x = 0;                  // 0
    float y = 0;                  // 4
    std::uint8_t value8 = 0;
    std::uint8_t value9 = 0;
    std::array<std::int16_t, 3> values10{};
    float distance = 0;           // 16, along the route
};

struct ZoneCorner {
    float x = 0;
    float y = 0;
};

struct Zone {
    std::array<std::uint32_t, 6> values0{};  // kind, direction and height among them
    std::uint8_t value24 = 0;
    std::array<float, 3> point28{};          // the reset point
    std::array<std::uint32_t, 4> values40{};
    std::vector<ZoneCorner> corners;         // up to eight
    std::array<std::uint32_t, 14> values124{};
};

struct TrackMarker {
    std::uint32_t nameHash = 0;
    std::int32_t index = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    std::int16_t heading = 0;
};

struct RouteNetwork {
    std::vector<RouteRecord> routes;
    std::vector<RouteNode> nodes;
    std::vector<Zone> zones;
    std::vector<TrackMarker> markers;
};

// The tables of the bundle's top-level chunks; every route is checked against
// the node table before the network is returned.
RouteNetwork loadRoutes(const ChunkFile& file);

// The first marker named `name`.
const TrackMarker* findMarker(const RouteNetwork& network, std::string_view name);
// The marker named `name` with that index, else the first named `name`.
const TrackMarker* findMarker(const RouteNetwork& network, std::string_view name, std::int32_t index);
// The k-th marker named `name` (from 0); none for a negative k or one past the last.
const TrackMarker* nthMarker(const RouteNetwork& network, std::string_view name, int k);
std::size_t countMarkers(const RouteNetwork& network, std::string_view name);

}  // namespace velk
