#pragma once
// Writes a track's route network: the container 0x80034147 with routes
// (0x34148), nodes (0x34149) and zones (0x3414A), and the marker table 0x34146.
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velk::gamegen {

struct RouteEntry {
    std::uint8_t closed = 0;
    std::int16_t firstNode = 0;
    std::int16_t endNode = 0;
    std::int16_t value6 = 0;
    std::uint32_t value8 = 0;
    float length = 0;
    std::uint32_t value16 = 0;
};

struct RouteNodeEntry {
    float x = 0;
    float y = 0;
    std::uint8_t value8 = 0;
    std::uint8_t value9 = 0;
    std::array<std::int16_t, 3> values10{};
    float distance = 0;
};

struct ZoneEntry {
    std::array<std::uint32_t, 6> values0{};
    std::uint8_t value24 = 0;
    std::array<float, 3> point28{};
    std::array<std::uint32_t, 4> values40{};
    std::vector<std::array<float, 2>> corners;  // at most eight
    std::int64_t cornerCount = -1;              // from `corners` unless set
    std::array<std::uint32_t, 14> values124{};
};

struct MarkerEntry {
    std::string name;  // stored as its name hash
    std::int32_t index = 0;
    float x = 0;
    float y = 0;
    float z = 0;
    std::int16_t heading = 0;
};

std::vector<std::uint8_t> routeRecordBytes(const RouteEntry& route);
std::vector<std::uint8_t> routeNodeRecordBytes(const RouteNodeEntry& node);
std::vector<std::uint8_t> zoneRecordBytes(const ZoneEntry& zone);
std::vector<std::uint8_t> markerRecordBytes(const MarkerEntry& marker);

void writeRouteContainer(ChunkWriter& w, std::span<const RouteEntry> routes, std::span<const RouteNodeEntry> nodes,
                         std::span<const ZoneEntry> zones);
// The marker table, its payload aligned to 16 as the game stores it.
void writeMarkers(ChunkWriter& w, std::span<const MarkerEntry> markers);

}  // namespace velk::gamegen
