/*
 * Turns the bytes of a bundle file into FEngPackage records and looks things up in them.
 * loadPackages walks the nested chunks, unpacks compressed ones and hands each stream to
 * readPackage, which splits it into chunks and those into tagged fields. Header, resources and
 * objects are read in that order, whatever their order in the stream, and linkParents runs last
 * because it needs every object. Malformed input ends in a std::runtime_error, while unknown tags
 * are skipped. The find functions return pointers or indices into the caller's data and search
 * from the front.
 */
#include "engine/frontend/feng_package.h"

#include "engine/data/jdlz.h"
#include "engine/data/name_hash.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace velk::frontend {
namespace {

using namespace feng;

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

struct PackageChunk {
    std::uint32_t tag = 0;
    ByteView payload;
};

// A gap-free list of 8-byte headed chunks; fewer than 8 bytes left end it.
std::vector<PackageChunk> packageChunks(ByteView range, const std::string& prefix) {
    std::vector<PackageChunk> chunks;
    // The position is 64 bits wide and stays at or below the range's length, so the subtractions
    // here cannot wrap. In a range of 20 bytes, a first chunk of size 4 moves it to 12; the 8
    // bytes left are read as another header, whose size must then be 0.
    std::uint64_t p = 0;
    while (range.length() - p >= 8) {
        const std::uint32_t tag = range.u32(p);
        const std::uint32_t size = range.u32(p + 4);
        if (size > range.length() - p - 8) fail(prefix + ": FEng-Chunk ragt über das Ende");
        chunks.push_back({tag, range.sub(p + 8, size)});
        p += 8 + std::uint64_t{size};
    }
    return chunks;
}

// Calls `each(tag, data)` for every field of a field list; fewer than 4 bytes
// left end it.
template <class Each>
void forEachField(ByteView list, const std::string& prefix, Each&& each) {
    // Works like packageChunks with a header of 4 bytes instead of 8: a 16-bit tag and a 16-bit
    // size that does not count the header. The callback gets fields in stream order, which
    // readScript and readResponses depend on.
    std::uint64_t p = 0;
    while (list.length() - p >= 4) {
        const std::uint16_t tag = list.u16(p);
        const std::uint16_t size = list.u16(p + 2);
        if (size > list.length() - p - 4) fail(prefix + ": FEng-Feld ragt über das Ende");
        each(tag, list.sub(p + 4, size));
        p += 4 + std::uint64_t{size};
    }
}

// A field that should hold one value; shorter ones give 0.
std::uint32_t valueOf(ByteView data) { return data.length() >= 4 ? data.u32(0) : 0; }

// Characters up to the first NUL or the end.
std::string textOf(ByteView data) {
    const auto* begin = reinterpret_cast<const char*>(data.data());
    const auto* nul = static_cast<const char*>(std::memchr(begin, 0, data.length()));
    return std::string(begin, nul ? static_cast<std::size_t>(nul - begin) : data.length());
}

// Reads 16-bit characters up to the first zero or the end. An odd last byte is ignored, so 5 bytes
// give at most two characters.
std::u16string wideTextOf(ByteView data) {
    std::u16string text;
    for (std::uint64_t p = 0; p + 2 <= data.length(); p += 2) {
        const char16_t c = data.u16(p);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// Reads a time followed by `words` values, 4 + 4 * words bytes in all; values past that count stay
// 0. `words` must not exceed 4, the capacity of FEngKey::values, which the size check in
// readScript ensures.
FEngKey keyAt(ByteView data, std::uint64_t offset, std::uint32_t words) {
    FEngKey key;
    key.time = data.i32(offset);
    for (std::uint32_t k = 0; k < words; ++k) key.values[k] = data.u32(offset + 4 + 4 * std::uint64_t{k});
    return key;
}

void readObjectData(FEngObject& object, ByteView list, const std::string& packageName) {
    forEachField(list, packageName, [&](std::uint16_t tag, ByteView data) {
        switch (tag) {
        case field('O', 't'): object.type = valueOf(data); break;
        case field('O', 'n'): object.name = textOf(data); break;
        case field('O', 'P'):
            if (data.length() < 16) fail(packageName + ": OP-Feld zu kurz");
            object.id = data.u32(0);
            object.nameHash = data.u32(4);
            object.flags = data.u32(8);
            object.resourceIndex = data.i32(12);
            break;
        case field('P', 'A'): object.parentId = valueOf(data); break;
        case field('S', 'A'):
            // The limit fits the array: 151 / 4 is 37 in whole words, exactly kDataWords, while
            // 152 bytes would give 38 and write past its end. Up to three odd bytes at the end are
            // dropped.
            if (data.length() > kMaxDataBytes) fail(packageName + ": Datenblock zu groß");
            object.dataWords = data.length() / 4;
            for (std::uint32_t k = 0; k < object.dataWords; ++k) object.data[k] = data.u32(4 * std::uint64_t{k});
            break;
        case field('S', 'H'): object.stringHash = valueOf(data); break;
        case field('S', 't'): object.text = wideTextOf(data); break;
        case field('S', 'j'): object.justification = valueOf(data); break;
        case field('S', 'l'): object.leading = valueOf(data); break;
        case field('S', 'w'): object.maxWidth = valueOf(data); break;
        case field('I', 'f'): object.imageFlags = valueOf(data); break;
        default: break;
        }
    });
}

// Reads a script as a small state machine. The first switch takes the fields of the script itself
// and returns; what is left belongs to the track opened by the latest "FI" field, so the order of
// fields matters. "Sl" is the script's length here, but an object's leading in readObjectData.
FEngScript readScript(ByteView list, const std::string& prefix) {
    FEngScript script;
    FEngTrack* track = nullptr;
    std::int32_t nextOffset = 0;  // where a track without "To" writes
    forEachField(list, prefix, [&](std::uint16_t tag, ByteView data) {
        switch (tag) {
        case field('S', 'h'):
            if (data.length() < 12) fail(prefix + ": Skriptkopf zu kurz");
            script.id = data.u32(0);
            script.length = data.u32(4);
            script.flags = data.u32(8);
            return;
        case field('S', 'n'): script.name = textOf(data); return;
        case field('S', 'l'): script.length = valueOf(data); return;
        case field('S', 'f'): script.flags = valueOf(data); return;
        case field('S', 'c'): script.next = valueOf(data); return;
        case field('E', 'V'):
            // Takes whole events only: 30 bytes give two events and the last 6 bytes are dropped.
            for (std::uint64_t p = 0; data.length() - p >= kEventSize; p += kEventSize)
                script.events.push_back({data.u32(p), data.u32(p + 4), data.u32(p + 8)});
            return;
        case field('F', 'I'): {
            if (data.length() < kTrackHeaderSize) fail(prefix + ": Spurkopf zu kurz");
            FEngTrack added;
            added.kind = data.u8(0);
            added.size = data.u8(1);
            added.interpolate = data.u8(2);
            added.byte3 = data.u8(3);
            // Keeps size / 4 between 1 and 4, so keyAt stays inside the key's four values and the
            // key size in "Kd" is never just the time.
            if (added.size == 0 || added.size > kMaxTrackBytes || added.size % 4 != 0)
                fail(prefix + ": Spur mit Größe " + std::to_string(added.size));
            // A new track follows directly after the previous one in the object's data block:
            // offset 7 with 12 bytes puts the next at 7 + 3 = 10. This is worked out when the next
            // track opens, because a "To" field may have moved the previous one in the meantime.
            if (track) nextOffset = static_cast<std::int32_t>(std::int64_t{track->dataOffset} + track->size / 4);
            added.dataOffset = nextOffset;
            script.tracks.push_back(std::move(added));
            // Taken anew after each push_back, since a growing vector moves its tracks and would
            // leave the old pointer dangling.
            track = &script.tracks.back();
            return;
        }
        default: break;
        }
        if (!track) return;  // track fields before the first track
        switch (tag) {
        case field('T', 'o'): track->dataOffset = static_cast<std::int32_t>(valueOf(data)); break;
        case field('T', 't'): track->interpolate = static_cast<std::uint8_t>(valueOf(data)); break;
        case field('T', 'a'): track->byte3 = static_cast<std::uint8_t>(valueOf(data)); break;
        case field('T', 'b'): track->base = keyAt(data, 0, track->size / 4u); break;
        case field('K', 'd'): {
            // One key is a time plus the track's values. With a size of 12 a key takes 16 bytes,
            // so 48 bytes hold the base and two more keys.
            const std::uint32_t keySize = 4u + track->size;
            for (std::uint64_t p = 0; data.length() - p >= keySize; p += keySize) {
                const FEngKey key = keyAt(data, p, track->size / 4u);
                // The first key holds the absolute values and goes to the base, replacing one from
                // an earlier "Tb"; the later keys are kept apart as deltas.
                if (p == 0)
                    track->base = key;
                else
                    track->keys.push_back(key);
            }
            break;
        }
        default: break;
        }
    });
    return script;
}

// Builds a two-level list from a flat run of fields: "Mi" opens a response, "Ri" opens a command
// in it, and "Ru" and "Rt" fill in the latest command. Fields that come before the opener they
// need are dropped.
void readResponses(std::vector<MessageResponse>& responses, ByteView list, const std::string& prefix) {
    forEachField(list, prefix, [&](std::uint16_t tag, ByteView data) {
        if (tag == field('M', 'i')) {
            responses.push_back({valueOf(data), {}});
            return;
        }
        if (responses.empty()) return;
        std::vector<FEngCommand>& commands = responses.back().commands;
        if (tag == field('R', 'i')) {
            commands.push_back({valueOf(data), 0, 0});
        } else if (!commands.empty()) {
            if (tag == field('R', 'u')) commands.back().argument = valueOf(data);
            if (tag == field('R', 't')) commands.back().target = valueOf(data);
        }
    });
}

// Goes over the parts twice. The object's data is read first so that its name is known for the
// error messages of scripts and responses, even if those come earlier in the stream.
FEngObject readObject(ByteView body, const std::string& packageName) {
    FEngObject object;
    const std::vector<PackageChunk> parts = packageChunks(body, packageName);
    for (const PackageChunk& part : parts)
        if (part.tag == kObjectDataTag) readObjectData(object, part.payload, packageName);
    const std::string prefix = packageName + "/" + object.name;
    for (const PackageChunk& part : parts) {
        if (part.tag == kScriptTag) object.scripts.push_back(readScript(part.payload, prefix));
        if (part.tag == kResponsesTag) readResponses(object.responses, part.payload, prefix);
    }
    return object;
}

// Collects both parts before using either, so names may stand before or after the records. If a
// part occurs twice, the last one counts.
void readResources(FEngPackage& package, ByteView body) {
    ByteView names, records;
    bool hasRecords = false;
    for (const PackageChunk& part : packageChunks(body, package.name)) {
        if (part.tag == kResourceNamesTag) names = part.payload;
        if (part.tag == kResourceRecordsTag) {
            records = part.payload;
            hasRecords = true;
        }
    }
    if (!hasRecords || records.empty()) return;
    const std::uint32_t count = records.u32(0);
    // The product is taken in 64 bits: a count of 0x20000000 times 24 would wrap to 0 in 32 bits
    // and pass. The check also bounds the reserve below by the bytes really present.
    if (std::uint64_t{count} * kResourceRecordSize > records.length() - 4u)
        fail(package.name + ": mehr Ressourcen angegeben als RsRq enthält");
    package.resources.reserve(package.resources.size() + count);
    for (std::uint32_t k = 0; k < count; ++k) {
        // Records follow the 4-byte count, so record 2 starts at 4 + 2 * 24 = 52. Name offset and
        // type are its second and third words.
        const std::uint64_t record = 4 + std::uint64_t{k} * kResourceRecordSize;
        const std::uint32_t nameOffset = records.u32(record + 4);
        // With no names part the length is 0, so the first record already fails here.
        if (nameOffset >= names.length()) fail(package.name + ": Ressourcenname außerhalb von RsNm");
        FEngResource resource;
        resource.name = textOf(names.sub(nameOffset, names.length() - nameOffset));
        resource.type = records.u32(record + 8);
        resource.hash = resourceHash(resource.name);
        package.resources.push_back(std::move(resource));
    }
}

// Links every object to its parent and orders parents before children;
// refuses a parent that is missing and a chain that runs in a circle, which
// would otherwise send every walk up the chain round for ever.
void linkParents(FEngPackage& package) {
    std::vector<FEngObject>& objects = package.objects;
    std::unordered_map<std::uint32_t, std::int32_t> byId;
    // emplace keeps the first object of a repeated id, which is also the one findObjectById
    // returns.
    for (std::size_t i = 0; i < objects.size(); ++i) byId.emplace(objects[i].id, static_cast<std::int32_t>(i));
    for (FEngObject& object : objects) {
        // Parent id 0 marks a root, whose parentIndex stays -1.
        if (object.parentId == 0) continue;
        const auto found = byId.find(object.parentId);
        if (found == byId.end()) fail(package.name + "/" + object.name + ": Elternobjekt fehlt");
        object.parentIndex = found->second;
    }

    // depth -1: not known yet; -2: on the chain being walked.
    std::vector<std::int32_t> depth(objects.size(), -1);
    std::vector<std::int32_t> chain;
    std::int32_t deepest = 0;
    for (std::size_t start = 0; start < objects.size(); ++start) {
        chain.clear();
        std::int32_t i = static_cast<std::int32_t>(start);
        // Climbs until it passes a root, meets an object of known depth or meets its own mark.
        // Objects settled by an earlier walk are not climbed again, so the total work grows
        // linearly with the object count.
        while (i >= 0 && depth[static_cast<std::size_t>(i)] == -1) {
            depth[static_cast<std::size_t>(i)] = -2;
            chain.push_back(i);
            i = objects[static_cast<std::size_t>(i)].parentIndex;
        }
        // A mark of -2 can only come from this walk, because each finished walk has replaced its
        // marks with depths. Meeting one therefore proves a circle.
        if (i >= 0 && depth[static_cast<std::size_t>(i)] == -2)
            fail(package.name + "/" + objects[start].name + ": Elternkette führt im Kreis");
        // The chain runs from child to ancestor, so depths are given out from its end. For C under
        // B under root A the chain is C, B, A and the depths become A 0, B 1, C 2; d ends at 3,
        // which makes `deepest` a number of levels, not the greatest depth.
        std::int32_t d = i >= 0 ? depth[static_cast<std::size_t>(i)] + 1 : 0;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) depth[static_cast<std::size_t>(*it)] = d++;
        deepest = std::max(deepest, d);
    }

    // A counting sort by depth that keeps file order within a level. Depths 1, 0, 1 are counted as
    // 0, 1, 2 and summed to 0, 1, 3, so level 0 starts at slot 0 and level 1 at slot 1;
    // parentsFirst becomes 1, 0, 2.
    std::vector<std::int32_t> startOfDepth(static_cast<std::size_t>(deepest) + 1, 0);
    for (std::int32_t d : depth) ++startOfDepth[static_cast<std::size_t>(d) + 1];
    for (std::size_t d = 1; d < startOfDepth.size(); ++d) startOfDepth[d] += startOfDepth[d - 1];
    package.parentsFirst.assign(objects.size(), 0);
    for (std::size_t i = 0; i < objects.size(); ++i)
        package.parentsFirst[static_cast<std::size_t>(startOfDepth[static_cast<std::size_t>(depth[i])]++)] =
            static_cast<std::int32_t>(i);
}

// A package stream found in a file; runtime errors about it name the file.
FEngPackage readPackageOfFile(const ChunkFile& file, ByteView stream, std::uint32_t compressedValue) {
    try {
        return readPackage(stream, compressedValue);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(file.path + ": " + error.what());
    }
}

bool startsWithMagic(ByteView body) {
    return body.length() >= 4 && std::memcmp(body.data(), kMagic.data(), kMagic.size()) == 0;
}

}  // namespace

// The folder is cut before the dot is sought, so a dot in a folder name does no harm:
// "a.b/Icon.v2.tga" hashes "Icon.v2", and "a.b/Icon" hashes "Icon".
std::uint32_t resourceHash(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return nameHashUpper(name);
}

FEngPackage readPackage(ByteView stream, std::uint32_t compressedValue) {
    if (!startsWithMagic(stream) || stream.length() < 8) fail("keine FEng-Datei (Kennung fehlt)");
    const std::uint32_t length = stream.u32(4);
    // The declared length leaves out the 8 bytes of magic and length. Bytes beyond it are ignored.
    if (length > stream.length() - 8u) fail("FEng-Datei kürzer als ihr Kopf angibt");
    const std::vector<PackageChunk> chunks = packageChunks(stream.sub(8, length), "fng");

    FEngPackage package;
    package.compressedValue = compressedValue;
    // The header comes first because the package's name prefixes the errors of everything read
    // after it.
    for (const PackageChunk& chunk : chunks) {
        if (chunk.tag != kHeaderTag) continue;
        package.version = chunk.payload.u32(0);
        if (package.version < kMinVersion) fail("FEng-Version zu alt");
        package.name = chunk.payload.length() > 24 ? textOf(chunk.payload.sub(24, chunk.payload.length() - 24)) : "";
    }
    // An empty name stands for a missing header, so a header of 24 bytes or fewer, which has no
    // room for a name, is refused here too.
    if (package.name.empty()) fail("FEng-Datei ohne PkHd");

    for (const PackageChunk& chunk : chunks)
        if (chunk.tag == kResourcesTag) readResources(package, chunk.payload);
    for (const PackageChunk& chunk : chunks) {
        if (chunk.tag != kObjectsTag) continue;
        for (const PackageChunk& part : packageChunks(chunk.payload, package.name))
            if (part.tag == kObjectTag) package.objects.push_back(readObject(part.payload, package.name));
    }
    // Runs after all objects are read, since a child may come before its parent in the stream.
    linkParents(package);
    return package;
}

std::vector<FEngPackage> loadPackages(const ChunkFile& file) {
    std::vector<FEngPackage> packages;
    // Lists of chunks nest to any depth; a stack of them instead of recursion
    // keeps a file of deeply nested lists from exhausting the call stack.
    struct Level {
        std::vector<Chunk> chunks;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({children(file, file.view()), 0});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.chunks.size()) {
            stack.pop_back();
            continue;
        }
        // The chunk is copied and `next` advanced before anything is pushed: push_back may move
        // the levels and leave `level` dangling.
        const Chunk chunk = level.chunks[level.next++];
        const ByteView body(chunk.data, chunk.size);
        if (chunk.id == kPackageChunkId) {
            // The same chunk id is used for a package and for a list of chunks; the magic bytes
            // tell them apart.
            if (startsWithMagic(body))
                packages.push_back(readPackageOfFile(file, body, 0));
            else
                stack.push_back({children(file, body), 0});
        } else if (chunk.id == kCompressedChunkId) {
            if (body.length() < 4) fail(file.path + ": Chunk 0x30210 zu kurz");
            const std::uint8_t* stream = body.data() + 4;
            const std::size_t streamLength = body.length() - 4u;
            if (!isJdlz(stream, streamLength))
                fail(file.path + ": Chunk 0x30210 nicht JDLZ (COMP wird nicht unterstützt)");
            // The unpacked bytes last for this pass of the loop only. That is enough, because a
            // finished package holds its own strings and numbers.
            std::vector<std::uint8_t> bytes;
            try {
                bytes = decompressJdlz(stream, streamLength);
            } catch (const std::runtime_error& error) {
                fail(file.path + ": " + error.what());
            }
            // The decoder never declares more than 2^31 - 1 bytes.
            const ByteView unpacked(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            packages.push_back(readPackageOfFile(file, unpacked, body.u32(0)));
        }
    }
    return packages;
}

// Both ends are given to std::equal, so names of different length do not match. Only a to z are
// folded; other characters must be identical. The result points into `packages` and is valid as
// long as that vector is not changed.
const FEngPackage* findPackage(const std::vector<FEngPackage>& packages, std::string_view name) {
    const auto same = [&](const std::string& other) {
        return std::equal(other.begin(), other.end(), name.begin(), name.end(), [](char a, char b) {
            const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
            return upper(a) == upper(b);
        });
    };
    for (const FEngPackage& package : packages)
        if (same(package.name)) return &package;
    return nullptr;
}

// Hashes the package names anew on each call and does not compare names, so two names with the
// same hash cannot be told apart.
const FEngPackage* findPackageByHash(const std::vector<FEngPackage>& packages, std::uint32_t hash) {
    for (const FEngPackage& package : packages)
        if (nameHashUpper(package.name) == hash) return &package;
    return nullptr;
}

std::int32_t findObjectById(const FEngPackage& package, std::uint32_t id) {
    for (std::size_t i = 0; i < package.objects.size(); ++i)
        if (package.objects[i].id == id) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t findObjectByNameHash(const FEngPackage& package, std::uint32_t hash) {
    for (std::size_t i = 0; i < package.objects.size(); ++i)
        if (package.objects[i].nameHash == hash) return static_cast<std::int32_t>(i);
    return -1;
}

const FEngScript* findScript(const FEngObject& object, std::uint32_t id) {
    for (const FEngScript& script : object.scripts)
        if (script.id == id) return &script;
    return nullptr;
}

}  // namespace velk::frontend
