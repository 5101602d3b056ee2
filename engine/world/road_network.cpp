/*
 * Turns the four road chunks of a track bundle into a RoadNetwork and refuses one whose references
 * do not resolve. loadRoadNetwork hands each chunk by its id to a reader that appends to the
 * network; readSections also fills byId, the map from section id to list position. checkReferences
 * runs last because it needs all the tables in place. RoadNetwork::section answers from the same
 * map.
 */
#include "engine/world/road_network.h"

#include "engine/data/byte_view.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace velk {
namespace {

[[noreturn]] void fail(const ChunkFile& file, std::string_view message) {
    throw std::runtime_error(file.path + ": Straßennetz: " + std::string(message));
}

RoadNode readNode(ByteView r) {
    RoadNode n;
    n.position = Vec3{r.f32(0), r.f32(4), r.f32(8)};
    n.across = Vec3{r.f32(12), r.f32(16), 0};
    n.along = Vec3{r.f32(20), r.f32(24), 0};
    n.value56 = r.u32(56);
    for (std::uint32_t i = 0; i < kRoadLanes; ++i) {
        // Lane values are signed fixed point with 8 fraction bits: a stored 384 becomes 1.5, and
        // -128 becomes -0.5.
        n.lanes[i] = static_cast<float>(r.i16(82 + 2 * i)) / 256.0f;
        n.laneBytes[i] = r.u8(117 + i);
    }
    n.branches = {r.u8(129), r.u8(130)};
    n.value132 = r.u32(132);
    return n;
}

// Sections have no fixed size: each header is followed by as many nodes as it announces, so `at`
// must move past both before the next header can be found.
void readSections(const ChunkFile& file, ByteView chunk, RoadNetwork& network) {
    std::uint64_t at = 0;
    while (at < chunk.length()) {
        const ByteView header = chunk.sub(at, kRoadSectionHeaderSize);
        at += kRoadSectionHeaderSize;
        RoadSection section;
        section.id = header.i16(10);
        section.value12 = header.u32(12);
        const std::int16_t count = header.i16(16);
        // The count is tested while still signed; the cast to unsigned further down would turn -1
        // into 65535 nodes.
        if (count <= 0) fail(file, "Sektion ohne Knoten");
        // Going through uint16_t makes one upper bound cover negative ids too: -1 becomes 65535
        // and fails. That bound also has to come before the lookup in byId, which has just 128
        // entries.
        const auto id = static_cast<std::uint16_t>(section.id);
        if (id >= kRoadSectionIds || network.byId[id] >= 0) fail(file, "Sektions-id ungültig oder doppelt");
        for (std::uint32_t i = 0; i < kRoadLanes; ++i) section.flags[i] = header.u8(624 + i) != 0;
        // Each node is checked against the chunk before it is read, so a
        // count larger than the chunk fails before any large reservation.
        const ByteView nodes = chunk.sub(at, std::uint64_t{static_cast<std::uint16_t>(count)} * kRoadNodeSize);
        at += nodes.length();
        section.nodes.reserve(static_cast<std::size_t>(count));
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i)
            section.nodes.push_back(readNode(nodes.sub(std::uint64_t{i} * kRoadNodeSize, kRoadNodeSize)));
        // The size before push_back is the position the section is about to take, so these two
        // lines must keep their order.
        network.byId[id] = static_cast<int>(network.sections.size());
        network.sections.push_back(std::move(section));
    }
}

template <class Read>
void readRecords(const ChunkFile& file, ByteView chunk, std::uint32_t size, std::string_view what, Read&& read) {
    // A remainder rejects the whole chunk before anything is read: 70 bytes in steps of 32 would
    // leave 6. It also lets the loop below end exactly at the chunk's end.
    if (chunk.length() % size != 0) fail(file, what);
    for (std::uint64_t at = 0; at < chunk.length(); at += size) read(chunk.sub(at, size));
}

RoadBranch readBranch(ByteView r) {
    return RoadBranch{r.i16(4), r.i16(6), r.u8(9), r.u8(10), {r.u8(11), r.u8(12), r.u8(13)}};
}

// The values go in by member order, sections before nodes here but nodes before sections in
// RoadBranch, so reordering either struct can swap fields without a compile error.
RoadJunction readJunction(ByteView r) { return RoadJunction{r.u8(4), r.u8(5), r.i16(8), r.i16(10)}; }

template <std::size_t N>
void readWords(ByteView r, std::uint32_t offset, std::array<std::uint32_t, N>& out) {
    for (std::uint32_t i = 0; i < N; ++i) out[i] = r.u32(offset + 4 * i);
}

