// velk-bench: decoding a 640 x 480 MAD key frame, and libavcodec's MPEG-1
// video decoder (one thread) on an intra-only stream of the same picture, size
// and bits per pixel, made in the same run with libavcodec's encoder.
#include "engine/movie/mad_decoder.h"
#include "tools/gamegen/mad_encoder.h"
#include "tools/gamegen/procedural_textures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#ifdef VELK_BENCH_LIBAVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#endif

namespace {

// Both sizes must stay even, because the chroma planes are half as wide and half as high.
constexpr int kWidth = 640, kHeight = 480;
constexpr std::uint8_t kQuantiser = 4;

// A street-like picture: brick, glass and concrete facades under a sky, a road
// in front, with the edges and texture of a real movie picture.
const velk::gamegen::YuvPicture& picture() {
    static const velk::gamegen::YuvPicture yuv = [] {
        using velk::gamegen::Pattern;
        // The order matters: the tile choice below takes 0 to 2 as house fronts, 3 as sky and 4 as
        // road.
        const Pattern facades[] = {Pattern::brick, Pattern::glass, Pattern::concrete, Pattern::sky, Pattern::road};
        std::vector<std::vector<std::uint8_t>> tiles;
        for (Pattern p : facades) tiles.push_back(velk::gamegen::patternPixels(p, 128, 128, 1));
        std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Houses are 96 pixels wide; the seventh and last gets only the remaining 64.
                const int house = x / 96;
                // Scatters the roof lines over rows 80 to 199 without a random generator: house 3
                // gives 159 % 120 = 39, so its top is row 119.
                const int top = 80 + (house * 53) % 120;
                // The road is tested first and takes rows 401 and below; above the roof comes sky,
                // and the rest is the house. At x = 300, y = 200 the house is 3, its top 119, so
                // the tile is 3 % 3 = 0, brick.
                const std::size_t tile = y > 400 ? 4 : y < top ? 3 : static_cast<std::size_t>(house % 3);
                // Tiles repeat every 128 pixels and have 4 bytes a pixel, of which the fourth is
                // not used.
                const std::uint8_t* p = tiles[tile].data() + 4 * ((y % 128) * 128 + x % 128);
                rgb[static_cast<std::size_t>(y * kWidth + x)] =
                    static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
            }
        return velk::gamegen::yuvFromRgb(kWidth, kHeight, rgb);
    }();
    return yuv;
}

// Encoded once: both MAD benchmarks decode it, and its size is the target for mpeg1Matching.
const std::vector<std::uint8_t>& madKeyFrame() {
    static const std::vector<std::uint8_t> chunk = [] {
        velk::gamegen::MadEncoderSettings settings;
        settings.quantiser = kQuantiser;
        return velk::gamegen::encodeKeyFrame(picture(), settings);
    }();
    return chunk;
}

// The 8.0 makes this a floating-point division: 38400 bytes over 307200 pixels are 1.0 bit per
// pixel.
double bitsPerPixel(std::size_t bytes) { return bytes * 8.0 / (kWidth * kHeight); }

void BM_MadDecodeKeyFrame(benchmark::State& state) {
    const std::vector<std::uint8_t>& chunk = madKeyFrame();
    // One decoder serves all passes. That works because a key frame does not build on an earlier
    // picture.
    velk::MadDecoder decoder;
    for (auto _ : state) {
        const velk::MadFrame& frame = decoder.decode(chunk.data(), chunk.size());
        benchmark::DoNotOptimize(frame.y.data());
        benchmark::ClobberMemory();
    }
    // kIsRate divides the count by the elapsed time, which gives pictures per second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bpp"] = bitsPerPixel(chunk.size());
}
BENCHMARK(BM_MadDecodeKeyFrame)->Unit(benchmark::kMillisecond);

// What the movie player does with every shown picture after decoding it.
void BM_MadConvertFrame(benchmark::State& state) {
    const std::vector<std::uint8_t>& chunk = madKeyFrame();
    velk::MadDecoder decoder;
    // Decoded once, so only the conversion is timed. The frame is held by reference: keep the
    // decoder alive and do not decode with it again while the loop runs.
    const velk::MadFrame& frame = decoder.decode(chunk.data(), chunk.size());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight));
    for (auto _ : state) {
        velk::convertFrame(frame, reinterpret_cast<std::uint8_t*>(pixels.data()), kWidth * 4);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MadConvertFrame)->Unit(benchmark::kMillisecond);

