/*
 * Checks loadPackages, which finds FEng packages in a chunk file, unpacks compressed ones and
 * parses each stream into resources, objects, scripts and message responses. Well-formed input
 * comes from the package writer; other input is put together field by field, wrapped in chunks and
 * given a stream head by fengStream. Errors are compared as complete messages, and their prefix
 * shows how far parsing got: first the path, then the package name, then the object name. Object
 * lookups and parent links are object indices, with -1 for none.
 */
#include "engine/frontend/feng_package.h"

#include "engine/data/name_hash.h"
#include "support/error_text.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "tools/gamegen/package_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <ostream>

namespace velk::frontend {
namespace {

using gamegen::ChunkWriter;
using gamegen::floatBits;
using gamegen::ObjectSpec;
using gamegen::PackageSpec;
using gamegen::ScriptSpec;
using gamegen::TrackSpec;
using test::errorOf;
using Bytes = std::vector<std::uint8_t>;

const std::string kPath = "FrontEnd\\FrontB.lzc";

// A parent of 0 makes the object a root, whose parentIndex is -1. In the data block the colour is
// split into one word per channel: 0xFF102030 puts 0x10 (red) in word 2 and 0xFF (alpha) in word
// 3.
ObjectSpec object(const std::string& name, std::uint32_t id, std::uint32_t parent = 0) {
    ObjectSpec o;
    o.name = name;
    o.id = id;
    o.parent = parent;
    o.data = gamegen::dataBlock(0xFF102030, 1, 2, 30, 40);
    return o;
}

PackageSpec packageOf(std::vector<ObjectSpec> objects, const std::string& name = "MU_Test.fng") {
    PackageSpec p;
    p.name = name;
    p.objects = std::move(objects);
    return p;
}

ChunkFile fileOf(const std::function<void(ChunkWriter&)>& write) {
    ChunkWriter w;
    write(w);
    return ChunkFile(kPath, w.finish());
}

ChunkFile fileWithStream(const Bytes& stream) {
    return fileOf([&](ChunkWriter& w) { w.chunk(feng::kPackageChunkId, stream); });
}

// Returns a copy because the vector dies here. A wrong count throws, since GoogleTest's ASSERT
// macros can be used just in functions returning void.
FEngPackage onlyPackage(const PackageSpec& description) {
    const std::vector<FEngPackage> packages =
        loadPackages(fileOf([&](ChunkWriter& w) { gamegen::writePackageChunk(w, description); }));
    if (packages.size() != 1) throw std::logic_error("expected one package");
    return packages.front();
}

float asFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(FEngPackage, ReadsHeaderResourcesAndObjectFieldsThroughTheWriter) {
    PackageSpec description = packageOf({});
    description.version = 0x20003;
    description.resources = {{"textures\\Logo.tga", 1}, {"FONT_SMALL", 1}, {"sound", 7}};
    ObjectSpec text = object("Title", 77, 0);
    text.type = 2;
    text.flags = 0x10000001;
    text.resource = 1;
    text.stringHash = 0xCAFE;
    text.text = u"H\u00E9llo";
    text.justification = 5;
    text.leading = 3;
    text.maxWidth = 200;
    ObjectSpec child = object("Child", 78, 77);
    // A hash given outright wins over the one derived from the name; Title has none and gets the
    // hash of its name in upper case.
    child.nameHash = 0x12345678;
    description.objects = {text, child};
    const FEngPackage p = onlyPackage(description);

    EXPECT_EQ(p.name, "MU_Test.fng");
    EXPECT_EQ(p.version, 0x20003u);
    EXPECT_EQ(p.compressedValue, 0u);
    ASSERT_EQ(p.resources.size(), 3u);
    EXPECT_EQ(p.resources[0].name, "textures\\Logo.tga");
    // Directory and extension are dropped before hashing, and case does not count, so Logo.tga
    // hashes like LOGO.
    EXPECT_EQ(p.resources[0].hash, nameHashUpper("LOGO"));
    EXPECT_EQ(p.resources[1].hash, nameHashUpper("FONT_SMALL"));
    EXPECT_EQ(p.resources[2].type, 7u);

    ASSERT_EQ(p.objects.size(), 2u);
    const FEngObject& t = p.objects[0];
    EXPECT_EQ(t.type, 2u);
    EXPECT_EQ(t.name, "Title");
    EXPECT_EQ(t.id, 77u);
    EXPECT_EQ(t.nameHash, nameHashUpper("TITLE"));
    EXPECT_EQ(t.flags, 0x10000001u);
    EXPECT_EQ(t.resourceIndex, 1);
    EXPECT_EQ(t.parentIndex, -1);
    EXPECT_EQ(t.stringHash, 0xCAFEu);
    EXPECT_EQ(t.text, u"H\u00E9llo");
    EXPECT_EQ(t.justification, 5u);
    EXPECT_EQ(t.leading, 3u);
    EXPECT_EQ(t.maxWidth, 200u);
    // 21 words are 84 bytes of data; words past them stay 0, as data[30] shows.
    EXPECT_EQ(t.dataWords, 21u);
    EXPECT_EQ(t.data[2], 0x10u);  // red
    EXPECT_EQ(t.data[3], 0xFFu);  // alpha
    EXPECT_EQ(asFloat(t.data[feng::kPosition + 1]), 2.0f);
    EXPECT_EQ(t.data[30], 0u);  // not covered by "SA"

    const FEngObject& c = p.objects[1];
    EXPECT_EQ(c.nameHash, 0x12345678u);
    EXPECT_EQ(c.parentId, 77u);
    EXPECT_EQ(c.parentIndex, 0);
    EXPECT_EQ(c.type, 1u);
}

TEST(FEngPackage, ObjectDefaultsWithoutFields) {
    Bytes objD;
    // The name ends at the first NUL, so the x behind it is dropped.
    gamegen::appendFengField(objD, feng::field('O', 'n'), Bytes{'B', 'a', 'r', 0, 'x'});
    Bytes fob, objs, chunks;
    gamegen::appendFengChunk(fob, feng::kObjectDataTag, objD);
    gamegen::appendFengChunk(objs, feng::kObjectTag, fob);
    // Little-endian 0x20000, the lowest version accepted. The package name starts at offset 24, so
    // the fixed part is padded up to there.
    Bytes header = {0, 0, 2, 0};
    header.resize(24, 0);
    header.insert(header.end(), {'P', 'k', 'g'});  // no NUL: the name runs to the chunk's end
    gamegen::appendFengChunk(chunks, feng::kHeaderTag, header);
    gamegen::appendFengChunk(chunks, feng::kObjectsTag, objs);
    const std::vector<FEngPackage> packages = loadPackages(fileWithStream(gamegen::fengStream(chunks)));
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].name, "Pkg");
    ASSERT_EQ(packages[0].objects.size(), 1u);
    const FEngObject& o = packages[0].objects[0];
    EXPECT_EQ(o.name, "Bar");
    // Type 1 and the -1 indices are defaults: the object has a name field and nothing else.
    EXPECT_EQ(o.type, 1u);
    EXPECT_EQ(o.resourceIndex, -1);
    EXPECT_EQ(o.parentIndex, -1);
    EXPECT_EQ(o.dataWords, 0u);
    EXPECT_TRUE(packages[0].resources.empty());
}

