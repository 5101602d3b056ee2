/*
 * Picks the listed display mode closest to a wanted size, or none from an empty list.
 */
#include "engine/render/graphics_device.h"

#include <cstdlib>

namespace velk {

std::optional<DisplayMode> nearestDisplayMode(std::span<const DisplayMode> modes, int width, int height) {
    std::optional<DisplayMode> best;
    long long bestDistance = 0;
    for (const DisplayMode& mode : modes) {
        // The unsigned sizes are widened to signed first, so a smaller mode gives a negative
        // difference: for 1300 x 700, 1280 x 720 scores 20 + 20 = 40.
        const long long distance = std::llabs(static_cast<long long>(mode.width) - width) +
                                   std::llabs(static_cast<long long>(mode.height) - height);
        if (!best || distance < bestDistance || (distance == bestDistance && mode.refresh > best->refresh)) {
            best = mode;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace velk
