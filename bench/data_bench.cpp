// velk-bench: how fast the data layer turns files into bytes and chunks.
// Meaningful only from an optimised build without sanitizers.
#include "bench/sample_bundle.h"
#include "engine/data/chunk.h"
#include "engine/data/jdlz.h"
#include "tools/gamegen/jdlz_encoder.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

// 4 MiB for the two codecs and 10 MiB for the chunk walk are the sizes asked for; the rates use
// the size of the data actually returned.
constexpr std::size_t kCodecBytes = 4u << 20;
constexpr std::size_t kWalkBytes = 10u << 20;

// One input for JDLZ and zlib, so their speeds and ratios compare directly.
const std::vector<std::uint8_t>& codecInput() {
    static const std::vector<std::uint8_t> bytes = velk::bench::sampleBundle(kCodecBytes);
    return bytes;
}

void BM_JdlzDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& original = codecInput();
    const std::vector<std::uint8_t> stream = velk::gamegen::compressJdlz(original);
    // Checked once before timing, so a decoder with wrong output reports an error instead of a
    // speed.
    if (velk::decompressJdlz(stream.data(), stream.size()) != original) {
        state.SkipWithError("JDLZ round trip differs");
        return;
    }
    for (auto _ : state) {
        std::vector<std::uint8_t> out = velk::decompressJdlz(stream.data(), stream.size());
        benchmark::DoNotOptimize(out.data());
    }
    // Counts decompressed bytes, not the stream's. `ratio` is compressed over original size: 0.25
    // means a quarter.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(original.size());
}
BENCHMARK(BM_JdlzDecode)->Unit(benchmark::kMillisecond);

// zlib's inflate into a buffer allocated per run, as the JDLZ decoder does.
void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<std::uint8_t>& original = codecInput();
    // `packedSize` goes in as the buffer's capacity, the worst case for this input, and comes back
    // as the stream's real length, to which `packed` is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(original.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, original.data(), static_cast<uLong>(original.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK) {
        state.SkipWithError("compress2 failed");
        return;
    }
    packed.resize(packedSize);
    for (auto _ : state) {
        std::vector<std::uint8_t> out(original.size());
        // uncompress overwrites this with the length produced, so it must be set to the capacity
        // again in every pass.
        uLongf outSize = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &outSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
            outSize != original.size()) {
            state.SkipWithError("uncompress failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
    state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(original.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_ChunkWalk(benchmark::State& state) {
    const velk::ChunkFile file("bench.bun", velk::bench::sampleBundle(kWalkBytes));
    std::size_t chunks = 0;
    for (auto _ : state) {
        // Reset in each pass, so after the loop it holds the chunks of a single walk, which the
        // item count multiplies by the iterations.
        chunks = 0;
        std::uint32_t ids = 0;
        velk::walk(file, [&](const velk::Chunk& chunk, int depth) {
            // Using each id and depth gives the walk a result that DoNotOptimize keeps alive;
            // unsigned wrap-around does no harm.
            ids += chunk.id + static_cast<std::uint32_t>(depth);
            ++chunks;
        });
        benchmark::DoNotOptimize(ids);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * chunks));
}
BENCHMARK(BM_ChunkWalk)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines the program's main, which runs every benchmark registered by the sources linked with it;
// no other source may define one.
BENCHMARK_MAIN();
