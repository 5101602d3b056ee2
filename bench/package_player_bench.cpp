// One frame of a menu package: every object's script advanced and the quads
// of the visible objects built, for 1,000 objects in parent chains ten deep
// and, for comparison, the same objects without parents.
#include "engine/frontend/package_player.h"
#include "engine/render/font_set.h"
#include "tools/gamegen/package_writer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velk;
using namespace velk::gamegen;

class NoTextures final : public frontend::QuadTextures {
public:
    bool contains(std::uint32_t) const override { return false; }
    std::pair<std::uint32_t, std::uint32_t> size(std::uint32_t) const override { return {64, 64}; }
};

// 1,000 images, each with a looping script that moves it and fades it; with
// `chainLength` above 1 each object hangs under the one before it.
std::shared_ptr<const frontend::FEngPackage> package(int chainLength) {
    PackageSpec description;
    description.name = "Bench.fng";
    description.resources = {{"BENCH_TEX", 1}};
    for (std::uint32_t k = 0; k < 1000; ++k) {
        ObjectSpec o;
        o.name = "Object" + std::to_string(k);
        o.id = k + 1;
        o.resource = 0;
        const bool child = chainLength > 1 && k % static_cast<std::uint32_t>(chainLength) != 0;
        o.parent = child ? k : 0;
        o.data = child ? dataBlock(0xFFFFFFFF, 0.1f, 0.05f, 1, 1, -0.01f)
                       : dataBlock(0xFFFFFFFF, static_cast<float>(k % 40) * 15 - 300, static_cast<float>(k / 40) * 18 - 230,
                                   12, 12);
        ScriptSpec init;
        init.name = "INIT";
        init.length = 1000;
        init.flags = 1;
        TrackSpec move{0, 8, 1, 0, 7, {{0, {floatBits(0), floatBits(0)}}, {0, {0, 0}}, {1000, {floatBits(1), 0}}}, false};
        TrackSpec fade{6, 4, 1, 0, 3, {{0, {255}}, {0, {0}}, {500, {static_cast<std::uint32_t>(-100)}}, {1000, {0}}}, false};
        init.tracks = {move, fade};
        o.scripts = {init};
        description.objects.push_back(o);
    }
    const std::vector<std::uint8_t> bytes = packageBytes(description);
    return std::make_shared<const frontend::FEngPackage>(
        frontend::readPackage(ByteView(bytes.data(), static_cast<std::uint32_t>(bytes.size()))));
}

void frame(benchmark::State& state, int chainLength) {
    frontend::PackagePlayer player(package(chainLength));
    const NoTextures textures;
    const FontSet fonts;
    std::size_t quads = 0;
    for (auto _ : state) {
        player.update(16.0f);
        const std::vector<frontend::Quad> list = player.quads(textures, fonts, nullptr, RectF{0, 0, 1280, 960});
        quads = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["quads"] = static_cast<double>(quads);
}

void BM_PackagePlayerFrame(benchmark::State& state) { frame(state, 10); }
void BM_PackagePlayerFrameFlat(benchmark::State& state) { frame(state, 1); }

}  // namespace

BENCHMARK(BM_PackagePlayerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackagePlayerFrameFlat)->Unit(benchmark::kMicrosecond);
