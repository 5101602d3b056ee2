// velk-audio-fuzz-seeds <corpus folder>: small valid sample banks, stream
// banks and OLMEK-XA data for the fuzzers, written into <corpus folder>/
// sample-bank/, stream-bank/ and xa-decode/.
#include "tools/gamegen/sample_bank_writer.h"
#include "tools/gamegen/seed_tool.h"
#include "tools/gamegen/stream_bank_writer.h"
#include "tools/gamegen/xa_encoder.h"

#include <cmath>
#include <filesystem>

namespace {

using namespace velk::gamegen;
namespace fs = std::filesystem;

std::vector<std::int16_t> wave(int count, int channels, double step) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<std::int16_t>(9000.0 * std::sin(i * step * (c + 1)) + 800.0 * std::sin(i * 1.3)));
    return out;
}

void writeSeeds(const fs::path& root) {
    const fs::path banks = root / "sample-bank";
    saveSeed(banks, "empty.abk", writeSampleBank({}));
    saveSeed(banks, "pcm-stereo-and-xa.abk",
             writeSampleBank({pcmSlot(22050, 2, wave(40, 2, 0.2)), std::nullopt, xaSlot(11025, wave(70, 1, 0.1))}));
    saveSeed(banks, "looping-xa.abk", writeSampleBank({std::nullopt, withLoop(xaSlot(22050, wave(90, 1, 0.3)), 10, 80)}));

    // The fuzzer reads the first two bytes as the count and the third as the
    // stride before the blocks.
    const fs::path xa = root / "xa-decode";
    XaEncoderState state;
    std::vector<std::uint8_t> compressed{56, 0, 1};
    const auto blocks = encodeXa(wave(56, 1, 0.15), state);
    compressed.insert(compressed.end(), blocks.begin(), blocks.end());
    saveSeed(xa, "compressed.bin", compressed);
    XaEncoderState rawState;
    std::vector<std::uint8_t> raw{40, 0, 2};
    const auto rawBlocks = encodeXaRaw(wave(40, 1, 0.4), rawState);
    raw.insert(raw.end(), rawBlocks.begin(), rawBlocks.end());
    saveSeed(xa, "raw.bin", raw);

    const fs::path streams = root / "stream-bank";
    saveSeed(streams, "mono-and-stereo.ast",
             writeStreamBank({{22050, 1, wave(200, 1, 0.1)}, {11025, 2, wave(150, 2, 0.05)}}));
    std::vector<std::uint8_t> withTail = writeStreamBank({{44100, 1, wave(60, 1, 0.3)}});
    withTail.resize(withTail.size() + 16, 0);
    saveSeed(streams, "zero-tail.ast", withTail);
}

}  // namespace

int main(int argc, char** argv) { return runSeedTool(argc, argv, "velk-audio-fuzz-seeds", writeSeeds); }