TEST(FEngPackage, ScriptsTracksKeysAndEvents) {
    ObjectSpec o = object("Button", 5);
    ScriptSpec s;
    s.name = "HIGHLIGHT";
    s.length = 500;
    s.flags = 1;
    s.next = 0xABCD;
    s.events = {{0x11, 0, 0}, {0x22, 9, 250}};
    // Track sizes are in bytes and dataOffset is in words: 8 bytes at word 0 place the next track
    // at word 2, unless a To field gives the offset outright, as with 7 below.
    TrackSpec colour;  // size 8 at offset 0
    colour.kind = 6;
    colour.size = 8;
    colour.keys = {{0, {10, 20}}, {100, {1, 2}}, {200, {3, 4}}};
    TrackSpec position;  // size 12, follows at 2
    position.size = 12;
    position.keys = {{0, {floatBits(1), floatBits(2), floatBits(3)}}};
    // Writes the base key as a Tb field of its own instead of as the first of the keys; both forms
    // have to end up in base.
    position.baseAsTb = true;
    TrackSpec placed = position;  // "To" 7 wins
    placed.offset = 7;
    placed.interpolate = 0;
    s.tracks = {colour, position, placed};
    o.scripts = {s, ScriptSpec{"INIT", 0, 0, 0, 0, {}, {}}};
    const FEngPackage package = onlyPackage(packageOf({o}));
    const FEngObject& read = package.objects[0];

    ASSERT_EQ(read.scripts.size(), 2u);
    const FEngScript& h = read.scripts[0];
    EXPECT_EQ(h.id, feng::kScriptHighlight);
    EXPECT_EQ(h.name, "HIGHLIGHT");
    EXPECT_EQ(h.length, 500u);
    EXPECT_EQ(h.flags, 1u);
    EXPECT_EQ(h.next, 0xABCDu);
    ASSERT_EQ(h.events.size(), 2u);
    EXPECT_EQ(h.events[1].message, 0x22u);
    EXPECT_EQ(h.events[1].target, 9u);
    EXPECT_EQ(h.events[1].time, 250u);
    ASSERT_EQ(h.tracks.size(), 3u);
    EXPECT_EQ(h.tracks[0].dataOffset, 0);
    EXPECT_EQ(h.tracks[0].kind, 6);
    EXPECT_EQ(h.tracks[0].base.values[1], 20u);
    ASSERT_EQ(h.tracks[0].keys.size(), 2u);  // the first of three keys is the base
    EXPECT_EQ(h.tracks[0].keys[1].time, 200);
    EXPECT_EQ(h.tracks[0].keys[1].values[0], 3u);
    EXPECT_EQ(h.tracks[1].dataOffset, 2);
    EXPECT_EQ(asFloat(h.tracks[1].base.values[2]), 3.0f);
    EXPECT_TRUE(h.tracks[1].keys.empty());
    EXPECT_EQ(h.tracks[2].dataOffset, 7);
    EXPECT_EQ(h.tracks[2].interpolate, 0);
    EXPECT_EQ(read.scripts[1].id, feng::kScriptInit);
    EXPECT_EQ(findScript(read, feng::kScriptInit), &read.scripts[1]);
    EXPECT_EQ(findScript(read, 0x999), nullptr);
}

