/*
 * Cuts 16-bit samples into blocks of 28 and stores each as a header byte with 28 four-bit codes,
 * or as raw values. For each filter, encodeXa estimates a shift from the input, tries it and its
 * neighbours with tryFilter, and keeps the smallest squared error. XaEncoderState carries the last
 * two decoded values from block to block, so a channel's blocks must be encoded in playing order
 * with one state. Every call pads its own last block, so a stream split over calls stays gapless
 * only if the earlier parts are multiples of 28 samples.
 */
#include "tools/gamegen/xa_encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velk::gamegen {
namespace {

constexpr std::size_t kValues = 28;
// Weights of the previous value and the one before it. All are multiples of 1/64, so single
// precision holds them exactly.
constexpr float kFilters[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

std::int16_t toSample(float v) {
    // The limits come first because converting an out-of-range float to an integer is undefined.
    // The cast then drops the fraction: -1.9 becomes -1.
    if (v > 32767.0f) return 32767;
    if (v < -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);
}

// The decoder's step, in its order of operations.
float predict(float p1, float p2, float c1, float c2, float d) {
    // Float addition depends on grouping; another order could round differently, and the
    // difference would feed into later predictions.
    return (p1 * c1 + d) + p2 * c2;
}

struct Candidate {
    std::array<int, kValues> codes{};
    // Stays infinite when tryFilter gives up early, so an unfinished candidate can't be chosen.
    double error = std::numeric_limits<double>::infinity();
    int worst = 0;
    float prev1 = 0.0f;
    float prev2 = 0.0f;
};

// Picks the codes one value at a time, predicting from values already decoded, so rounding errors
// carry forward as they will in playback. The caller's state is only read; the memory after the
// block comes back in the candidate.
Candidate tryFilter(const std::array<std::int16_t, kValues>& target, const XaEncoderState& state, int k, int shift,
                    double giveUpAbove) {
    Candidate result;
    const float c1 = kFilters[k][0];
    const float c2 = kFilters[k][1];
    // Shift 0 gives steps of 4096 for loud blocks, shift 12 steps of 1 for quiet ones.
    const float scale = static_cast<float>(1u << (12 - shift));
    float p1 = state.prev1;
    float p2 = state.prev2;
    double error = 0.0;
    for (std::size_t i = 0; i < kValues; ++i) {
        const float base = predict(p1, p2, c1, c2, 0.0f);
        const int guess = static_cast<int>(std::lround((target[i] - base) / scale));
        int bestCode = 0;
        float bestValue = 0.0f;
        double bestError = std::numeric_limits<double>::infinity();
        // With target 1000, base 900 and scale 64 the guess is 2; codes 1, 2 and 3 give 964, 1028
        // and 1092, so 2 wins. Clamping both ends leaves at least one code to try: a guess of 20
        // tries just 7.
        for (int code = std::clamp(guess - 1, -8, 7); code <= std::clamp(guess + 1, -8, 7); ++code) {
            const float v = predict(p1, p2, c1, c2, static_cast<float>(code) * scale);
            const double e = std::abs(static_cast<double>(toSample(v)) - target[i]);
            if (e < bestError) {
                bestError = e;
                bestCode = code;
                bestValue = v;
            }
        }
        result.codes[i] = bestCode;
        result.worst = std::max(result.worst, static_cast<int>(bestError));
        error += bestError * bestError;
        if (error > giveUpAbove) return result;  // cannot beat the best so far
        p2 = p1;
        // The memory keeps the unclamped value with its fraction; only the error is measured on
        // the 16-bit sample.
        p1 = bestValue;
    }
    result.error = error;
    result.prev1 = p1;
    result.prev2 = p2;
    return result;
}

void appendRaw(std::vector<std::uint8_t>& out, const std::array<std::int16_t, kValues>& block, XaEncoderState& state) {
    // The decoder takes values 26 and 27 from the header words, which are
    // also the filter memory the block leaves behind.
    const auto put = [&out](std::int16_t v) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    out.push_back(0xEE);
    put(block[27]);
    put(block[26]);
    for (std::size_t i = 0; i < kValues; ++i) put(block[i]);
    state.prev1 = block[27];
    state.prev2 = block[26];
}

// The last block is padded by holding its last value, which the filters
// follow more easily than a jump to silence.
std::array<std::int16_t, kValues> blockAt(std::span<const std::int16_t> samples, std::size_t start) {
    std::array<std::int16_t, kValues> block{};
    // Needs at least one sample, which both callers ensure by looping while start is below the
    // size. With 30 samples the second block is samples 28 and 29, then 26 more copies of 29.
    for (std::size_t i = 0; i < kValues; ++i) block[i] = samples[std::min(start + i, samples.size() - 1)];
    return block;
}

// The largest shift whose code range still covers the filter's open-loop
// residual over the block.
int suggestedShift(const std::array<std::int16_t, kValues>& block, const XaEncoderState& state, int k) {
    float p1 = state.prev1;
    float p2 = state.prev2;
    float largest = 0.0f;
    for (std::size_t i = 0; i < kValues; ++i) {
        const float residual = static_cast<float>(block[i]) - predict(p1, p2, kFilters[k][0], kFilters[k][1], 0.0f);
        largest = std::max(largest, std::abs(residual));
        p2 = p1;
        // The input itself serves as history here, so no codes have to be chosen yet.
        p1 = block[i];
    }
    // A largest residual of 1000 gives shift 4: steps of 128 reach 960, steps of 256 reach 1920.
    // At shift 0 the search stops even if the residual is larger.
    int shift = 12;
    while (shift > 0 && 7.5f * static_cast<float>(1u << (12 - shift)) < largest) --shift;
    return shift;
}

}  // namespace

std::vector<std::uint8_t> encodeXa(std::span<const std::int16_t> samples, XaEncoderState& state, int rawThreshold) {
    std::vector<std::uint8_t> out;
    for (std::size_t start = 0; start < samples.size(); start += kValues) {
        const auto block = blockAt(samples, start);
        Candidate best;
        int bestK = 0;
        int bestShift = 0;
        for (int k = 0; k < 4; ++k) {
            // The open-loop residual of this filter suggests the shift; its
            // neighbours are tried too, since the closed loop drifts from it.
            const int guess = suggestedShift(block, state, k);
            for (int shift = std::max(0, guess - 1); shift <= std::min(12, guess + 1); ++shift) {
                Candidate candidate = tryFilter(block, state, k, shift, best.error);
                if (candidate.error < best.error) {
                    best = candidate;
                    bestK = k;
                    bestShift = shift;
                }
            }
        }
        // appendRaw sets the state from the exact samples, so the candidate's memory must not be
        // stored afterwards.
        if (rawThreshold >= 0 && best.worst > rawThreshold) {
            appendRaw(out, block, state);
            continue;
        }
        // Filter 2 with shift 5 gives 0x25. The filter is at most 3, so this byte can't equal the
        // raw marker 0xEE.
        out.push_back(static_cast<std::uint8_t>((bestK << 4) | bestShift));
        // The mask keeps the low four bits of a signed code: -1 and 7 pack into 0xF7, earlier
        // value in the high half.
        for (std::size_t i = 0; i < kValues; i += 2)
            out.push_back(static_cast<std::uint8_t>(((best.codes[i] & 0x0F) << 4) | (best.codes[i + 1] & 0x0F)));
        state.prev1 = best.prev1;
        state.prev2 = best.prev2;
    }
    return out;
}

std::vector<std::uint8_t> encodeXaRaw(std::span<const std::int16_t> samples, XaEncoderState& state) {
    std::vector<std::uint8_t> out;
    // The state is updated here too, so compressed blocks can follow raw ones.
    for (std::size_t start = 0; start < samples.size(); start += kValues) appendRaw(out, blockAt(samples, start), state);
    return out;
}

}  // namespace velk::gamegen
