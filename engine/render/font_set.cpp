/*
 * Decodes bitmap fonts from the game's data, looks them up by name hash and turns a glyph into a
 * textured rectangle. loadFontSet reads two files through loadFonts, which hands each font chunk
 * to readFont; one malformed chunk throws and ends the whole load. The lookups rest on two orders:
 * glyphs are sorted by code for the binary search in Font::glyph, and fonts keep their load order,
 * so the first with a given hash wins.
 */
#include "engine/render/font_set.h"

#include "common/paths.h"
#include "engine/data/file_access.h"
#include "engine/data/name_hash.h"

#include <algorithm>
#include <stdexcept>

namespace velk {
namespace {

[[noreturn]] void throwFontError(const ChunkFile& file, const std::string& message) {
    throw std::runtime_error(file.path + ": " + message);
}

// A name field: up to its first NUL or its end.
std::string fieldText(ByteView payload, std::uint32_t offset) {
    const ByteView field = payload.sub(offset, fnt::kNameWidth);
    std::string text;
    for (std::uint32_t i = 0; i < field.length() && field.data()[i] != 0; ++i)
        text.push_back(static_cast<char>(field.data()[i]));
    return text;
}

// Bytes 8 and 11 to 13 of the 16-byte record are not read. The two offsets are signed, so a glyph
// may start left of the pen or above the line's top.
Glyph readGlyph(ByteView record) {
    Glyph g;
    g.code = record.u16(0);
    g.width = record.u8(2);
    g.height = record.u8(3);
    g.textureX = record.u16(4);
    g.textureY = record.u16(6);
    g.xOffset = record.read<std::int8_t>(9);
    g.yOffset = record.read<std::int8_t>(10);
    g.advance = record.i16(14);
    return g;
}

const Font* findExact(const std::vector<Font>& fonts, std::uint32_t nameHash) {
    for (const Font& font : fonts)
        if (font.nameHash == nameHash) return &font;
    return nullptr;
}

}  // namespace

const Glyph* Font::glyph(char16_t code) const {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                               [](const Glyph& g, char16_t c) { return g.code < c; });
    // lower_bound stops at the first code not below the wanted one, which may be a higher one:
    // with glyphs 65 and 67, asking for 66 lands on 67 and must give none. The pointer leads into
    // `glyphs` and is good only until that vector changes.
    return it != glyphs.end() && it->code == code ? &*it : nullptr;
}

float Font::width(std::u16string_view text) const {
    float sum = 0;
    for (char16_t c : text)
        if (const Glyph* g = glyph(c)) sum += static_cast<float>(g->advance);
    return sum;
}

std::optional<GlyphQuad> glyphQuad(const Glyph& glyph, float penX, float lineTop, std::uint32_t textureWidth,
                                   std::uint32_t textureHeight) {
    if (glyph.width == 0 || glyph.height == 0) return std::nullopt;
    // A missing texture draws with the 1 x 1 fallback; a size of 0 would
    // otherwise turn every coordinate into infinity.
    const float tw = static_cast<float>(std::max<std::uint32_t>(textureWidth, 1));
    const float th = static_cast<float>(std::max<std::uint32_t>(textureHeight, 1));
    const float w = static_cast<float>(glyph.width);
    const float h = static_cast<float>(glyph.height);
    const float x = static_cast<float>(glyph.textureX);
    const float y = static_cast<float>(glyph.textureY);

    GlyphQuad q;
    q.left = penX + static_cast<float>(glyph.xOffset);
    // A narrow glyph is stretched, not padded: one 2 texels wide is drawn 4 units wide, while
    // u0..u1 still spans its own texels.
    q.right = q.left + std::max(fnt::kMinimumQuadWidth, w);
    q.top = lineTop + static_cast<float>(glyph.yOffset);
    q.bottom = q.top + h;
    // With x = 10, w = 8 and a texture 256 wide, u runs from 9.5 / 256 to 18.5 / 256. A glyph at
    // the texture's edge gets a coordinate slightly outside 0..1.
    q.u0 = (x - 0.5f) / tw;
    q.u1 = (x + w + 0.5f) / tw;
    q.v0 = (y - 0.5f) / th;
    q.v1 = (y + h + 0.5f) / th;
    return q;
}