TEST(FEngPackage, TrackFieldsBeforeTheFirstTrackAndOddFieldsAreIgnored) {
    Bytes script;
    gamegen::appendFengField(script, feng::field('S', 'h'), Bytes(12, 0));
    // No FI field has opened a track yet, so this offset of 9 has nothing to apply to and must not
    // reach the track made later.
    gamegen::appendFengField(script, feng::field('T', 'o'), Bytes{9, 0, 0, 0});
    // An event takes 12 bytes, so 23 bytes give one event and a rest of 11.
    gamegen::appendFengField(script, feng::field('E', 'V'), Bytes(12 + 11, 0));  // a trailing part is not read
    // Opens the track that the following To applies to; byte 1 is its size, 4 bytes.
    gamegen::appendFengField(script, feng::field('F', 'I'), Bytes{0, 4, 1, 0, 0, 0, 0, 0});
    gamegen::appendFengField(script, feng::field('T', 'o'), Bytes{0xFE, 0xFF, 0xFF, 0xFF});  // -2
    Bytes fob, objD;
    gamegen::appendFengField(objD, feng::field('O', 'n'), Bytes{'X', 0});
    gamegen::appendFengChunk(fob, feng::kObjectDataTag, objD);
    gamegen::appendFengChunk(fob, feng::kScriptTag, script);
    PackageSpec description = packageOf({});
    Bytes stream = gamegen::packageBytes(description);
    // The first 8 bytes of a stream hold the magic and the length. They are cut off, the new chunk
    // is appended and fengStream writes a fresh head, so the length fits again.
    Bytes objs, chunks(stream.begin() + 8, stream.end());
    gamegen::appendFengChunk(objs, feng::kObjectTag, fob);
    gamegen::appendFengChunk(chunks, feng::kObjectsTag, objs);
    const FEngPackage p = loadPackages(fileWithStream(gamegen::fengStream(chunks)))[0];
    ASSERT_EQ(p.objects.size(), 1u);
    const FEngScript& s = p.objects[0].scripts.at(0);
    EXPECT_EQ(s.events.size(), 1u);
    ASSERT_EQ(s.tracks.size(), 1u);
    EXPECT_EQ(s.tracks[0].dataOffset, -2);
}

