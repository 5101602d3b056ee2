#pragma once
// The game's bitmap fonts: glyph rectangles on a texture of the texture packs,
// with per-glyph offsets and advances. Fonts are plain records; their textures
// live in the user's texture store and are looked up by `textureHash`.
#include "engine/data/chunk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk {

namespace fnt {
inline constexpr std::uint32_t kChunkId = 0x30201;
inline constexpr std::uint32_t kNameWidth = 256;
inline constexpr std::uint32_t kTextureNameOffset = 256;
inline constexpr std::uint32_t kMagicOffset = 512;  // the glyph table is counted from here
inline constexpr std::uint32_t kGlyphCountOffset = 522;
inline constexpr std::uint32_t kFlagsOffset = 524;
inline constexpr std::uint32_t kLineHeightOffset = 530;  // two uint8 parts
inline constexpr std::uint32_t kTableOffsetOffset = 532;
inline constexpr std::uint32_t kHeaderSize = 536;
inline constexpr std::uint32_t kGlyphRecordSize = 16;
// Only fonts with 16-byte glyph records are read; older 12-byte ones are refused.
inline constexpr std::uint32_t kFlagWideGlyphs = 0x40000;

// A font some data lacks, and the one looked up in its place.
inline constexpr std::uint32_t kPreferredFontHash = 0x9583AA1A;
inline constexpr std::uint32_t kSubstituteFontHash = 0x5B9D88B9;
// Drawn glyphs are never narrower than this many text units.
inline constexpr float kMinimumQuadWidth = 4.0f;
}  // namespace fnt

struct Glyph {
    std::uint16_t code = 0;  // one UTF-16 unit
    std::uint8_t width = 0;  // texels
    std::uint8_t height = 0;
    std::uint16_t textureX = 0;  // left edge, texels
    std::uint16_t textureY = 0;  // top edge, texels
    std::int8_t xOffset = 0;     // from the pen position
    std::int8_t yOffset = 0;     // from the line's top
    std::int16_t advance = 0;    // of the pen
};

// One glyph's rectangle on the screen (text units, before the drawer's
// scaling) and on its texture (0..1, with half a texel of margin each side).
struct GlyphQuad {
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct Font {
    std::string name;
    std::string textureName;
    std::uint32_t nameHash = 0;     // nameHashUpper of the name
    std::uint32_t textureHash = 0;  // nameHashUpper of the texture name
    float lineHeight = 0;
    std::vector<Glyph> glyphs;  // ascending by code

    // The glyph of `code`, or none.
    const Glyph* glyph(char16_t code) const;
    // The sum of the advances of the characters that have a glyph.
    float width(std::u16string_view text) const;
};

// Where a glyph lands with the pen at `penX` and the line's top at `lineTop`;
// none for a glyph without width or height (a space), which only advances the
// pen. The texture's size is the one of the texture `Font::textureHash` names.
std::optional<GlyphQuad> glyphQuad(const Glyph& glyph, float penX, float lineTop, std::uint32_t textureWidth,
                                   std::uint32_t textureHeight);

class FontSet {
public:
    FontSet() = default;
    explicit FontSet(std::vector<Font> fonts) : fonts_(std::move(fonts)) {}

    // The first font of that name hash; where the data lacks the preferred
    // font, its substitute is taken instead.
    const Font* find(std::uint32_t nameHash) const;

    const std::vector<Font>& fonts() const { return fonts_; }
    std::size_t size() const { return fonts_.size(); }
    bool empty() const { return fonts_.empty(); }

    // Fonts loaded later lose against those already in the set.
    void append(std::vector<Font> fonts);

private:
    std::vector<Font> fonts_;
};

// One font chunk of `file`.
Font readFont(const ChunkFile& file, const Chunk& chunk);
// Every top-level font chunk of the file, in order.
std::vector<Font> loadFonts(const ChunkFile& file);
// The fonts of the language file, then those of the global front-end bundle.
FontSet loadFontSet(std::string_view gameFolder, std::string_view language);

}  // namespace velk
