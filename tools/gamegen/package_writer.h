#pragma once
// Writes FEng menu packages: the stream (magic, length, chunks) with its
// header, resources and objects, and the bundle chunks that hold it plainly
// (0x30203) or JDLZ-compressed (0x30210).
#include "tools/gamegen/chunk_writer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velk::gamegen {

// A float value as the 32 bits a track or data block stores.
std::uint32_t floatBits(float value);

struct KeySpec {
    std::int32_t time = 0;
    std::vector<std::uint32_t> values;  // size / 4 of them
};

struct TrackSpec {
    std::uint8_t kind = 0;  // 5 rotation, 6 integers, other floats
    std::uint8_t size = 4;  // bytes
    std::uint8_t interpolate = 1;
    std::uint8_t byte3 = 0;
    std::optional<std::int32_t> offset;  // "To"; else after the previous track
    // The first key is the base (absolute), the others deltas from it; all go
    // into one "Kd" field, or with `baseAsTb` the first alone into "Tb" and,
    // when there are more, all of them again into "Kd".
    std::vector<KeySpec> keys;
    bool baseAsTb = false;
};

struct EventSpec {
    std::uint32_t message = 0;
    std::uint32_t target = 0;  // object id; 0 = the script's object
    std::uint32_t time = 0;
};

struct ScriptSpec {
    std::string name;
    std::uint32_t id = 0;  // 0: nameHashUpper of the name
    std::uint32_t length = 0;
    std::uint32_t flags = 0;  // bit 0 loops
    std::uint32_t next = 0;
    std::vector<TrackSpec> tracks;
    std::vector<EventSpec> events;
};

struct CommandSpec {
    std::uint32_t kind = 0;  // 0 start a script, 2 report to the game
    std::uint32_t argument = 0;
    std::uint32_t target = 0;
};

struct ResponseSpec {
    std::uint32_t message = 0;
    std::vector<CommandSpec> commands;
};

struct ObjectSpec {
    std::uint32_t type = 1;
    std::string name;
    std::uint32_t id = 0;
    std::optional<std::uint32_t> nameHash;  // else nameHashUpper of the name
    std::uint32_t flags = 0;
    std::int32_t resource = -1;
    std::uint32_t parent = 0;
    std::vector<std::uint32_t> data;  // the "SA" words; none: no "SA" field
    std::uint32_t stringHash = 0;
    std::u16string text;
    std::uint32_t justification = 0;
    std::uint32_t leading = 0;
    std::uint32_t maxWidth = 0;
    std::vector<ScriptSpec> scripts;
    std::vector<ResponseSpec> responses;
    // Raw fields appended to "ObjD" after the others (damaged data for tests).
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> extraFields;
};

struct ResourceSpec {
    std::string name;
    std::uint32_t type = 1;  // 1 texture (also the font of a text)
};

struct PackageSpec {
    std::string name;
    std::uint32_t version = 0x20000;
    std::vector<ResourceSpec> resources;
    std::vector<ObjectSpec> objects;
};

// A data block of 21 words: colour (ARGB packed, stored as blue, green, red,
// alpha), position, the identity rotation, size and the whole texture.
std::vector<std::uint32_t> dataBlock(std::uint32_t argb, float x, float y, float width, float height, float z = 0);

// The four corner colours of a type 9 object (ARGB packed, top left, top
// right, bottom right, bottom left) into words 21..36 of its data block.
void setCornerColours(std::vector<std::uint32_t>& data, const std::array<std::uint32_t, 4>& argb);

// A chunk (4-byte tag, 4-byte size) or a field (2-byte tag, 2-byte size)
// appended to `out`, for streams built by hand.
void appendFengChunk(std::vector<std::uint8_t>& out, std::uint32_t tag, std::span<const std::uint8_t> payload);
void appendFengField(std::vector<std::uint8_t>& out, std::uint16_t tag, std::span<const std::uint8_t> payload);
// The magic and the length in front of `chunks`.
std::vector<std::uint8_t> fengStream(std::span<const std::uint8_t> chunks);

// The whole package stream.
std::vector<std::uint8_t> packageBytes(const PackageSpec& package);
// The stream in a plain bundle chunk 0x30203.
void writePackageChunk(ChunkWriter& w, const PackageSpec& package);
// The stream compressed in a chunk 0x30210 after its leading value.
void writeCompressedPackageChunk(ChunkWriter& w, const PackageSpec& package, std::uint32_t value = 0);

}  // namespace velk::gamegen