TEST(FEngPackage, MessageResponsesCollectCommandsInOrder) {
    ObjectSpec o = object("Button", 5);
    // Two responses to the same message stay two entries and are not merged. A command lists kind,
    // argument and target.
    o.responses = {{0x0C407210, {{2, 0x1234, 0}, {0, feng::kScriptHighlight, 6}}}, {0x0C407210, {{2, 9, 0}}}};
    Bytes stray;  // commands before any response are dropped
    gamegen::appendFengField(stray, feng::field('R', 'i'), Bytes{2, 0, 0, 0});
    gamegen::appendFengField(stray, feng::field('R', 'u'), Bytes{1, 0, 0, 0});
    const FEngObject read = onlyPackage(packageOf({o})).objects[0];
    ASSERT_EQ(read.responses.size(), 2u);
    EXPECT_EQ(read.responses[0].message, 0x0C407210u);
    ASSERT_EQ(read.responses[0].commands.size(), 2u);
    EXPECT_EQ(read.responses[0].commands[0].kind, 2u);
    EXPECT_EQ(read.responses[0].commands[0].argument, 0x1234u);
    EXPECT_EQ(read.responses[0].commands[1].target, 6u);
    EXPECT_EQ(read.responses[1].commands.size(), 1u);

    Bytes fob, objD;
    gamegen::appendFengField(objD, feng::field('O', 'n'), Bytes{'X', 0});
    gamegen::appendFengChunk(fob, feng::kObjectDataTag, objD);
    gamegen::appendFengChunk(fob, feng::kResponsesTag, stray);
    Bytes stream = gamegen::packageBytes(packageOf({}));
    Bytes objs, chunks(stream.begin() + 8, stream.end());
    gamegen::appendFengChunk(objs, feng::kObjectTag, fob);
    gamegen::appendFengChunk(chunks, feng::kObjectsTag, objs);
    EXPECT_TRUE(loadPackages(fileWithStream(gamegen::fengStream(chunks)))[0].objects[0].responses.empty());
}

TEST(FEngPackage, FindsPlainNestedAndCompressedPackagesInFileOrder) {
    const ChunkFile file = fileOf([](ChunkWriter& w) {
        gamegen::writePackageChunk(w, packageOf({}, "First.fng"));
        w.chunk(0x30000, Bytes(12, 0));  // other chunks are skipped
        // The same id can hold either a package stream or further chunks, so the loader has to
        // tell the two apart by content. The packed package sits in the outer list and still keeps
        // its place in file order.
        w.begin(feng::kPackageChunkId);  // a list of chunks, two levels deep
        w.begin(feng::kPackageChunkId);
        gamegen::writePackageChunk(w, packageOf({}, "Nested.fng"));
        w.end();
        // 0xDEADBEEF is stored in front of the packed data and comes back as compressedValue,
        // which is 0 for plain packages.
        gamegen::writeCompressedPackageChunk(w, packageOf({object("A", 1)}, "Packed.fng"), 0xDEADBEEF);
        w.end();
        gamegen::writePackageChunk(w, packageOf({}, "Last.fng"));
    });
    const std::vector<FEngPackage> packages = loadPackages(file);
    ASSERT_EQ(packages.size(), 4u);
    EXPECT_EQ(packages[0].name, "First.fng");
    EXPECT_EQ(packages[1].name, "Nested.fng");
    EXPECT_EQ(packages[2].name, "Packed.fng");
    EXPECT_EQ(packages[2].compressedValue, 0xDEADBEEFu);
    EXPECT_EQ(packages[2].objects.size(), 1u);
    EXPECT_EQ(packages[3].name, "Last.fng");
}

