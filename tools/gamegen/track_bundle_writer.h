#pragma once
// Writes the city tables of a track bundle: the block table of the stream
// files, section areas (boundary polygons and visibility lists), optional
// sections and lamp containers.
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velk::gamegen {

struct BlockEntry {
    std::string name;
    std::int16_t section = 0;
    bool flag = false;
    std::uint32_t streamKind = 1;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct BoundaryEntry {
    std::int16_t id = 0;
    std::vector<std::pair<float, float>> corners;  // written with their count, whatever it is
    std::int16_t cornerCount = -1;                 // >= 0 overrides the count field
};

struct VisibilityEntry {
    std::int16_t id = 0;
    std::vector<std::uint16_t> sections;
    std::int32_t count = -1;  // >= 0 overrides the count field
};

struct OptionalEntry {
    std::uint32_t track = 0;
    std::vector<std::uint16_t> sections;  // up to eight are stored
    std::int32_t count = -1;              // >= 0 overrides the count field
};

struct FlareEntry {
    std::uint32_t kind = 0;
    bool mirror = false;
    std::uint8_t flags = 0;
    std::array<float, 3> position{};
    std::array<float, 3> direction{0, 0, -1};
    std::int16_t section = 0;
};

void writeBlockTable(ChunkWriter& out, const std::vector<BlockEntry>& blocks);
void writeBoundaries(ChunkWriter& out, const std::vector<BoundaryEntry>& polygons);
void writeVisibilityLists(ChunkWriter& out, const std::vector<VisibilityEntry>& lists);
void writeOptionalSections(ChunkWriter& out, const std::vector<OptionalEntry>& records);
// One lamp container: a header of `version` and the flares (the header's
// count is `count` when given, else the number of flares).
void writeLamps(ChunkWriter& out, const std::vector<FlareEntry>& flares, std::uint32_t version = 3,
                std::int64_t count = -1);

}  // namespace velk::gamegen
