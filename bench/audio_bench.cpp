// velk-bench: OLMEK-XA decoding against libavcodec's IMA ADPCM decoder on the
// same number of samples, and the mixer's work for one second of output.
#include "engine/audio/mixer.h"
#include "engine/audio/xa_codec.h"
#include "tools/gamegen/xa_encoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef VELK_BENCH_LIBAVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
}
#endif

namespace {

// Samples decoded per iteration by both decoders: ten seconds of 22050 Hz.
constexpr std::uint32_t kDecodeSamples = 28 * 7875;

// Two sines plus Gaussian noise from a fixed seed, so repeated runs of a build encode the same
// samples. The sines peak at 14000 together, which leaves 18767 below the 16-bit limit, about 46
// standard deviations of the noise, so the cast has room.
std::vector<std::int16_t> music(std::uint32_t count) {
    std::vector<std::int16_t> out(count);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 400.0);
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(9000.0 * std::sin(i * 0.031) + 5000.0 * std::sin(i * 0.17) + noise(random));
    return out;
}

void BM_XaDecode(benchmark::State& state) {
    velk::gamegen::XaEncoderState encoder;
    // Encoding stays outside the timed loop. `view` points into `blocks`, so `blocks` must stay
    // alive and unresized until the loop ends.
    const std::vector<std::uint8_t> blocks = velk::gamegen::encodeXa(music(kDecodeSamples), encoder);
    const velk::ByteView view(blocks.data(), static_cast<std::uint32_t>(blocks.size()));
    std::vector<std::int16_t> out(kDecodeSamples);
    for (auto _ : state) {
        // A new channel state for each pass, so no pass starts from what the one before left in
        // it.
        velk::audio::XaChannelState channel;
        benchmark::DoNotOptimize(velk::audio::decodeXaChannel(channel, view, 0, kDecodeSamples, out.data(), 1));
        // Makes the compiler assume `out` is read, so the decoder's writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kDecodeSamples);
    state.SetLabel("samples/s");
}
BENCHMARK(BM_XaDecode);

#ifdef VELK_BENCH_LIBAVCODEC
// Mono IMA ADPCM in WAV blocks of 1024 bytes: a 4-byte header and 2040 codes,
// 2041 samples a block; the codes are random, which costs the decoder no less
// than real ones.
void BM_ImaAdpcmDecodeLibavcodec(benchmark::State& state) {
    constexpr int kBlockBytes = 1024;
    // The header holds the first sample and each further byte two 4-bit codes: 1 + (1024 - 4) * 2
    // = 2041.
    constexpr std::uint32_t kBlockSamples = 2041;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) {
        state.SkipWithError("no IMA ADPCM decoder");
        return;
    }
    // Bare blocks come with no container to describe them, so rate, layout, block size and code
    // width must be set before the decoder is opened.
    context->sample_rate = 22050;
    av_channel_layout_default(&context->ch_layout, 1);
    context->block_align = kBlockBytes;
    context->bits_per_coded_sample = 4;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("IMA ADPCM decoder does not open");
        return;
    }
    // Rounds up: 220500 samples need 109 blocks, which hold 222469.
    const std::uint32_t blockCount = (kDecodeSamples + kBlockSamples - 1) / kBlockSamples;
    // libavcodec may read past a packet's end. Inside the buffer the next block covers that; the
    // extra bytes do it for the last one.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(blockCount) * kBlockBytes + AV_INPUT_BUFFER_PADDING_SIZE);
    std::mt19937 random(5);
    for (std::size_t b = 0; b < blockCount; ++b) {
        std::uint8_t* block = data.data() + b * kBlockBytes;
        block[0] = block[1] = 0;
        // The step table has 89 entries, so the index must stay within 0 to 88.
        block[2] = 20;  // step index
        block[3] = 0;
        for (int i = 4; i < kBlockBytes; ++i) block[i] = static_cast<std::uint8_t>(random());
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::int64_t samples = 0;
    // The context is not reset between passes; each block's header sets the predictor and step
    // index anew.
    for (auto _ : state) {
        std::uint32_t decoded = 0;
        for (std::uint32_t b = 0; b < blockCount; ++b) {
            packet->data = data.data() + static_cast<std::size_t>(b) * kBlockBytes;
            packet->size = kBlockBytes;
            avcodec_send_packet(context, packet);
            // Takes out all finished frames before the next block is sent; a nonzero result means
            // the decoder wants more input.
            while (avcodec_receive_frame(context, frame) == 0) {
                decoded += static_cast<std::uint32_t>(frame->nb_samples);
                benchmark::DoNotOptimize(frame->data[0]);
            }
        }
        samples += decoded;
    }
    // Counts the samples really decoded, so the rounding up to whole blocks does not distort the
    // rate.
    state.SetItemsProcessed(samples);
    state.SetLabel("samples/s, " + std::to_string(blockCount * kBlockSamples) + " a pass");
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}
BENCHMARK(BM_ImaAdpcmDecodeLibavcodec);
#endif

// One second of 44.1 kHz stereo in blocks of 441 frames (what the mixing
// thread writes per wake), 32 looping voices at pitch 1.3.
void BM_Mix32Voices(benchmark::State& state) {
    using namespace velk::audio;
    Mixer mixer(kOutputRate, nullptr);
    auto sound = std::make_shared<PcmSound>();
    sound->sampleRate = 22050;
    sound->channels = 1;
    sound->samples = music(22050);
    // The same 22050 values read as two channels are 11025 frames, a quarter of a second at 44100
    // Hz, so these voices loop more often than the mono ones.
    auto stereo = std::make_shared<PcmSound>(*sound);
    stereo->sampleRate = 44100;
    stereo->channels = 2;
    std::vector<std::shared_ptr<Voice>> voices;
    for (int v = 0; v < 32; ++v)
        voices.push_back(mixer.addVoice(std::make_unique<SampleSource>(v % 2 ? stereo : sound, true), 0.03f,
                                        v % kVolumeGroups, 1.3f));
    std::vector<std::int16_t> out(441 * 2);
    for (auto _ : state) {
        // 100 blocks of 441 frames make the 44100 frames of one second. The voices play on from
        // pass to pass.
        for (int block = 0; block < 100; ++block) mixer.mix(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kOutputRate);
    state.SetLabel("one second of output an iteration");
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);

}  // namespace