TEST(FEngPackage, DeeplyNestedListsDoNotExhaustTheStack) {
    // A loader that called itself once per level could use up the call stack here, so going one
    // level down must not cost a stack frame.
    const int depth = 100000;
    ChunkWriter w;
    for (int k = 0; k < depth; ++k) w.begin(feng::kPackageChunkId);
    gamegen::writePackageChunk(w, packageOf({}, "Deep.fng"));
    for (int k = 0; k < depth; ++k) w.end();
    const std::vector<FEngPackage> packages = loadPackages(ChunkFile(kPath, w.finish()));
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].name, "Deep.fng");
}

TEST(FEngPackage, LookupsByNameIdHashAndScript) {
    std::vector<FEngPackage> packages;
    // B and C share id 7; the lookup by id gives the first, index 1.
    packages.push_back(onlyPackage(packageOf({object("A", 4), object("B", 7), object("C", 7)}, "MU_Main_PC.fng")));
    EXPECT_EQ(findPackage(packages, "mu_main_pc.fng"), &packages[0]);
    // The whole name is compared without regard to case, and the extension belongs to it.
    EXPECT_EQ(findPackage(packages, "mu_main_pc"), nullptr);
    EXPECT_EQ(findPackageByHash(packages, nameHashUpper("MU_MAIN_PC.FNG")), &packages[0]);
    EXPECT_EQ(findObjectById(packages[0], 7), 1);
    EXPECT_EQ(findObjectById(packages[0], 8), -1);
    EXPECT_EQ(findObjectByNameHash(packages[0], nameHashUpper("c")), 2);
    EXPECT_EQ(findObjectByNameHash(packages[0], 1), -1);
    EXPECT_EQ(resourceHash("textures\\Logo.tga"), resourceHash("LOGO"));
    // Both kinds of slash separate directories, and just the last extension goes: name.x.tga
    // becomes name.x.
    EXPECT_EQ(resourceHash("a/b.c/name.x.tga"), nameHashUpper("NAME.X"));
}

TEST(FEngPackage, ParentsComeBeforeTheirChildren) {
    // Listed children first: 0 -> 1 -> 2 -> 3, plus a root 4 with child 5.
    const FEngPackage p = onlyPackage(
        packageOf({object("a", 1, 2), object("b", 2, 3), object("c", 3, 4), object("d", 4), object("e", 5),
                   object("f", 6, 5)}));
    ASSERT_EQ(p.parentsFirst.size(), 6u);
    std::vector<int> position(6);
    // Inverts the list: position[i] is the place of object i in parentsFirst. If the list were 3,
    // 2, 1, 0, 4, 5, object 0 would have position 3 and its parent 1 position 2. The order among
    // unrelated objects is left open.
    for (std::size_t k = 0; k < 6; ++k) position[static_cast<std::size_t>(p.parentsFirst[k])] = static_cast<int>(k);
    for (std::size_t i = 0; i < 6; ++i) {
        const std::int32_t parent = p.objects[i].parentIndex;
        if (parent >= 0) {
            EXPECT_LT(position[static_cast<std::size_t>(parent)], position[i]) << i;
        }
    }
    EXPECT_EQ(p.objects[0].parentIndex, 1);
    EXPECT_EQ(p.objects[2].parentIndex, 3);
}