RoadSpawnPoint readSpawnPoint(ByteView r) {
    RoadSpawnPoint s;
    s.section = r.u32(0);
    s.nodeA = r.i16(4);
    s.nodeB = r.i16(6);
    s.value8 = r.u32(8);
    s.value12 = r.u32(12);
    readWords(r, 16, s.values16);
    readWords(r, 112, s.values112);
    readWords(r, 144, s.values144);
    readWords(r, 176, s.values176);
    for (std::uint32_t i = 0; i < 16; ++i) s.bytes208[i] = r.u8(208 + i);
    readWords(r, 224, s.values224);
    s.value256 = r.u8(256);
    return s;
}

// A node index of a section given by id; signed, so a negative index fails
// like one past the end.
bool nodeExists(const RoadNetwork& network, std::int64_t sectionId, std::int64_t node) {
    // The range test guards the array access below. The wide signed parameters take the 8-bit ids
    // of branches and the 32-bit ids of spawn points without changing their value.
    if (sectionId < 0 || sectionId >= kRoadSectionIds) return false;
    const int position = network.byId[static_cast<std::size_t>(sectionId)];
    if (position < 0) return false;
    const auto count = static_cast<std::int64_t>(network.sections[static_cast<std::size_t>(position)].nodes.size());
    return node >= 0 && node < count;
}

// Works on the finished network, so a bundle may store branches or spawn points ahead of the
// sections they name. The first bad reference throws.
void checkReferences(const ChunkFile& file, const RoadNetwork& network) {
    for (const RoadBranch& b : network.branches)
        if (!nodeExists(network, b.sectionA, b.nodeA) || !nodeExists(network, b.sectionB, b.nodeB))
            fail(file, "Abzweig zeigt ins Leere");
    for (const RoadSection& section : network.sections)
        for (const RoadNode& node : section.nodes)
            for (const std::uint8_t branch : node.branches)
                if (branch != kNoBranch && branch >= network.branches.size()) fail(file, "Abzweigindex außerhalb");
    for (const RoadSpawnPoint& s : network.spawnPoints) {
        // The bound is tested first because the right-hand side indexes byId with the raw value
        // from the file.
        if (s.section >= static_cast<std::uint32_t>(kRoadSectionIds) || network.byId[s.section] < 0)
            fail(file, "Spawnpunkt ohne Sektion");
        // A spawn point may leave either node out with -1, whereas branches and junctions need
        // both of theirs.
        for (const std::int16_t node : {s.nodeA, s.nodeB})
            if (node != -1 && !nodeExists(network, s.section, node)) fail(file, "Spawnpunkt-Knoten außerhalb");
    }
    for (const RoadJunction& j : network.junctions)
        if (!nodeExists(network, j.sectionA, j.nodeA) || !nodeExists(network, j.sectionB, j.nodeB))
            fail(file, "Kreuzung zeigt ins Leere");
}

}  // namespace

const RoadSection* RoadNetwork::section(int id) const {
    if (id < 0 || id >= kRoadSectionIds) return nullptr;
    const int position = byId[static_cast<std::size_t>(id)];
    // The pointer aims into `sections` and lasts only as long as that vector is left unchanged.
    return position < 0 ? nullptr : &sections[static_cast<std::size_t>(position)];
}

RoadNetwork loadRoadNetwork(const ChunkFile& trackBundle) {
    RoadNetwork network;
    // byId starts as zeros, and 0 is a valid position; without this fill every id would look taken
    // and readSections would reject the first section as a repeat.
    network.byId.fill(-1);
    try {
        for (const Chunk& chunk : children(trackBundle, trackBundle.view())) {
            const ByteView bytes(chunk.data, chunk.size);
            switch (chunk.id) {
            case kRoadSectionsId: readSections(trackBundle, bytes, network); break;
            case kRoadBranchesId:
                readRecords(trackBundle, bytes, kRoadBranchSize, "Abzweige 0x34122 nicht in 32-Byte-Schritten",
                            [&](ByteView r) { network.branches.push_back(readBranch(r)); });
                break;
            case kRoadJunctionsId:
                readRecords(trackBundle, bytes, kRoadJunctionSize, "Kreuzungen 0x34123 nicht in 0x170-Schritten",
                            [&](ByteView r) { network.junctions.push_back(readJunction(r)); });
                break;
            case kRoadSpawnPointsId:
                readRecords(trackBundle, bytes, kRoadSpawnPointSize, "Spawnpunkte 0x34124 nicht in 0x108-Schritten",
                            [&](ByteView r) { network.spawnPoints.push_back(readSpawnPoint(r)); });
                break;
            // The bundle holds other kinds of chunk as well, and they are passed over.
            default: break;
            }
        }
    } catch (const DataRangeError& error) {
        // A section cut short: named like every other fault of the table.
        fail(trackBundle, error.what());
    }
    checkReferences(trackBundle, network);
    return network;
}

}  // namespace velk
