#pragma once
// A small built-in pixel font for the demo game's glyph textures: printable
// ASCII, the German umlauts and a few symbols the demo texts use.
#include <array>
#include <cstdint>
#include <span>

namespace velk::gamegen {

inline constexpr int kPixelGlyphColumns = 5;
inline constexpr int kPixelGlyphRows = 9;  // 7 above the base line, 2 for descenders

struct PixelGlyph {
    char16_t code;
    // One byte per row, top first; bit 4 is the leftmost column.
    std::array<std::uint8_t, kPixelGlyphRows> rows;

    bool lit(int column, int row) const { return (rows[row] >> (kPixelGlyphColumns - 1 - column)) & 1; }
};

// Ascending by code.
std::span<const PixelGlyph> pixelFont();

}  // namespace velk::gamegen