struct BadPackage {
    const char* what;
    // A function, so the bytes are made when the test runs and not while the parameters are
    // listed.
    std::function<Bytes()> stream;
    std::string error;
};

// GoogleTest prints a parameter with this operator, which it finds through the shared namespace;
// otherwise the output would be a dump of raw bytes.
std::ostream& operator<<(std::ostream& out, const BadPackage& c) { return out << c.what; }

Bytes withObjectField(std::uint16_t tag, Bytes payload) {
    ObjectSpec o = object("Obj", 1);
    o.extraFields = {{tag, std::move(payload)}};
    return gamegen::packageBytes(packageOf({o}));
}

// Builds the object by hand around a raw script payload. Its name, Obj, stands ahead of the script
// and appears in the script errors of the table below.
Bytes withScriptFields(const std::function<void(Bytes&)>& fields) {
    Bytes script, fob, objD, objs;
    fields(script);
    gamegen::appendFengField(objD, feng::field('O', 'n'), Bytes{'O', 'b', 'j', 0});
    gamegen::appendFengChunk(fob, feng::kObjectDataTag, objD);
    gamegen::appendFengChunk(fob, feng::kScriptTag, script);
    gamegen::appendFengChunk(objs, feng::kObjectTag, fob);
    Bytes stream = gamegen::packageBytes(packageOf({}));
    Bytes chunks(stream.begin() + 8, stream.end());
    gamegen::appendFengChunk(chunks, feng::kObjectsTag, objs);
    return gamegen::fengStream(chunks);
}

// Byte 1 of the FI field is the size. The tracks that load in these tests have 4, 8 or 12 bytes;
// the error table passes 0, 20 and 6, which is not a whole number of 4-byte words.
Bytes withTrackSize(std::uint8_t size) {
    return withScriptFields([&](Bytes& s) {
        gamegen::appendFengField(s, feng::field('F', 'I'), Bytes{0, size, 0, 0, 0, 0, 0, 0});
    });
}

Bytes withVersion(std::uint32_t version) {
    PackageSpec p = packageOf({});
    p.version = version;
    return gamegen::packageBytes(p);
}

Bytes withResourceRecords(std::uint32_t count, std::uint32_t nameOffset) {
    // The records start with a 32-bit count in little-endian order, followed by one record of 24
    // bytes whatever the count says.
    Bytes names = {'A', 0}, records = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                       static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    Bytes record(24, 0);
    // The name offset is at byte 4 of the record, and just its low byte is written, so offsets
    // passed in must stay below 256. The names take 2 bytes, which makes 2 the first offset
    // outside.
    record[4] = static_cast<std::uint8_t>(nameOffset);
    records.insert(records.end(), record.begin(), record.end());
    Bytes res;
    gamegen::appendFengChunk(res, feng::kResourceNamesTag, names);
    gamegen::appendFengChunk(res, feng::kResourceRecordsTag, records);
    Bytes stream = gamegen::packageBytes(packageOf({}));
    Bytes chunks(stream.begin() + 8, stream.end());
    gamegen::appendFengChunk(chunks, feng::kResourcesTag, res);
    return gamegen::fengStream(chunks);
}

const std::string kPkg = kPath + ": MU_Test.fng";

class FEngBadPackage : public ::testing::TestWithParam<BadPackage> {};

TEST_P(FEngBadPackage, RefusesTheFileWithItsError) {
    const ChunkFile file = fileWithStream(GetParam().stream());
    EXPECT_EQ(errorOf([&] { loadPackages(file); }), GetParam().error);
}

