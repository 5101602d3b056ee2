#pragma once
// FEng packages: the data-driven screens of the menus and the race display.
// A package holds objects (images, texts, groups) with an animatable block of
// properties, named scripts whose tracks animate that block and whose events
// send messages, and the responses of each object to messages. Packages are
// read whole into plain records and are read-only afterwards, so several
// players may show one package at once.
#include "engine/data/chunk.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velk::frontend {

namespace feng {
inline constexpr std::uint32_t kPackageChunkId = 0x30203;     // one package, or a list of chunks
inline constexpr std::uint32_t kCompressedChunkId = 0x30210;  // a 32-bit value, then JDLZ
inline constexpr std::uint32_t kMinVersion = 0x20000;
inline constexpr std::uint32_t kResourceRecordSize = 24;
inline constexpr std::uint32_t kDataWords = 37;
inline constexpr std::uint32_t kMaxDataBytes = 151;
inline constexpr std::uint32_t kTrackHeaderSize = 8;
inline constexpr std::uint32_t kMaxTrackBytes = 16;
inline constexpr std::uint32_t kEventSize = 12;

// The four magic bytes of a package stream.
inline constexpr std::array<std::uint8_t, 4> kMagic = {0x46, 0x45, 0x6E, 0xE7};

// A chunk tag of four bytes as it is read little-endian from the file.
constexpr std::uint32_t tag(char a, char b, char c, std::uint8_t d) {
    return static_cast<std::uint8_t>(a) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 | static_cast<std::uint32_t>(d) << 24;
}
// A field tag of two characters in file order.
constexpr std::uint16_t field(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b) << 8);
}

inline constexpr std::uint32_t kHeaderTag = tag('P', 'k', 'H', 'd');
inline constexpr std::uint32_t kResourcesTag = tag('R', 'e', 's', 0xCC);
inline constexpr std::uint32_t kResourceNamesTag = tag('R', 's', 'N', 'm');
inline constexpr std::uint32_t kResourceRecordsTag = tag('R', 's', 'R', 'q');
inline constexpr std::uint32_t kObjectsTag = tag('O', 'b', 'j', 0xCC);
inline constexpr std::uint32_t kButtonCountTag = tag('B', 'u', 't', 'n');
inline constexpr std::uint32_t kObjectTag = tag('F', 'O', 'b', 0xEA);
inline constexpr std::uint32_t kObjectDataTag = tag('O', 'b', 'j', 'D');
inline constexpr std::uint32_t kScriptTag = tag('S', 'c', 'r', 'p');
inline constexpr std::uint32_t kResponsesTag = tag('M', 's', 'g', 'R');

// Object types that are drawn; every other type is a group.
inline constexpr std::uint32_t kTypeImage = 1;
inline constexpr std::uint32_t kTypeText = 2;
inline constexpr std::uint32_t kTypeColouredImage = 9;  // four corner colours

// Object flags.
inline constexpr std::uint32_t kFlagHidden = 0x1;
inline constexpr std::uint32_t kFlagHiddenHigh = 0x80000000u;
inline constexpr std::uint32_t kFlagButton = 0x10000000u;

inline constexpr std::uint32_t kResourceTexture = 1;

// Track kinds; every other kind animates floats.
inline constexpr std::uint8_t kTrackRotation = 5;
inline constexpr std::uint8_t kTrackIntegers = 6;

// Command kinds of message responses; other kinds are kept and do nothing.
inline constexpr std::uint32_t kCommandStartScript = 0;
inline constexpr std::uint32_t kCommandNotify = 2;

inline constexpr std::uint32_t kScriptLoops = 0x1;

// Names hashed with nameHashUpper.
inline constexpr std::uint32_t kScriptInit = 0x001744B3;         // INIT
inline constexpr std::uint32_t kScriptHighlight = 0x249DB7B7;    // HIGHLIGHT
inline constexpr std::uint32_t kScriptUnhighlight = 0x7AB5521A;  // UNHIGHLIGHT
inline constexpr std::uint32_t kMessageFocusGained = 0xABC08912;
inline constexpr std::uint32_t kMessageFocusLost = 0x55D1E635;
inline constexpr std::uint32_t kMessageActivate = 0x0C407210;

