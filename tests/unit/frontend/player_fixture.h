/*
 * Builds small packages and the players' input for the frontend tests. The helpers for objects,
 * scripts, tracks and responses return plain descriptions, which a test can still change before
 * packageOf writes them to bytes and reads them back. The tests therefore run on what the package
 * reader produces, not on structures filled by hand.
 */
#pragma once
// Small packages from the writer, made into players.
#include "engine/frontend/package_player.h"
#include "tools/gamegen/package_writer.h"

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace velk::frontend::test {

using gamegen::floatBits;
using gamegen::ObjectSpec;
using gamegen::PackageSpec;
using gamegen::ScriptSpec;
using gamegen::TrackSpec;

inline std::shared_ptr<const FEngPackage> packageFrom(const PackageSpec& description) {
    // The buffer ends with this function, while the package lives on in the shared pointer.
    const std::vector<std::uint8_t> bytes = gamegen::packageBytes(description);
    return std::make_shared<const FEngPackage>(
        readPackage(ByteView(bytes.data(), static_cast<std::uint32_t>(bytes.size()))));
}

inline std::shared_ptr<const FEngPackage> packageOf(std::vector<ObjectSpec> objects,
                                                     std::vector<gamegen::ResourceSpec> resources = {}) {
    PackageSpec description;
    description.name = "MU_Test.fng";
    description.objects = std::move(objects);
    description.resources = std::move(resources);
    return packageFrom(description);
}

// An opaque white image of 20 x 10 at (x, y).
inline ObjectSpec image(const std::string& name, std::uint32_t id, float x = 0, float y = 0,
                        std::uint32_t parent = 0) {
    ObjectSpec o;
    o.name = name;
    o.id = id;
    o.parent = parent;
    o.data = gamegen::dataBlock(0xFFFFFFFF, x, y, 20, 10);
    return o;
}

inline ObjectSpec button(const std::string& name, std::uint32_t id, float x, float y) {
    ObjectSpec o = image(name, id, x, y);
    // This assigns the flags and does not add to them, so further flags belong after the call,
    // joined with |=.
    o.flags = feng::kFlagButton;
    return o;
}

inline ScriptSpec script(const std::string& name, std::uint32_t length, std::vector<TrackSpec> tracks = {},
                         std::vector<gamegen::EventSpec> events = {}) {
    // Looping and the next script are not parameters; a test sets flags and next on the result.
    ScriptSpec s;
    s.name = name;
    s.length = length;
    s.tracks = std::move(tracks);
    s.events = std::move(events);
    return s;
}

// A float track of one value over `offset` with keys (time, value); the
// first key is the base.
inline TrackSpec floatTrack(std::int32_t offset, std::vector<std::pair<std::int32_t, float>> keys,
                            std::uint8_t interpolate = 1) {
    TrackSpec t;
    // Four bytes are one word, matching the single value given per key.
    t.size = 4;
    t.offset = offset;
    t.interpolate = interpolate;
    for (const auto& [time, value] : keys) t.keys.push_back({time, {floatBits(value)}});
    return t;
}

// Reads a word of the block as a float; the index must belong to an object, as a null state is not
// checked.
inline float dataFloat(const PackagePlayer& player, std::int32_t i, std::size_t word) {
    return std::bit_cast<float>(player.state(i)->data[word]);
}

// A response that reports `argument` to the game on `message`.
inline gamegen::ResponseSpec notifies(std::uint32_t message, std::uint32_t argument) {
    return {message, {{feng::kCommandNotify, argument, 0}}};
}

}  // namespace velk::frontend::test
