/*
 * Computes where a picture goes in the back buffer, how large the first window is and which areas
 * around the picture remain. The rectangle from presentedRect may reach past the buffer, and
 * borderRectangles accepts that by clipping.
 */
#include "engine/render/presentation.h"

#include <algorithm>
#include <cmath>

namespace velk {

RectF presentedRect(float W, float H, bool integer, float w, float h) {
    // Written as negations so that NaN also ends in the empty rectangle.
    if (!(W > 0) || !(H > 0) || !(w > 0) || !(h > 0)) return {};
    float m = std::min(W / w, H / h);
    if (integer && m >= 1) {
        const float f = std::floor(m);
        const float r = std::floor(m + 0.5f);
        // A 1240 x 930 buffer gives 1.94 for 640 x 480; factor 2 needs 1280 x 960, within the 10
        // %, so x becomes -20.
        const float chosen = (r > f && W * 1.1f >= w * r && H * 1.1f >= h * r) ? r : f;
        // At a free scale of 1.5 the factor would be 1, below 1.125, so 1.5 stays.
        if (chosen >= 0.75f * m) m = chosen;
    }
    RectF rect;
    rect.x = std::floor((W - w * m) * 0.5f);
    rect.y = std::floor((H - h * m) * 0.5f);
    rect.width = w * m;
    rect.height = h * m;
    return rect;
}

std::pair<int, int> defaultWindowSize(int workWidth, int workHeight, int frameWidth, int frameHeight) {
    // 64-bit so that absurd system metrics cannot overflow the loop's sums.
    long long k = 1;
    // Tests the next factor, so k always fits or is 1.
    while (frameWidth + (k + 1) * kPictureWidth <= static_cast<long long>(workWidth) &&
           frameHeight + (k + 1) * kPictureHeight <= static_cast<long long>(workHeight))
        ++k;
    return {static_cast<int>(k * kPictureWidth), static_cast<int>(k * kPictureHeight)};
}

int borderRectangles(const RectF& rect, int W, int H, std::array<RectI, 4>& out) {
    const int L = static_cast<int>(std::lround(rect.x));
    const int T = static_cast<int>(std::lround(rect.y));
    const int R = static_cast<int>(std::lround(rect.x + rect.width));
    const int B = static_cast<int>(std::lround(rect.y + rect.height));
    // The side borders take the full height and the other two only the width between them, so none
    // overlap. A negative edge yields an empty candidate.
    const RectI candidates[4] = {
        {0, 0, std::min(L, W), H},
        {std::max(R, 0), 0, W, H},
        {std::max(L, 0), 0, std::min(R, W), std::min(T, H)},
        {std::max(L, 0), std::max(B, 0), std::min(R, W), H},
    };
    int count = 0;
    for (const RectI& candidate : candidates)
        if (!candidate.empty()) out[static_cast<size_t>(count++)] = candidate;
    return count;
}

}  // namespace velk