// Words of the data block.
inline constexpr std::uint32_t kColour = 0;    // blue, green, red, alpha (integers 0..255)
inline constexpr std::uint32_t kPosition = 7;  // x, y, z
inline constexpr std::uint32_t kRotation = 10; // quaternion x, y, z, w
inline constexpr std::uint32_t kSize = 14;     // x, y, z
inline constexpr std::uint32_t kTexCoords = 17;  // left u, top v, right u, bottom v
inline constexpr std::uint32_t kCornerColours = 21;  // four colours, type 9 only
}  // namespace feng

struct FEngResource {
    std::string name;
    std::uint32_t type = 0;
    std::uint32_t hash = 0;  // nameHashUpper of the name without folder and extension
};

struct FEngKey {
    std::int32_t time = 0;                  // milliseconds
    std::array<std::uint32_t, 4> values{};  // floats or integers by the track's kind
};

struct FEngTrack {
    std::uint8_t kind = 0;
    std::uint8_t size = 0;  // bytes: 4, 8, 12 or 16
    std::uint8_t interpolate = 0;  // 0 = step
    std::uint8_t byte3 = 0;
    std::int32_t dataOffset = 0;  // words
    FEngKey base;                 // absolute values
    std::vector<FEngKey> keys;    // deltas from the base
};

struct FEngEvent {
    std::uint32_t message = 0;
    std::uint32_t target = 0;  // object id; 0 = the script's own object
    std::uint32_t time = 0;
};

struct FEngScript {
    std::string name;
    std::uint32_t id = 0;
    std::uint32_t length = 0;  // milliseconds
    std::uint32_t flags = 0;
    std::uint32_t next = 0;  // started when this one ends; 0 = none
    std::vector<FEngTrack> tracks;
    std::vector<FEngEvent> events;
};

struct FEngCommand {
    std::uint32_t kind = 0;
    std::uint32_t argument = 0;
    std::uint32_t target = 0;  // object id; 0 = the responding object
};

struct MessageResponse {
    std::uint32_t message = 0;
    std::vector<FEngCommand> commands;
};

struct FEngObject {
    std::uint32_t type = feng::kTypeImage;
    std::string name;
    std::uint32_t id = 0;
    std::uint32_t nameHash = 0;
    std::uint32_t flags = 0;
    std::int32_t resourceIndex = -1;
    std::uint32_t parentId = 0;
    std::int32_t parentIndex = -1;
    std::array<std::uint32_t, feng::kDataWords> data{};
    std::uint32_t dataWords = 0;
    std::uint32_t stringHash = 0;
    std::u16string text;
    std::uint32_t justification = 0;
    std::uint32_t leading = 0;
    std::uint32_t maxWidth = 0;
    std::uint32_t imageFlags = 0;
    std::vector<FEngScript> scripts;
    std::vector<MessageResponse> responses;
};

struct FEngPackage {
    std::string name;
    std::uint32_t version = 0;
    std::uint32_t compressedValue = 0;  // the leading value of a compressed package
    std::vector<FEngResource> resources;
    std::vector<FEngObject> objects;
    // Every object index once, each parent before its children: composing
    // transforms and visibility in this order needs no recursion.
    std::vector<std::int32_t> parentsFirst;
};

// One package stream (magic, length, chunks).
FEngPackage readPackage(ByteView stream, std::uint32_t compressedValue = 0);

// Every package of a bundle file in file order: plain, nested in lists of
// chunks at any depth, and JDLZ-compressed.
std::vector<FEngPackage> loadPackages(const ChunkFile& file);

// The first package of that name, letter case ignored; none as null.
const FEngPackage* findPackage(const std::vector<FEngPackage>& packages, std::string_view name);
// The first package whose nameHashUpper is `hash`.
const FEngPackage* findPackageByHash(const std::vector<FEngPackage>& packages, std::uint32_t hash);

// Object index or -1 (first match).
std::int32_t findObjectById(const FEngPackage& package, std::uint32_t id);
std::int32_t findObjectByNameHash(const FEngPackage& package, std::uint32_t hash);
// The first script of that id, or null.
const FEngScript* findScript(const FEngObject& object, std::uint32_t id);

// nameHashUpper of a resource name's base: after the last "\" or "/", up to
// the last ".".
std::uint32_t resourceHash(std::string_view name);

}  // namespace velk::frontend