#ifdef VELK_BENCH_LIBAVCODEC
// One intra-only MPEG-1 picture of `picture()` at a fixed quantiser scale.
std::vector<std::uint8_t> mpeg1Picture(int qscale) {
    // An empty result means that there is no encoder or that it did not open; mpeg1Matching skips
    // such results.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) return {};
    context->width = kWidth;
    context->height = kHeight;
    // MPEG-1 allows only a fixed list of frame rates, and 25 is one of them.
    context->time_base = {1, 25};
    context->framerate = {25, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->gop_size = 0;  // every picture intra
    context->max_b_frames = 0;
    context->thread_count = 1;
    // Makes the encoder take its quantiser from the frame's `quality` instead of steering towards
    // a bit rate.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    std::vector<std::uint8_t> out;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        AVFrame* frame = av_frame_alloc();
        frame->width = kWidth;
        frame->height = kHeight;
        frame->format = AV_PIX_FMT_YUV420P;
        // Allocates the planes from the width, height and format, so these must be set first.
        av_frame_get_buffer(frame, 0);
        const velk::gamegen::YuvPicture& yuv = picture();
        // Copied row by row, because the frame's rows may be padded and `linesize` larger than the
        // picture's width.
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(yuv.y.data() + y * kWidth, kWidth, frame->data[0] + y * frame->linesize[0]);
        for (int y = 0; y < kHeight / 2; ++y) {
            // `y * kWidth / 2` is the start of row y in a plane 320 wide; the product is even, so
            // nothing is lost.
            std::copy_n(yuv.cb.data() + y * kWidth / 2, kWidth / 2, frame->data[1] + y * frame->linesize[1]);
            std::copy_n(yuv.cr.data() + y * kWidth / 2, kWidth / 2, frame->data[2] + y * frame->linesize[2]);
        }
        frame->pts = 0;
        // libavcodec takes the quality in lambda units, so the quantiser scale is converted.
        frame->quality = FF_QP2LAMBDA * qscale;
        AVPacket* packet = av_packet_alloc();
        avcodec_send_frame(context, frame);
        // The null frame marks the end of input. The encoder then gives out what it still holds,
        // and the loop below ends once that is drained.
        avcodec_send_frame(context, nullptr);
        while (avcodec_receive_packet(context, packet) == 0) {
            out.insert(out.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        av_frame_free(&frame);
    }
    avcodec_free_context(&context);
    return out;
}

// The MPEG-1 picture whose size comes closest to the MAD key frame's.
const std::vector<std::uint8_t>& mpeg1Matching() {
    static const std::vector<std::uint8_t> best = [] {
        std::vector<std::uint8_t> closest;
        // 1 to 31 is the full range of the MPEG-1 quantiser scale.
        for (int q = 1; q <= 31; ++q) {
            std::vector<std::uint8_t> candidate = mpeg1Picture(q);
            // Subtracts the smaller from the larger, as an unsigned difference would otherwise
            // wrap to a huge value.
            const auto distance = [](std::size_t a, std::size_t b) { return a > b ? a - b : b - a; };
            // The first usable candidate is always taken, later ones only if strictly closer, so a
            // tie keeps the finer quantiser. For a target of 60000 bytes, 59500 replaces 61000,
            // being 500 away instead of 1000. If no encode works, the result stays empty and the
            // decoder benchmark is skipped.
            if (!candidate.empty() &&
                (closest.empty() ||
                 distance(candidate.size(), madKeyFrame().size()) < distance(closest.size(), madKeyFrame().size())))
                closest = std::move(candidate);
        }
        return closest;
    }();
    return best;
}

void BM_Mpeg1DecodeIntraFrameLibavcodec(benchmark::State& state) {
    const std::vector<std::uint8_t>& stream = mpeg1Matching();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
    AVCodecContext* context = codec && !stream.empty() ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) {
        state.SkipWithError("no MPEG-1 video encoder or decoder");
        return;
    }
    // One thread and no threading mode, so the figure is for a single core.
    context->thread_count = 1;
    context->thread_type = 0;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("MPEG-1 video decoder does not open");
        return;
    }
    // The zeroed tail is for reads past the end of the stream; the packet's size leaves it out.
    std::vector<std::uint8_t> data(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(stream.begin(), stream.end(), data.begin());
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The decoder holds one picture back: one packet ahead, each further
    // packet gives a picture.
    packet->data = data.data();
    packet->size = static_cast<int>(stream.size());
    avcodec_send_packet(context, packet);
    while (avcodec_receive_frame(context, frame) == 0) av_frame_unref(frame);
    std::int64_t pictures = 0;
    for (auto _ : state) {
        packet->data = data.data();
        packet->size = static_cast<int>(stream.size());
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, frame) == 0) {
            ++pictures;
            // Releases the picture's buffers so that the decoder can use them again.
            av_frame_unref(frame);
        }
    }
    // Without this check, a decoder that takes packets but returns nothing would still report a
    // speed.
    if (pictures == 0) state.SkipWithError("the decoder gave no picture");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bpp"] = bitsPerPixel(stream.size());
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}
BENCHMARK(BM_Mpeg1DecodeIntraFrameLibavcodec)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
