/*
 * Flattens road entries into binary records and hands them to a ChunkWriter as four chunks. Each
 * byte function builds one chunk body on its own, placing fields at fixed offsets in a RecordBytes
 * and appending it to the output, and writeRoadNetwork writes the results in id order. The put
 * calls name no type, so it is deduced from the entry's member: changing a member's type in the
 * header also changes what is stored.
 */
#include "tools/gamegen/road_network_writer.h"

#include "tools/gamegen/record_bytes.h"

namespace velk::gamegen {
namespace {

constexpr std::size_t kSectionHeader = 636;
constexpr std::size_t kNode = 136;

// The twelve 16-bit lanes fill bytes 82 to 105 and the twelve lane bytes fill 117 to 128, ending
// right before the branch bytes at 129 and 130.
RecordBytes nodeRecord(const RoadNodeEntry& n) {
    RecordBytes r(kNode);
    for (std::size_t i = 0; i < 3; ++i) r.put(4 * i, n.position[i]);
    r.put(12, n.across[0]);
    r.put(16, n.across[1]);
    r.put(20, n.along[0]);
    r.put(24, n.along[1]);
    r.put(56, n.value56);
    for (std::size_t i = 0; i < 12; ++i) {
        r.put(82 + 2 * i, n.lanes[i]);
        r.put(117 + i, n.laneBytes[i]);
    }
    r.put(129, n.branches[0]);
    r.put(130, n.branches[1]);
    r.put(132, n.value132);
    return r;
}

template <std::size_t N>
void putWords(RecordBytes& r, std::size_t offset, const std::array<std::uint32_t, N>& words) {
    for (std::size_t i = 0; i < N; ++i) r.put(offset + 4 * i, words[i]);
}

}  // namespace

// Sections differ in length, since the nodes follow their header directly: two nodes make 636 + 2
// * 136 = 908 bytes.
std::vector<std::uint8_t> roadSectionBytes(const std::vector<RoadSectionEntry>& sections) {
    std::vector<std::uint8_t> out;
    for (const RoadSectionEntry& s : sections) {
        RecordBytes header(kSectionHeader);
        header.put(10, s.id);
        header.put(12, s.value12);
        // A set nodeCount wins even when it disagrees with the nodes, all of which are still
        // written below.
        header.put(16, s.nodeCount.value_or(static_cast<std::int16_t>(s.nodes.size())));
        for (std::size_t i = 0; i < 12; ++i) header.put(624 + i, s.flags[i]);
        append(out, header);
        for (const RoadNodeEntry& n : s.nodes) append(out, nodeRecord(n));
    }
    return out;
}

std::vector<std::uint8_t> roadBranchBytes(const std::vector<RoadBranchEntry>& branches) {
    std::vector<std::uint8_t> out;
    for (const RoadBranchEntry& b : branches) {
        RecordBytes r(32);
        r.put(4, b.nodeA);
        r.put(6, b.nodeB);
        // One byte per section here, against 16 bits for a section's own id, so ids above 255
        // cannot be referred to.
        r.put(9, b.sectionA);
        r.put(10, b.sectionB);
        for (std::size_t i = 0; i < 3; ++i) r.put(11 + i, b.values11[i]);
        append(out, r);
    }
    return out;
}

std::vector<std::uint8_t> roadJunctionBytes(const std::vector<RoadJunctionEntry>& junctions) {
    std::vector<std::uint8_t> out;
    for (const RoadJunctionEntry& j : junctions) {
        RecordBytes r(368);
        r.put(4, j.sectionA);
        r.put(5, j.sectionB);
        r.put(8, j.nodeA);
        r.put(10, j.nodeB);
        append(out, r);
    }
    return out;
}

// From offset 112 the fields adjoin without gaps: three blocks of 32 bytes reach 208, sixteen
// bytes reach 224, and the last block ends at 256.
std::vector<std::uint8_t> roadSpawnBytes(const std::vector<RoadSpawnEntry>& spawnPoints) {
    std::vector<std::uint8_t> out;
    for (const RoadSpawnEntry& s : spawnPoints) {
        RecordBytes r(264);
        r.put(0, s.section);
        r.put(4, s.nodeA);
        r.put(6, s.nodeB);
        r.put(8, s.value8);
        r.put(12, s.value12);
        putWords(r, 16, s.values16);
        putWords(r, 112, s.values112);
        putWords(r, 144, s.values144);
        putWords(r, 176, s.values176);
        for (std::size_t i = 0; i < 16; ++i) r.put(208 + i, s.bytes208[i]);
        putWords(r, 224, s.values224);
        r.put(256, s.value256);
        append(out, r);
    }
    return out;
}

void writeRoadNetwork(ChunkWriter& bundle, const RoadNetworkEntries& network) {
    bundle.chunk(0x34121, roadSectionBytes(network.sections));
    bundle.chunk(0x34122, roadBranchBytes(network.branches));
    bundle.chunk(0x34123, roadJunctionBytes(network.junctions));
    bundle.chunk(0x34124, roadSpawnBytes(network.spawnPoints));
}

}  // namespace velk::gamegen
