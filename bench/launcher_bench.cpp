// velk-bench: the dialogs' PNG screenshots. The project's own deflate (fixed
// codes, greedy matching) against zlib at level 6 on the same filtered rows of
// a real launcher screenshot: the size ratio and the speed of each.
#include "common/deflate.h"
#include "common/png_writer.h"
#include "tests/unit/support/png_reader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The Developer tab of the launcher as Wine showed it (a file the launcher
// wrote); decoded with zlib so the measurement starts from its pixels.
const velk::test::PngPicture& dialogShot() {
    static const velk::test::PngPicture picture = [] {
        std::ifstream in(VELK_LAUNCHER_BENCH_DATA "/launcher-developer-tab.png", std::ios::binary);
        return velk::test::readPng(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }();
    return picture;
}

const std::string& filtered() {
    static const std::string rows = [] {
        const velk::test::PngPicture& picture = dialogShot();
        return picture.error.empty() ? velk::filteredRows(picture.width, picture.height, picture.rgb) : std::string();
    }();
    return rows;
}

std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

size_t zlibSize(const std::string& input) {
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(input.data()), static_cast<uLong>(input.size()), 6);
    return size;
}

// Compresses the screenshot's filtered rows with `compress` (which returns the
// stream's size) and reports the bytes per second and the stream size.
template <class Compress>
size_t measureCompression(benchmark::State& state, Compress compress) {
    const std::string& rows = filtered();
    if (rows.empty()) {
        state.SkipWithError("screenshot not readable");
        return 0;
    }
    size_t size = 0;
    for (auto _ : state) {
        size = compress(rows);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
    state.counters["bytes"] = static_cast<double>(size);
    return size;
}

void BM_PngDeflate(benchmark::State& state) {
    const size_t size = measureCompression(state, [](const std::string& rows) {
        return velk::zlibCompress(bytes(rows)).size();
    });
    if (size) state.counters["vs_zlib6"] = static_cast<double>(size) / static_cast<double>(zlibSize(filtered()));
}
BENCHMARK(BM_PngDeflate)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel6(benchmark::State& state) { measureCompression(state, zlibSize); }
BENCHMARK(BM_ZlibLevel6)->Unit(benchmark::kMillisecond);

// The whole screenshot file: filters and compression.
void BM_PngEncode(benchmark::State& state) {
    const velk::test::PngPicture& picture = dialogShot();
    if (!picture.error.empty()) {
        state.SkipWithError("screenshot not readable");
        return;
    }
    for (auto _ : state) {
        auto png = velk::encodePng(picture.width, picture.height, picture.rgb);
        benchmark::DoNotOptimize(png->data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * picture.rgb.size()));
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond);

}  // namespace
