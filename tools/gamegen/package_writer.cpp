/*
 * Serialises a PackageSpec from the inside out. Small builders turn scripts, responses and objects
 * into byte lists, and each finished list becomes the payload of the field or chunk around it,
 * because a size is written ahead of its payload. packageBytes joins the header, resource and
 * object chunks in that order, fengStream puts the magic and length in front, and the two write
 * functions store the result in a bundle chunk. The builders share no state and only append to the
 * buffers they are given.
 */
#include "tools/gamegen/package_writer.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/jdlz_encoder.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace velk::gamegen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first character lands in the lowest byte, so putU32 writes the tag in reading order. The
// last part is a raw byte because some tags end in a non-letter such as 0xCC. Going through
// uint8_t keeps a negative char from spreading sign bits over the other bytes.
constexpr std::uint32_t tag4(char a, char b, char c, std::uint8_t d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 | static_cast<std::uint32_t>(d) << 24;
}
constexpr std::uint16_t tag2(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b) << 8);
}

// Shifting gives little-endian output whatever the byte order of the host.
void putU32(Bytes& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values) putU32(out, v);
    return out;
}

// The NUL is added even to an empty text, which therefore takes one byte.
Bytes textBytes(const std::string& text) {
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

void field32(Bytes& list, std::uint16_t tag, std::uint32_t value) { appendFengField(list, tag, u32s({value})); }

// Writes the time and then exactly size / 4 words, so that every key of a track has the same
// stride. Missing values become 0 and surplus ones are dropped: with size 12 a key takes 4 + 12 =
// 16 bytes, whether it holds one value or five.
void putKey(Bytes& out, const KeySpec& key, std::uint8_t size) {
    putU32(out, static_cast<std::uint32_t>(key.time));
    for (std::size_t k = 0; k < size / 4u; ++k) putU32(out, k < key.values.size() ? key.values[k] : 0);
}

Bytes scriptFields(const ScriptSpec& script) {
    Bytes list;
    const std::uint32_t id = script.id != 0 ? script.id : nameHashUpper(script.name);
    appendFengField(list, tag2('S', 'h'), u32s({id, script.length, script.flags}));
    if (!script.name.empty()) appendFengField(list, tag2('S', 'n'), textBytes(script.name));
    if (script.next != 0) field32(list, tag2('S', 'c'), script.next);
    if (!script.events.empty()) {
        Bytes events;
        for (const EventSpec& e : script.events) {
            putU32(events, e.message);
            putU32(events, e.target);
            putU32(events, e.time);
        }
        // All events share one field at 12 bytes each, so appendFengField throws from the 5462nd
        // event on (65544 bytes).
        appendFengField(list, tag2('E', 'V'), events);
    }
    for (const TrackSpec& track : script.tracks) {
        const Bytes header = {track.kind, track.size, track.interpolate, track.byte3, 0, 0, 0, 0};
        appendFengField(list, tag2('F', 'I'), header);
        // An offset of 0 is still written here, because the optional and not the value says
        // whether the field exists. For `next` above, 0 means no field.
        if (track.offset) field32(list, tag2('T', 'o'), static_cast<std::uint32_t>(*track.offset));
        // A track without keys ends after its header and offset. The front() call below relies on
        // this check.
        if (track.keys.empty()) continue;
        if (track.baseAsTb) {
            Bytes base;
            putKey(base, track.keys.front(), track.size);
            appendFengField(list, tag2('T', 'b'), base);
            // With a single key "Tb" already says everything. With three keys "Tb" holds the first
            // and "Kd" then holds all three.
            if (track.keys.size() == 1) continue;
        }
        Bytes keys;
        for (const KeySpec& key : track.keys) putKey(keys, key, track.size);
        appendFengField(list, tag2('K', 'd'), keys);
    }
    return list;
}

// The list is flat: a response is its "Mi" field followed by an "Ri", "Ru", "Rt" triple for each
// command, up to the next "Mi". Only the order ties commands to their message, so these fields
// must not be regrouped.
Bytes responseFields(const std::vector<ResponseSpec>& responses) {
    Bytes list;
    for (const ResponseSpec& response : responses) {
        field32(list, tag2('M', 'i'), response.message);
        for (const CommandSpec& command : response.commands) {
            field32(list, tag2('R', 'i'), command.kind);
            field32(list, tag2('R', 'u'), command.argument);
            field32(list, tag2('R', 't'), command.target);
        }
    }
    return list;
}

Bytes objectChunks(const ObjectSpec& object) {
    Bytes fields;
    field32(fields, tag2('O', 't'), object.type);
    appendFengField(fields, tag2('O', 'n'), textBytes(object.name));
    // An explicit hash of 0 is kept, since only an unset optional falls back to the name. A
    // resource of -1 is stored as 0xFFFFFFFF.
    appendFengField(fields, tag2('O', 'P'),
                    u32s({object.id, object.nameHash.value_or(nameHashUpper(object.name)), object.flags,
                          static_cast<std::uint32_t>(object.resource)}));
    if (object.parent != 0) field32(fields, tag2('P', 'A'), object.parent);
    if (!object.data.empty()) {
        Bytes words;
        for (std::uint32_t w : object.data) putU32(words, w);
        appendFengField(fields, tag2('S', 'A'), words);
    }
    if (object.stringHash != 0) field32(fields, tag2('S', 'H'), object.stringHash);
    if (!object.text.empty()) {
        Bytes text;
        for (char16_t c : object.text) {
            text.push_back(static_cast<std::uint8_t>(c));
            text.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        // The terminator is a whole 16-bit unit, two zero bytes, to match the low-byte-first
        // characters: "A" becomes 41 00 00 00.
        text.insert(text.end(), {0, 0});
        appendFengField(fields, tag2('S', 't'), text);
    }
    // Objects of type 2 get these three fields even when the values are 0; other types never get
    // them here.
    if (object.type == 2) {
        field32(fields, tag2('S', 'j'), object.justification);
        field32(fields, tag2('S', 'l'), object.leading);
        field32(fields, tag2('S', 'w'), object.maxWidth);
    }
    // These still pass through appendFengField, so their lengths are correct and the 65535-byte
    // limit applies; only tag and content are free.
    for (const auto& [tag, bytes] : object.extraFields) appendFengField(fields, tag, bytes);

    Bytes chunks;
    appendFengChunk(chunks, tag4('O', 'b', 'j', 'D'), fields);
    for (const ScriptSpec& script : object.scripts) appendFengChunk(chunks, tag4('S', 'c', 'r', 'p'), scriptFields(script));
    if (!object.responses.empty()) appendFengChunk(chunks, tag4('M', 's', 'g', 'R'), responseFields(object.responses));
    return chunks;
}

}  // namespace

std::uint32_t floatBits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Each colour channel fills a whole word as an integer, while the other values set here are float
// bits. For 0xFF102030 words 0 to 3 are 0x30, 0x20, 0x10 and 0xFF. Words 17 and 18 stay 0 and 19
// and 20 are 1, which spans the whole texture.
std::vector<std::uint32_t> dataBlock(std::uint32_t argb, float x, float y, float width, float height, float z) {
    std::vector<std::uint32_t> d(21, 0);
    d[0] = argb & 0xFF;
    d[1] = argb >> 8 & 0xFF;
    d[2] = argb >> 16 & 0xFF;
    d[3] = argb >> 24;
    d[7] = floatBits(x);
    d[8] = floatBits(y);
    d[9] = floatBits(z);
    d[13] = floatBits(1);
    d[14] = floatBits(width);
    d[15] = floatBits(height);
    d[16] = floatBits(1);
    d[19] = floatBits(1);
    d[20] = floatBits(1);
    return d;
}

void setCornerColours(std::vector<std::uint32_t>& data, const std::array<std::uint32_t, 4>& argb) {
    // Grows a 21-word block to 37 words but never shrinks a longer one. The last index written is
    // 24 + 4 * 3 = 36.
    data.resize(std::max<std::size_t>(data.size(), 37), 0);
    for (std::size_t k = 0; k < 4; ++k) {
        data[21 + 4 * k] = argb[k] & 0xFF;
        data[22 + 4 * k] = argb[k] >> 8 & 0xFF;
        data[23 + 4 * k] = argb[k] >> 16 & 0xFF;
        data[24 + 4 * k] = argb[k] >> 24;
    }
}

// The stored size counts the payload alone, without the 8 bytes of tag and size. Nesting works by
// passing finished chunks as the payload.
void appendFengChunk(std::vector<std::uint8_t>& out, std::uint32_t tag, std::span<const std::uint8_t> payload) {
    putU32(out, tag);
    putU32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

void appendFengField(std::vector<std::uint8_t>& out, std::uint16_t tag, std::span<const std::uint8_t> payload) {
    // The length has only two bytes, so 65536 would be stored as 0. The check comes before the
    // first push_back, which leaves `out` unchanged when it throws.
    if (payload.size() > 0xFFFF) throw std::invalid_argument("FEng field above 65535 bytes");
    out.push_back(static_cast<std::uint8_t>(tag));
    out.push_back(static_cast<std::uint8_t>(tag >> 8));
    out.push_back(static_cast<std::uint8_t>(payload.size()));
    out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<std::uint8_t> fengStream(std::span<const std::uint8_t> chunks) {
    Bytes out = {0x46, 0x45, 0x6E, 0xE7};
    putU32(out, static_cast<std::uint32_t>(chunks.size()));
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

std::vector<std::uint8_t> packageBytes(const PackageSpec& package) {
    Bytes chunks;
    Bytes header = u32s({package.version});
    // Pads the version with zeros to 24 bytes, so the name always starts at offset 24 of the
    // header.
    header.resize(24, 0);
    const Bytes name = textBytes(package.name);
    header.insert(header.end(), name.begin(), name.end());
    appendFengChunk(chunks, tag4('P', 'k', 'H', 'd'), header);

    if (!package.resources.empty()) {
        Bytes names, records = u32s({static_cast<std::uint32_t>(package.resources.size())});
        for (const ResourceSpec& resource : package.resources) {
            // The second word is where this resource's name starts inside "RsNm", so it must be
            // taken before the name is appended. If the first name is "a.tga", it takes 6 bytes
            // with its NUL and the second record stores 6.
            const Bytes record = u32s({0, static_cast<std::uint32_t>(names.size()), resource.type, 0, 0, 0});
            records.insert(records.end(), record.begin(), record.end());
            const Bytes text = textBytes(resource.name);
            names.insert(names.end(), text.begin(), text.end());
        }
        Bytes resources;
        appendFengChunk(resources, tag4('R', 's', 'N', 'm'), names);
        appendFengChunk(resources, tag4('R', 's', 'R', 'q'), records);
        appendFengChunk(chunks, tag4('R', 'e', 's', 0xCC), resources);
    }

    Bytes objects;
    std::uint32_t buttons = 0;
    // The count has to match the objects carrying flag 0x10000000, so it is derived from them and
    // not given by the caller. It is written even when it is 0.
    for (const ObjectSpec& object : package.objects) buttons += (object.flags & 0x10000000u) != 0 ? 1 : 0;
    appendFengChunk(objects, tag4('B', 'u', 't', 'n'), u32s({buttons}));
    for (const ObjectSpec& object : package.objects) appendFengChunk(objects, tag4('F', 'O', 'b', 0xEA), objectChunks(object));
    appendFengChunk(chunks, tag4('O', 'b', 'j', 0xCC), objects);
    return fengStream(chunks);
}

void writePackageChunk(ChunkWriter& w, const PackageSpec& package) { w.chunk(0x30203, packageBytes(package)); }

void writeCompressedPackageChunk(ChunkWriter& w, const PackageSpec& package, std::uint32_t value) {
    w.begin(0x30210);
    // The value stays outside the compressed data, so it can be read without unpacking the stream.
    w.writeU32(value);
    w.write(compressJdlz(packageBytes(package)));
    w.end();
}

}  // namespace velk::gamegen
