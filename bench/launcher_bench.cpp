// velk-bench: the dialogs' PNG screenshots. The project's own deflate (fixed
// codes, greedy matching) against zlib at level 6 on the same filtered rows of
// a real launcher screenshot: the size ratio and the speed of each.
#include "common/deflate.h"
#include "common/png_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t bigEndian(const std::string& s, size_t at) {
    return (uint32_t{uint8_t(s[at])} << 24) | (uint32_t{uint8_t(s[at + 1])} << 16) | (uint32_t{uint8_t(s[at + 2])} << 8) |
           uint8_t(s[at + 3]);
}

int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The Developer tab of the launcher as Wine showed it (a file the launcher
// wrote); decoded with zlib so the measurement starts from its pixels.
Picture dialogShot() {
    std::ifstream in(VELK_LAUNCHER_BENCH_DATA "/launcher-developer-tab.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture picture;
    std::string idat;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = bigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") picture.width = bigEndian(png, at + 8), picture.height = bigEndian(png, at + 12);
        if (type == "IDAT") idat += png.substr(at + 8, length);
        at += 12 + length;
    }
    const size_t stride = size_t{picture.width} * 3;
    std::vector<uint8_t> rows((stride + 1) * picture.height);
    uLongf size = static_cast<uLongf>(rows.size());
    if (picture.width == 0 ||
        uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) !=
            Z_OK)
        return {};
    picture.rgb.resize(stride * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t kind = rows[y * (stride + 1)];
        const uint8_t* filtered = &rows[y * (stride + 1) + 1];
        uint8_t* out = &picture.rgb[y * stride];
        const uint8_t* up = y ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            int p = kind == 1 ? a : kind == 2 ? b : kind == 3 ? (a + b) / 2 : kind == 4 ? paeth(a, b, c) : 0;
            out[i] = uint8_t(filtered[i] + p);
        }
    }
    return picture;
}

const std::string& filtered() {
    static const std::string rows = [] {
        Picture picture = dialogShot();
        return picture.rgb.empty() ? std::string() : velk::filteredRows(picture.width, picture.height, picture.rgb);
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

void BM_PngDeflate(benchmark::State& state) {
    const std::string& rows = filtered();
    if (rows.empty()) {
        state.SkipWithError("screenshot not readable");
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        std::string stream = velk::zlibCompress(bytes(rows));
        size = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["vs_zlib6"] = static_cast<double>(size) / static_cast<double>(zlibSize(rows));
}
BENCHMARK(BM_PngDeflate)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel6(benchmark::State& state) {
    const std::string& rows = filtered();
    if (rows.empty()) {
        state.SkipWithError("screenshot not readable");
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        size = zlibSize(rows);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ZlibLevel6)->Unit(benchmark::kMillisecond);

// The whole screenshot file: filters and compression.
void BM_PngEncode(benchmark::State& state) {
    static const Picture picture = dialogShot();
    if (picture.rgb.empty()) {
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
