// velk-bench: the generated cities. Collision queries where the cars drive on
// the demo city, and loading a large city from its track bundle and stream
// files.
#include "engine/data/file_access.h"
#include "engine/render/texture_pack.h"
#include "engine/world/track_collision.h"
#include "engine/world/track_world.h"
#include "tools/gamegen/city_generator.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/track_list_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using namespace velk;

// Built on the first call and shared by both collision benchmarks, which call it before their
// timed loops. The collision goes through the chunk writer and back through the chunk reader, so
// the queries run on data loaded from chunk bytes.
const TrackCollision& demoCollision() {
    static const TrackCollision collision = [] {
        gamegen::ChunkWriter w;
        gamegen::writeCollision(w, gamegen::buildCity(gamegen::demoCityOptions()).collision);
        return TrackCollision(makeChunkFile("demo", w.finish()));
    }();
    return collision;
}

// Points on and beside the circuit, at wheel height.
std::vector<Vec3> circuitPoints(std::size_t count) {
    const gamegen::CityLayout layout = gamegen::demoCityLayout();
    std::vector<Vec3> points;
    std::uint32_t state = 777;
    for (std::size_t i = 0; i < count; ++i) {
        // A linear congruential generator modulo 2^32 with a fixed start: both benchmarks get the
        // same points in every run.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; divided by 2^24 they
        // give a fraction from 0 to just below 1, here of the circuit's length.
        const float along = static_cast<float>(state >> 8) / 16777216.0f * layout.circuitLength();
        state = state * 1664525u + 1013904223u;
        // Spreads the points evenly to both sides, up to 1.5 past the road's edge. With a half
        // width of 6, a fraction of 0.75 gives 0.25 * 2 * 7.5 = 3.75.
        const float side = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * 2 * (layout.roadHalfWidth + 1.5f);
        const gamegen::CircuitPoint p = gamegen::circuitPointAt(layout, along);
        // Moves the point along the normal (-sin, cos) of the heading: at heading 0 a positive
        // `side` shifts it towards +y.
        points.push_back({p.x - std::sin(p.heading) * side, p.y + std::cos(p.heading) * side, 0.35f});
    }
    return points;
}

void BM_GroundHeightDemoCity(benchmark::State& state) {
    const TrackCollision& collision = demoCollision();
    // The count must stay a power of two and match the mask 4095 below, which wraps the index
    // without a division.
    const std::vector<Vec3> points = circuitPoints(4096);
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        GroundContact contact;
        found += collision.groundAt(points[i++ & 4095], contact);
        benchmark::DoNotOptimize(contact);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["polygons"] = static_cast<double>(collision.polygonCount());
}
BENCHMARK(BM_GroundHeightDemoCity);

void BM_SphereContactsDemoCity(benchmark::State& state) {
    const TrackCollision& collision = demoCollision();
    std::vector<Vec3> points = circuitPoints(4096);
    // Kept outside the loop so that its storage can be reused from query to query.
    std::vector<WallContact> contacts;
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        total += collision.sphereContacts(points[i++ & 4095], 1.2f, kKindWall, contacts);
        benchmark::DoNotOptimize(contacts.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["contacts"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SphereContactsDemoCity);

// Decodes the images as the device layer would before uploading them, and
// counts the models.
class DecodingAssets final : public TrackAssets {
public:
    // Adding up the pixel sizes uses every decoded image, and the total goes to DoNotOptimize in
    // BM_TrackLoad.
    void addTextures(const ChunkFile& file) override {
        for (const TextureImage& image : loadTextureImages(file)) bytes += image.pixels.size();
    }
    // Answers yes to every id, so the loader never meets a missing texture here.
    bool hasTexture(std::uint32_t) const override { return true; }
    // Drops the model and hands out 0, 1, 2 and so on as handles, unique within one
    // DecodingAssets.
    std::int32_t addMesh(const Model&) override { return meshes++; }
    std::size_t bytes = 0;
    std::int32_t meshes = 0;
};

// A city of 34 x 34 blocks: thousands of blocks and tens of thousands of placements.
const std::string& largeCity() {
    static const std::string folder = [] {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "velk-bench-large-city";
        // Clears the folder of an earlier run, whose files would otherwise count in BM_TrackLoad's
        // byte total.
        std::filesystem::remove_all(root);
        gamegen::CityOptions options;
        options.layout.blockColumns = 34;
        options.layout.blockRows = 34;
        // This number has to agree with the entry in the track list below and with the 77
        // BM_TrackLoad passes to TrackWorld; the region is likewise shared through `options`.
        options.trackNumber = 77;
        options.region = "GROSS";
        options.collision = false;
        options.optionalSections = {};
        gamegen::ChunkWriter global;
        gamegen::TrackEntry track;
        track.name = "Gross";
        track.region = options.region;
        track.number = 77;
        const std::vector<gamegen::TrackEntry> tracks{track};
        gamegen::writeTrackList(global, tracks);
        const std::vector<std::uint8_t> bytes = global.finish();
        gamegen::writeGameFile(root, "Global\\GLOBALB.BUN", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        gamegen::writeCityFiles(root, options, gamegen::buildCity(options));
        return root.string();
    }();
    return folder;
}

void BM_TrackLoad(benchmark::State& state) {
    const std::string& folder = largeCity();
    std::uint64_t bytes = 0;
    // Sums all regular files below the folder, the track list included. The reported rate is
    // therefore based on the folder's size, not on a count of bytes read.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) bytes += entry.file_size();
    std::size_t placements = 0, blocks = 0;
    for (auto _ : state) {
        // New assets and a new world make each pass a full load. `world` is declared second and so
        // destroyed first, while the assets it was given still exist; both destructors fall within
        // the timed pass.
        DecodingAssets assets;
        const TrackWorld world(assets, folder, 77);
        placements = world.counts().placements;
        blocks = world.counts().blocks;
        benchmark::DoNotOptimize(assets.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["placements"] = static_cast<double>(placements);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_TrackLoad)->Unit(benchmark::kMillisecond);

}  // namespace
