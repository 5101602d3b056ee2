// Reads arbitrary bytes as a track bundle's collision and runs every query
// around the polygons it found, so that the lists and the tree are followed.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/world/track_collision.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

static volatile float sink;

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bin", std::vector<std::uint8_t>(data, data + size));
        const velk::TrackCollision collision(file);
        float sum = static_cast<float>(collision.polygonCount());
        std::vector<velk::WallContact> contacts;
        std::size_t probes = 0;
        for (const velk::CollisionPolygon& p : collision.polygons()) {
            if (++probes > 8) break;
            const velk::Vec3 c = p.corners[0];
            if (const auto hit = collision.heightBelow(c.x + 0.25f, c.y + 0.25f, c.z + 2)) sum += hit->height;
            velk::GroundContact contact;
            if (collision.groundAt(p.corners[2], contact)) sum += contact.normal.z;
            sum += static_cast<float>(collision.sphereContacts(c, 3.0f, 7, contacts));
            // Small spans, as the cars ask: a hostile tree may send every cell to one long list.
            velk::SegmentHit hit;
            if (collision.segmentHit(c + velk::Vec3{-3, -2, 1}, c + velk::Vec3{3, 2, -1}, 7, hit)) sum += hit.t;
            sum += static_cast<float>(collision.polygonsInRect(c.x - 16, c.y - 16, c.x + 16, c.y + 16).size());
        }
        sum += static_cast<float>(collision.wallOutline().size());
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
