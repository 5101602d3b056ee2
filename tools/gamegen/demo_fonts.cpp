/*
 * Rasterises the built-in pixel font into texture atlases, derives the matching glyph metrics and
 * appends both to existing language files. pixelFontWithTexture makes one font and its texture
 * together, since the glyph rectangles refer to positions in that texture. writeDemoFonts reads
 * each target file first and throws if it cannot be opened, so the files must be written before it
 * runs.
 */
#include "tools/gamegen/demo_fonts.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/pixel_font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velk::gamegen {
namespace {

// A cell has to hold a glyph's columns and rows plus the one-pixel margin at its left and top;
// otherwise glyphs run into the next cell.
constexpr int kCellWidth = 8;    // pixels per glyph cell in the texture, before scaling
constexpr int kCellHeight = 12;
constexpr int kCellsPerRow = 16;
constexpr int kLineAscent = 10;  // a pixel of space above the glyph, 7 rows, 2 descender rows
constexpr int kLineGap = 2;

// 72 gives 128, and an exact power such as 128 stays as it is. n may be at most 32768, the largest
// power of two the result can hold.
std::uint16_t powerOfTwoAtLeast(int n) {
    std::uint16_t p = 1;
    while (p < n) p = static_cast<std::uint16_t>(p * 2);
    return p;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void setTexel(std::vector<std::uint8_t>& pixels, int textureWidth, int x, int y) {
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * textureWidth + x) * 4];
    p[3] = 0xFF;  // blue, green and red are white already
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& root, std::string_view relative) {
    // Game paths use backslashes, which not every host treats as separators.
    std::string hostRelative(relative);
    std::replace(hostRelative.begin(), hostRelative.end(), '\\', '/');
    std::ifstream in(root / hostRelative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + (root / hostRelative).string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Chunks written after a file's own: the writer continues at the file's end,
// so the texture pack's pixel data keeps its alignment to file offsets.
template <class Write>
void appendChunks(const std::filesystem::path& root, std::string_view relative, Write&& write) {
    ChunkWriter w;
    const std::vector<std::uint8_t> existing = fileBytes(root, relative);
    // The size test comes first so that begin() + 4 stays inside a very short file.
    if (existing.size() >= 4 && std::equal(existing.begin(), existing.begin() + 4, "JDLZ"))
        throw std::logic_error(std::string(relative) + " is compressed; fonts are appended to plain files only");
    // The old content goes in first and is kept unchanged. Nothing looks for fonts appended
    // earlier, so a second run adds the chunks again.
    w.write(existing);
    write(w);
    const std::vector<std::uint8_t> bytes = w.finish();
    writeGameFile(root, relative, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

TexturePackSpec fontTextures(const std::vector<FontWithTexture>& fonts) {
    TexturePackSpec pack{"LANGUAGE_FONTS", nameHash("LANGUAGE_FONTS"), {}};
    for (const FontWithTexture& f : fonts) pack.textures.push_back(f.texture);
    return pack;
}

}  // namespace

FontWithTexture pixelFontWithTexture(const std::string& fontName, const std::string& textureName, int scale) {
    const std::span<const PixelGlyph> glyphs = pixelFont();
    // Rounds up so a partly filled last row still counts: 95 glyphs would need (95 + 15) / 16 = 6
    // rows, 72 pixels at scale 1, and so a texture 128 high.
    const int rows = (static_cast<int>(glyphs.size()) + kCellsPerRow - 1) / kCellsPerRow;

    FontWithTexture out;
    TextureSpec& t = out.texture;
    t.name = textureName;
    t.nameHash = nameHash(textureName);
    t.width = powerOfTwoAtLeast(kCellsPerRow * kCellWidth * scale);
    t.height = powerOfTwoAtLeast(rows * kCellHeight * scale);
    t.formatCode = 21;
    t.blend = true;
    // Starts fully transparent but white, so setTexel only has to raise the alpha of lit texels.
    t.pixels = solidArgb(0x00FFFFFF, t.width, t.height);

    FontSpec& f = out.font;
    f.name = fontName;
    f.textureName = textureName;
    f.lineHeightFirst = static_cast<std::uint8_t>(kLineAscent * scale);
    f.lineHeightSecond = static_cast<std::uint8_t>(kLineGap * scale);

    for (std::size_t n = 0; n < glyphs.size(); ++n) {
        const PixelGlyph& pg = glyphs[n];
        // One transparent pixel on the left and top of every cell keeps the
        // half-texel margins of the neighbours' rectangles clear.
        const int ox = static_cast<int>(n % kCellsPerRow) * kCellWidth * scale + scale;
        // For glyph 17 at scale 2, column 1 and row 1 give ox = 16 + 2 = 18 and oy = 24 + 2 = 26.
        const int oy = static_cast<int>(n / kCellsPerRow) * kCellHeight * scale + scale;
        // Start values outside the glyph: if no pixel is lit, maxColumn stays -1, which is how a
        // blank glyph is recognised below.
        int minColumn = kPixelGlyphColumns, maxColumn = -1;
        for (int r = 0; r < kPixelGlyphRows; ++r)
            for (int c = 0; c < kPixelGlyphColumns; ++c) {
                if (!pg.lit(c, r)) continue;
                minColumn = std::min(minColumn, c);
                maxColumn = std::max(maxColumn, c);
                // Each lit font pixel becomes a block of scale x scale texels.
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) setTexel(t.pixels, t.width, ox + c * scale + dx, oy + r * scale + dy);
            }

        GlyphSpec g;
        g.code = static_cast<std::uint16_t>(pg.code);
        g.textureX = static_cast<std::uint16_t>(ox);
        g.textureY = static_cast<std::uint16_t>(oy);
        if (maxColumn < 0) {  // the space: nothing to draw
            g.advance = static_cast<std::int16_t>(3 * scale);
        } else {
            // The whole cell is drawn, so no glyph is narrower than the
            // drawers' minimum and none is stretched; only the pen's step
            // follows the lit columns.
            g.width = static_cast<std::uint8_t>(kPixelGlyphColumns * scale);
            g.height = static_cast<std::uint8_t>(kPixelGlyphRows * scale);
            g.yOffset = static_cast<std::int8_t>(scale);
            // Digits share one step and keep their place in the cell, so a number's width depends
            // only on how many digits it has.
            if (isDigit(pg.code)) {
                g.advance = static_cast<std::int16_t>((kPixelGlyphColumns + 1) * scale);
            } else {
                // Moves the cell left so the first lit column sits at the pen, then steps past the
                // lit columns plus one blank. Lit columns 1 to 3 at scale 2 give an offset of -2
                // and an advance of (3 - 1 + 2) * 2 = 8.
                g.xOffset = static_cast<std::int8_t>(-minColumn * scale);
                g.advance = static_cast<std::int16_t>((maxColumn - minColumn + 2) * scale);
            }
        }
        f.glyphs.push_back(g);
    }
    return out;
}

// The two fonts need different texture names because both textures end up in the same pack.
std::vector<FontWithTexture> demoFonts() {
    return {pixelFontWithTexture(kDemoSmallFont, "FONT_SMALL_GLYPHS", 1),
            pixelFontWithTexture(kDemoLargeFont, "FONT_LARGE_GLYPHS", 2)};
}

void writeDemoFonts(const std::filesystem::path& root) {
    const std::vector<FontWithTexture> fonts = demoFonts();
    const TexturePackSpec pack = fontTextures(fonts);
    // The language file receives the font descriptions and the textures; the second file below
    // receives the same texture pack without the fonts.
    appendChunks(root, "Languages\\English.bin", [&](ChunkWriter& w) {
        for (const FontWithTexture& f : fonts) writeFont(w, f.font);
        writeTexturePack(w, pack);
    });
    appendChunks(root, "Languages\\LanguageTextures.bin", [&](ChunkWriter& w) { writeTexturePack(w, pack); });
}

}  // namespace velk::gamegen