// The resource count 0x0AAAAAAB times 24 bytes is 2^32 + 8. In 32-bit arithmetic that wraps to 8
// and would seem to fit the 24 bytes present, so the check needs a wider product or a division.
INSTANTIATE_TEST_SUITE_P(
    Errors, FEngBadPackage,
    ::testing::Values(
        BadPackage{"no magic", [] { return Bytes{0x46, 0x45, 0x6E, 0xE7, 0, 0, 0}; },
                   kPath + ": keine FEng-Datei (Kennung fehlt)"},
        BadPackage{"length beyond the stream",
                   [] {
                       Bytes b = gamegen::packageBytes(packageOf({}));
                       // Raises the length at offset 4 by one, so the head promises a byte the
                       // stream lacks.
                       b[4] = static_cast<std::uint8_t>(b[4] + 1);
                       return b;
                   },
                   kPath + ": FEng-Datei kürzer als ihr Kopf angibt"},
        BadPackage{"chunk past the end",
                   [] {
                       // The chunk claims 9 bytes and 3 follow. No header has been read, so the
                       // message says fng where later ones name the package.
                       Bytes chunks = {'P', 'k', 'H', 'd', 9, 0, 0, 0, 1, 2, 3};
                       return gamegen::fengStream(chunks);
                   },
                   kPath + ": fng: FEng-Chunk ragt über das Ende"},
        BadPackage{"version too old", [] { return withVersion(0x1FFFF); }, kPath + ": FEng-Version zu alt"},
        BadPackage{"no header", [] { return gamegen::fengStream(Bytes{}); }, kPath + ": FEng-Datei ohne PkHd"},
        BadPackage{"empty name", [] { return gamegen::packageBytes(packageOf({}, "")); },
                   kPath + ": FEng-Datei ohne PkHd"},
        BadPackage{"data block of 152 bytes", [] { return withObjectField(feng::field('S', 'A'), Bytes(152, 0)); },
                   kPkg + ": Datenblock zu groß"},
        BadPackage{"short OP", [] { return withObjectField(feng::field('O', 'P'), Bytes(15, 0)); },
                   kPkg + ": OP-Feld zu kurz"},
        BadPackage{"field past the end",
                   [] {
                       // A field starts with two letters and a 16-bit size; 40 bytes are claimed
                       // and 4 follow.
                       return withScriptFields([](Bytes& s) { s = {'S', 'h', 40, 0, 1, 2, 3, 4}; });
                   },
                   kPkg + "/Obj: FEng-Feld ragt über das Ende"},
        BadPackage{"short script header",
                   [] {
                       return withScriptFields(
                           [](Bytes& s) { gamegen::appendFengField(s, feng::field('S', 'h'), Bytes(11, 0)); });
                   },
                   kPkg + "/Obj: Skriptkopf zu kurz"},
        BadPackage{"short track header",
                   [] {
                       return withScriptFields(
                           [](Bytes& s) { gamegen::appendFengField(s, feng::field('F', 'I'), Bytes(7, 4)); });
                   },
                   kPkg + "/Obj: Spurkopf zu kurz"},
        BadPackage{"track of size 0", [] { return withTrackSize(0); }, kPkg + "/Obj: Spur mit Größe 0"},
        BadPackage{"track of size 20", [] { return withTrackSize(20); }, kPkg + "/Obj: Spur mit Größe 20"},
        BadPackage{"track of size 6", [] { return withTrackSize(6); }, kPkg + "/Obj: Spur mit Größe 6"},
        BadPackage{"resource name outside RsNm", [] { return withResourceRecords(1, 2); },
                   kPkg + ": Ressourcenname außerhalb von RsNm"},
        BadPackage{"resource count beyond RsRq", [] { return withResourceRecords(0x0AAAAAAB, 0); },
                   kPkg + ": mehr Ressourcen angegeben als RsRq enthält"},
        BadPackage{"missing parent", [] { return gamegen::packageBytes(packageOf({object("Kid", 1, 9)})); },
                   kPkg + "/Kid: Elternobjekt fehlt"},
        BadPackage{"own parent", [] { return gamegen::packageBytes(packageOf({object("Self", 3, 3)})); },
                   kPkg + "/Self: Elternkette führt im Kreis"},
        BadPackage{"two objects each other's parent",
                   [] {
                       // A and B form the loop while Root stands apart; the error names A, the
                       // first object on the loop in file order.
                       return gamegen::packageBytes(
                           packageOf({object("Root", 1), object("A", 2, 3), object("B", 3, 2)}));
                   },
                   kPkg + "/A: Elternkette führt im Kreis"},
        BadPackage{"duplicate ids closing a chain",
                   [] {
                       // The second object with id 5 resolves its parent 6 to the
                       // third, whose parent 5 is the first object with that id.
                       return gamegen::packageBytes(
                           packageOf({object("First5", 5, 6), object("Second5", 5), object("Six", 6, 5)}));
                   },
                   kPkg + "/First5: Elternkette führt im Kreis"}));

