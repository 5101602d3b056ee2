// velk-race-fuzz-seeds <corpus folder>: race-rule runs for the route-rules
// fuzzer, written into <corpus folder>/route-rules/: the demo tracks' route
// networks and a small rectangle with zones of every kind, each with cars
// driving along the route for a few hundred frames.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_tracks.h"
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/track_routes_writer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

struct Point {
    float x, y;
};

// Copies the float's bytes in the host's order.
void putFloat(std::vector<std::uint8_t>& out, float v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// Header, bundle, then frames in which car k drives along `path` at its own
// pace; `action(frame)` gives each frame's action byte.
std::vector<std::uint8_t> run(std::uint8_t flags, std::int8_t laps, const std::vector<std::uint8_t>& bundle,
                              const std::vector<Point>& path, int frames, std::uint8_t (*action)(int)) {
    // Bits 4 and 5 of the flags hold the number of cars less one: 0x11 gives two cars, 0x30 gives
    // four. The frame data below must contain exactly that many car records.
    const int cars = ((flags >> 4) & 3) + 1;
    // The header takes 8 bytes: flags, laps, two zeros and the bundle's size, low byte first.
    std::vector<std::uint8_t> out{flags, static_cast<std::uint8_t>(laps), 0, 0};
    const auto size = static_cast<std::uint32_t>(bundle.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    out.insert(out.end(), bundle.begin(), bundle.end());
    // The path must have at least one point, because its size is the divisor in fmod and in the
    // index below.
    const float n = static_cast<float>(path.size());
    for (int f = 0; f < frames; ++f) {
        out.push_back(f == 0 ? 192 : 4);  // the countdown in one frame, then 1/16 s
        out.push_back(action(f));
        for (int k = 0; k < cars; ++k) {
            // Position along the closed polyline, fraction by fraction.
            const float s = std::fmod(static_cast<float>(f) * (0.3f + 0.03f * static_cast<float>(k)), n);
            // `s` counts path segments, not distance: in frame 10 car 1 is at 10 * 0.33 = 3.3, so
            // 0.3 of the way from point 3 to point 4. Cars thus cover long segments faster,
            // although the velocity written below stays at 30.
            const auto i = static_cast<std::size_t>(s);
            const Point a = path[i % path.size()];
            // Wraps from the last point to the first, which closes the loop.
            const Point b = path[(i + 1) % path.size()];
            const float t = s - static_cast<float>(i);
            const float dx = b.x - a.x, dy = b.y - a.y;
            // Two equal neighbours, such as a closing node on the first one, give a length of 0.
            // The lower bound avoids the division by zero and the direction becomes 0, 0.
            const float len = std::max(std::hypot(dx, dy), 1e-3f);
            // Seven floats per car: position, flat direction and velocity, which is the direction
            // times 30. A frame with four cars is 2 + 4 * 28 = 114 bytes.
            putFloat(out, a.x + dx * t);
            putFloat(out, a.y + dy * t);
            putFloat(out, 0);
            putFloat(out, dx / len);
            putFloat(out, dy / len);
            putFloat(out, dx / len * 30);
            putFloat(out, dy / len * 30);
        }
    }
    return out;
}

std::uint8_t noAction(int) { return 0; }
// Two actions in every 40 frames. Frames 20, 100 and 180 give 0x10, frames 60 and 140 give 0x11,
// and 0x21 follows ten frames after each.
std::uint8_t resets(int frame) { return frame % 40 == 20 ? 0x10 | (frame / 40 % 2) : frame % 40 == 30 ? 0x21 : 0; }
std::uint8_t dropOut(int frame) { return frame == 100 ? 0xC1 : 0; }

std::vector<Point> nodesOf(const std::vector<std::uint8_t>& bundle) {
    // The node records of the container: x and y at 0 and 4 of 20 bytes.
    std::vector<Point> points;
    // Searches byte by byte for the id instead of walking the chunks, so nesting and alignment do
    // not matter. The first match is used, and the result is empty when there is none.
    for (std::size_t at = 0; at + 8 <= bundle.size(); ++at) {
        std::uint32_t id;
        std::memcpy(&id, bundle.data() + at, 4);
        if (id != 0x34149) continue;
        std::uint32_t size;
        std::memcpy(&size, bundle.data() + at + 4, 4);
        // Stops at the end of the chunk or of the bundle, whichever comes first, and ignores a
        // tail shorter than one record.
        for (std::size_t r = at + 8; r + 20 <= at + 8 + size && r + 20 <= bundle.size(); r += 20) {
            Point p;
            std::memcpy(&p.x, bundle.data() + r, 4);
            std::memcpy(&p.y, bundle.data() + r + 4, 4);
            points.push_back(p);
        }
        break;
    }
    return points;
}

std::vector<std::uint8_t> rectangle() {
    std::vector<RouteNodeEntry> nodes;
    const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    float d = 0;
    // Gives each corner its distance along the route: 0, 100, 150 and 250. The last side brings
    // `d` to 300, the length given to the route below.
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(RouteNodeEntry{corners[i].x, corners[i].y, 0, 0, {}, d});
        d += i % 2 == 0 ? 100.0f : 50.0f;
    }
    nodes.push_back(nodes[0]);  // a closing node on the first
    // The direction's floats are stored as raw bits because the values are 32-bit words. The
    // corners run around the rectangle in order, not row by row.
    auto zone = [](std::uint32_t kind, float x0, float y0, float x1, float y1, float dx, float dy) {
        ZoneEntry z;
        z.values0 = {kind, std::bit_cast<std::uint32_t>(dx), std::bit_cast<std::uint32_t>(dy), 0, 0, 0};
        z.point28 = {50, 50, 0};
        z.corners = {{{x0, y0}}, {{x1, y0}}, {{x1, y1}}, {{x0, y1}}};
        return z;
    };
    // One zone of each kind 0 to 3, all touching the path so that the cars meet them. The
    // directions of kinds 1 and 3 match the travel there: up the right side and back along the
    // top.
    const std::vector<ZoneEntry> zones{zone(0, -5, -5, 5, 5, 0, 0), zone(1, 90, 10, 110, 40, 0, 1),
                                       zone(2, 40, -5, 60, 5, 0, 0), zone(3, 40, 45, 60, 55, -1, 0)};
    const std::vector<RouteEntry> routes{RouteEntry{1, 0, 5, 0, 0, 300.0f, 0}};
    ChunkWriter w;
    writeRouteContainer(w, routes, nodes, zones);
    const std::vector<MarkerEntry> markers{{"ForwardStartLine", 0, 10, 0, 0, 0},
                                           {"ForwardStartingPosition", 0, 5, 2, 0, 0},
                                           {"ForwardStartingPosition", 1, 5, -2, 0, 0}};
    writeMarkers(w, markers);
    return w.finish();
}

void writeSeeds(const fs::path& root) {
    const fs::path folder = root / "route-rules";
    ChunkWriter w1001;
    writeDemoTrack1001Routes(w1001);
    const std::vector<std::uint8_t> track1001 = w1001.finish();
    ChunkWriter w1002;
    writeDemoTrack1002Routes(w1002);
    const std::vector<std::uint8_t> track1002 = w1002.finish();
    const std::vector<std::uint8_t> small = rectangle();

    const std::vector<Point> loop1001 = nodesOf(track1001);
    std::vector<Point> straight1002 = nodesOf(track1002);
    // Keeps the first 53 nodes; a shorter list would be padded with points at the origin. Even the
    // slowest car reaches 0.3 * 199 = 59.7 segments in 200 frames, so every car wraps from the
    // last kept node back to the first.
    straight1002.resize(53);
    const std::vector<Point> smallLoop = nodesOf(small);

    // The flags differ between runs to vary the rules, and their upper digit also sets the cars:
    // four for 0x30 and 0x34, three for 0x22, two for the others.
    saveSeed(folder, "circuit-1001.bin", run(0x30, 2, track1001, loop1001, 200, noAction));
    saveSeed(folder, "knockout-1001.bin", run(0x34, 3, track1001, loop1001, 200, dropOut));
    saveSeed(folder, "reversed-1001.bin", run(0x11, 1, track1001, loop1001, 200, resets));
    saveSeed(folder, "sprint-1002.bin", run(0x22, 0, track1002, straight1002, 200, noAction));
    saveSeed(folder, "zones.bin", run(0x10, 2, small, smallLoop, 200, resets));
    saveSeed(folder, "zones-off.bin", run(0x18, 1, small, smallLoop, 100, noAction));
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-race-fuzz-seeds", writeSeeds); }
