#pragma once
// The 32-bit name hash that identifies every named asset of the game. Both
// forms take a start value so that a stored hash of a prefix can be continued
// with a suffix instead of rebuilding the whole name.
#include <cstdint>
#include <string_view>

namespace velk {

inline constexpr std::uint32_t kNameHashStart = 0xFFFFFFFFu;

constexpr std::uint32_t nameHash(std::string_view name, std::uint32_t start = kNameHashStart) {
    std::uint32_t h = start;
    for (char c : name) h = h * 33u + static_cast<std::uint8_t>(c);
    return h;
}

// Folds only ASCII a..z: the game hashes its front-end names this way and never
// folds bytes of a code page.
constexpr std::uint32_t nameHashUpper(std::string_view name, std::uint32_t start = kNameHashStart) {
    std::uint32_t h = start;
    for (char c : name) {
        std::uint8_t b = static_cast<std::uint8_t>(c);
        if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 32);
        h = h * 33u + b;
    }
    return h;
}

}  // namespace velk