TEST(FEngPackage, VersionAndDataBlockLimitsAcceptTheirLastGoodValues) {
    EXPECT_EQ(loadPackages(fileWithStream(withVersion(0x20000)))[0].version, 0x20000u);
    // 148 bytes are 37 words, the largest block accepted; the error table has the next step, 152
    // bytes.
    const FEngPackage p = loadPackages(fileWithStream(withObjectField(feng::field('S', 'A'), Bytes(148, 1))))[0];
    EXPECT_EQ(p.objects[0].dataWords, 37u);
    EXPECT_EQ(p.objects[0].data[36], 0x01010101u);
}

TEST(FEngPackage, CompressedChunkErrorsNameTheFile) {
    // Four bytes of value come before the packed data, so 3 bytes cannot hold even that.
    const ChunkFile shortChunk = fileOf([](ChunkWriter& w) { w.chunk(feng::kCompressedChunkId, Bytes{1, 2, 3}); });
    EXPECT_EQ(errorOf([&] { loadPackages(shortChunk); }), kPath + ": Chunk 0x30210 zu kurz");
    const ChunkFile notJdlz = fileOf([](ChunkWriter& w) {
        // The kind of packing is told by the four letters behind the value.
        Bytes b = {0, 0, 0, 0, 'C', 'O', 'M', 'P'};
        b.resize(40, 0);
        w.chunk(feng::kCompressedChunkId, b);
    });
    EXPECT_EQ(errorOf([&] { loadPackages(notJdlz); }), kPath + ": Chunk 0x30210 nicht JDLZ (COMP wird nicht unterstützt)");
    const ChunkFile badInside = fileOf([](ChunkWriter& w) {
        Bytes b = {0, 0, 0, 0};
        // Once unpacked, the stream goes through the same version check as a plain one, with the
        // same message.
        const Bytes packed = gamegen::compressJdlz(withVersion(3));
        b.insert(b.end(), packed.begin(), packed.end());
        w.chunk(feng::kCompressedChunkId, b);
    });
    EXPECT_EQ(errorOf([&] { loadPackages(badInside); }), kPath + ": FEng-Version zu alt");
}

TEST(FEngPackage, ReadsOutsideAFieldAreRangeErrors) {
    // A base key field shorter than its track's values.
    const Bytes stream = withScriptFields([](Bytes& s) {
        gamegen::appendFengField(s, feng::field('F', 'I'), Bytes{0, 8, 0, 0, 0, 0, 0, 0});
        // The track declares 8 bytes of values, and this 8-byte field is still too short, so a
        // base key takes more room than its values alone.
        gamegen::appendFengField(s, feng::field('T', 'b'), Bytes(8, 0));
    });
    const ChunkFile file = fileWithStream(stream);
    // This error comes from the byte reader and not from the parser's own checks, so it has the
    // type std::out_of_range and its text carries no path.
    EXPECT_THROW(loadPackages(file), std::out_of_range);
    EXPECT_EQ(errorOf([&] { loadPackages(file); }), "ByteView::read außerhalb des Bereichs");
}

}  // namespace
}  // namespace velk::frontend
