// Reads arbitrary bytes as one block of a stream file: texture scrolls,
// texture animations and scenery sections, and plays the animations.
#include "engine/data/byte_view.h"
#include "engine/world/stream_block.h"
#include "engine/world/world_selection.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

static volatile std::size_t sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file("fuzz.bin", std::vector<std::uint8_t>(data, data + size));
        velk::TextureScrollMap scrolls;
        velk::readTextureScrolls(file, scrolls);
        std::size_t sum = scrolls.size();
        // The comparison adds 0 or 1. Adding the offset itself would convert a float to an
        // integer, which is undefined for NaN or values out of range.
        for (const auto& [hash, scroll] : scrolls) sum += velk::scrollOffset(scroll, 12.5).first > 0.5f;
        const std::vector<velk::TextureAnimation> animations = velk::readTextureAnimations(file);
        std::unordered_map<std::uint32_t, std::uint32_t> substitutions;
        // Asks for the substitutions at a time far from the start, so large values go through the
        // frame choice.
        velk::animationSubstitutions(animations, 1e9, substitutions);
        sum += substitutions.size();
        for (const velk::ScenerySection& section : velk::readScenerySections(file))
            sum += section.slots.size() + section.placements.size();
        // Reached only when no reader threw; otherwise sink keeps the value of an earlier input.
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