const Font* FontSet::find(std::uint32_t nameHash) const {
    if (const Font* font = findExact(fonts_, nameHash)) return font;
    // Only this one hash has a substitute, and the second search is exact too, so the result is
    // still null when the set holds neither font.
    if (nameHash == fnt::kPreferredFontHash) return findExact(fonts_, fnt::kSubstituteFontHash);
    return nullptr;
}

// May reallocate the vector, so pointers got from find before this call must not be used after it.
void FontSet::append(std::vector<Font> fonts) {
    fonts_.insert(fonts_.end(), std::make_move_iterator(fonts.begin()), std::make_move_iterator(fonts.end()));
}

Font readFont(const ChunkFile& file, const Chunk& chunk) {
    const ByteView payload(chunk.data, chunk.size);
    // Covers the fixed fields read below: the last one, the table offset at 532, ends at 536, the
    // header's size.
    if (payload.length() < fnt::kHeaderSize) throwFontError(file, "Schriftchunk zu kurz");

    Font font;
    font.name = fieldText(payload, 0);
    font.textureName = fieldText(payload, fnt::kTextureNameOffset);
    font.nameHash = nameHashUpper(font.name);
    font.textureHash = nameHashUpper(font.textureName);

    const ByteView magic = payload.sub(fnt::kMagicOffset, 4);
    if (!std::equal(magic.data(), magic.data() + 4, "FNTF")) throwFontError(file, "Schrift " + font.name + " ohne FNTF");

    const std::uint16_t count = payload.u16(fnt::kGlyphCountOffset);
    const std::uint32_t flags = payload.u32(fnt::kFlagsOffset);
    // The two bytes are added, not read as one 16-bit number: 20 and 4 give a line height of 24.
    font.lineHeight = static_cast<float>(payload.u8(fnt::kLineHeightOffset)) +
                      static_cast<float>(payload.u8(fnt::kLineHeightOffset + 1));
    // Counted from the magic at 512, not from the chunk's start: an offset of 24 puts the table at
    // 536, right behind the header, and three glyphs then fill bytes 536 to 583.
    const std::uint32_t tableOffset = payload.u32(fnt::kTableOffsetOffset);
    // Tested before the glyph count, so a font without this flag is refused even when it has no
    // glyphs.
    if ((flags & fnt::kFlagWideGlyphs) == 0)
        throwFontError(file, "Schrift " + font.name + " mit 12-Byte-Glyphen (nicht unterstützt)");

    if (count == 0) return font;  // without records the table offset is never used
    // The whole table is checked before anything is reserved for it; the sum
    // is 64-bit so that an offset near 4 GiB cannot wrap into the payload.
    const ByteView table = payload.sub(std::uint64_t{fnt::kMagicOffset} + tableOffset,
                                       std::uint64_t{fnt::kGlyphRecordSize} * count);
    font.glyphs.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k)
        font.glyphs.push_back(readGlyph(table.sub(std::uint64_t{fnt::kGlyphRecordSize} * k, fnt::kGlyphRecordSize)));
    // Stable, so that of two records with one code the earlier is found.
    std::stable_sort(font.glyphs.begin(), font.glyphs.end(),
                     [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
    return font;
}

std::vector<Font> loadFonts(const ChunkFile& file) {
    std::vector<Font> fonts;
    for (const Chunk& chunk : children(file, file.view()))
        if (chunk.id == fnt::kChunkId) fonts.push_back(readFont(file, chunk));
    return fonts;
}

FontSet loadFontSet(std::string_view gameFolder, std::string_view language) {
    // The language file must come first: append puts the global fonts behind its own, so a
    // language's font hides a global one of the same name hash. For "English" the file is
    // Languages\English.bin.
    FontSet set(loadFonts(loadChunkFile(joinPath(gameFolder, "Languages\\" + std::string(language) + ".bin"))));
    set.append(loadFonts(loadChunkFile(joinPath(gameFolder, "Global\\GLOBALA.BUN"))));
    return set;
}

}  // namespace velk
