#pragma once
// Generates a track's city from a street plan: the track bundle's tables,
// textures, lamps and collision, and the two stream files with the shared
// models and one block per section.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/city_layout.h"
#include "tools/gamegen/collision_writer.h"
#include "tools/gamegen/texture_pack_writer.h"
#include "tools/gamegen/track_bundle_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velk::gamegen {

struct CityOptions {
    CityLayout layout;
    int trackNumber = 1001;
    std::string region = "NORD";
    // Optional sections (2601..2699) and the tracks that load them.
    std::vector<OptionalEntry> optionalSections{{1001, {2650}}, {1002, {2651}}};
    bool collision = true;
    std::uint32_t seed = 1;
};

struct CityStats {
    std::uint32_t blocks = 0;
    std::uint32_t sections = 0;
    std::uint32_t models = 0;
    std::uint32_t placements = 0;
    std::uint32_t areas = 0;
    std::uint32_t lamps = 0;
    std::uint32_t animations = 0;
    std::uint32_t collisionPolygons = 0;
};

struct CityFiles {
    std::vector<BlockEntry> blocks;
    std::vector<BoundaryEntry> boundaries;
    std::vector<VisibilityEntry> visibility;
    std::vector<OptionalEntry> optionalSections;
    std::vector<FlareEntry> flares;
    CollisionData collision;
    bool hasCollision = false;
    TexturePackSpec bundleTextures;
    std::vector<std::uint8_t> sharedStream;  // "STREAM" + region + ".BUN"
    std::vector<std::uint8_t> trackStream;   // "STREAM" + region + "_" + number + ".BUN"
    CityStats stats;
};

CityFiles buildCity(const CityOptions& options);

// The city's chunks of the track bundle (textures, collision, tables, lamps),
// at the current level of `bundle`.
void writeCityBundle(ChunkWriter& bundle, const CityFiles& city);

// Writes the track bundle (with `routes` written first, if given) and the two
// stream files below `root`.
void writeCityFiles(const std::filesystem::path& root, const CityOptions& options, const CityFiles& city,
                    void (*routes)(ChunkWriter&) = nullptr);

}  // namespace velk::gamegen
