// velk-bench: what the world renderer asks of the device for one frame of the
// demo city from a few cameras (counted by a device that only counts), and how
// long its choices take without a device.
#include "engine/render/world_renderer.h"
#include "engine/render/texture_pack.h"
#include "tools/gamegen/demo_city.h"
#include "tools/gamegen/game_folder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using namespace velk;

// A device that draws nothing and adds up calls. Related calls share a counter: both kinds of
// constants, both kinds of draws, and alpha, depth and pass defaults as states.
class CountingDevice final : public WorldDevice {
public:
    void setViewProjection(const Mat4&, const Mat4&) override {}
    void setProgram(int, bool) override { ++programs; }
    // Counts the call, not the number of constants it carries.
    void setVertexConstants(std::uint32_t, const float*, std::uint32_t) override { ++constants; }
    void setPixelConstants(std::uint32_t, const float*, std::uint32_t) override { ++constants; }
    void bindMesh(std::int32_t, std::uint32_t) override { ++meshes; }
    void setAlpha(bool, BlendMode) override { ++states; }
    // Every texture counts as present, so the figures do not depend on what was loaded.
    bool hasTexture(std::uint32_t) const override { return true; }
    void setSurfaceTexture(std::uint32_t) override { ++textures; }
    void drawGroup(std::int32_t, const DrawGroup&) override { ++draws; }
    void drawQuad(const std::array<QuadVertex, 4>&) override { ++draws; }
    void setDepth(bool, bool) override { ++states; }
    void setPassDefaults() override { ++states; }
    // Reports success, so the device never turns a reflection pass down.
    bool beginReflection() override { return true; }
    void endReflection() override {}
    void releaseTargets() override {}
    void resetState() override {}
    std::uint64_t programs = 0, constants = 0, meshes = 0, states = 0, textures = 0, draws = 0;
};

class CountingAssets final : public TrackAssets {
public:
    void addTextures(const ChunkFile&) override {}
    bool hasTexture(std::uint32_t) const override { return true; }
    // Hands out 0, 1, 2 and so on, giving each mesh its own number without keeping the model.
    std::int32_t addMesh(const Model&) override { return meshes++; }
    std::int32_t meshes = 0;
};

TrackWorld& demoWorld() {
    // Declared before the world that is built on it, so it is destroyed after the world.
    static CountingAssets assets;
    static std::unique_ptr<TrackWorld> world = [] {
        const auto root = std::filesystem::temp_directory_path() / "velk-bench-demo-game";
        // Clears what an earlier run left behind, so the world loads only files written just now.
        // A folder that does not exist is no error here.
        std::filesystem::remove_all(root);
        gamegen::writeDemoGame(root);
        return std::make_unique<TrackWorld>(assets, root.string(), 1001);
    }();
    return *world;
}

// Cameras: 0 the start straight, 1 a corner, 2 high above the city.
WorldFrameView cameraOf(int which, int reflection) {
    const gamegen::CityLayout layout = gamegen::demoCityLayout();
    // Camera 1 stands a fifth of the way round the circuit; the others begin at its start.
    gamegen::CircuitPoint p = gamegen::circuitPointAt(layout, which == 1 ? layout.circuitLength() * 0.2f : 0.0f);
    float z = 1.5f;
    // Camera 2 leaves the circuit for a place 50 units outside the city's lowest corner, turned
    // 0.6 radians to look across it.
    if (which == 2) p = {layout.minX() - 50, layout.minY() - 50, 0.6f}, z = 80;
    WorldFrameView v;
    v.position = {p.x, p.y, z};
    v.direction = {std::cos(p.heading), std::sin(p.heading), which == 2 ? -0.3f : 0.0f};
    // Needed for camera 2, whose downward tilt of -0.3 makes the vector about 1.044 long; the
    // others already have length one.
    v.direction = v.direction / length(v.direction);
    v.view = lookAlong(v.position, v.direction, {0, 0, 1});
    // A vertical half angle of 0.5 radians gives a scale of about 1.83; multiplied by 0.75 for a
    // 4:3 picture, the horizontal scale is about 1.37.
    v.projection = perspective(1.0f / std::tan(0.5f) * 0.75f, 1.0f / std::tan(0.5f), 0.5f, 6000);
    v.viewportWidth = 640;
    v.reflection = reflection;
    return v;
}

void BM_WorldFrame(benchmark::State& state) {
    // Fetched before the loop, so writing and loading the demo game stays out of the timing.
    TrackWorld& world = demoWorld();
    const WorldFrameView view = cameraOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // One device and one renderer serve all iterations, so the counts are totals and are divided
    // by the number of frames below.
    CountingDevice device;
    WorldRenderer renderer(device);
    for (auto _ : state) renderer.drawWorld(world, view);
    const double frames = static_cast<double>(state.iterations());
    state.counters["draws"] = static_cast<double>(device.draws) / frames;
    state.counters["programs"] = static_cast<double>(device.programs) / frames;
    state.counters["meshes"] = static_cast<double>(device.meshes) / frames;
    state.counters["constants"] = static_cast<double>(device.constants) / frames;
    state.counters["textures"] = static_cast<double>(device.textures) / frames;
    state.counters["states"] = static_cast<double>(device.states) / frames;
    // Taken from the last frame alone, so it is not divided; the view is the same in every frame.
    state.counters["items"] = renderer.lastFrame().items;
}
// Runs all six pairs: the first list feeds range(0), the camera, and the second range(1), the
// reflection setting.
BENCHMARK(BM_WorldFrame)->ArgsProduct({{0, 1, 2}, {0, 2}})->ArgNames({"camera", "reflection"});

}  // namespace
