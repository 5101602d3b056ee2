/*
 * Turns a font description into the payload of one font chunk and hands it to a chunk writer.
 * fontPayload checks the description, fills a fixed 536-byte header at explicit offsets and
 * appends one 16-byte record per glyph in list order. The optional count and table offset replace
 * the derived values only in the header; the records themselves stay as listed.
 */
#include "tools/gamegen/font_writer.h"

#include "tools/gamegen/record_bytes.h"

#include <stdexcept>

namespace velk::gamegen {
namespace {

constexpr std::uint32_t kFontChunk = 0x30201;
constexpr std::size_t kHeaderSize = 536;
constexpr std::size_t kMagicOffset = 512;
constexpr std::size_t kGlyphSize = 16;

RecordBytes glyphRecord(const GlyphSpec& g) {
    RecordBytes r(kGlyphSize);
    r.put<std::uint16_t>(0, g.code);
    r.put<std::uint8_t>(2, g.width);
    r.put<std::uint8_t>(3, g.height);
    r.put<std::uint16_t>(4, g.textureX);
    r.put<std::uint16_t>(6, g.textureY);
    r.put<std::int8_t>(9, g.xOffset);
    r.put<std::int8_t>(10, g.yOffset);
    r.put<std::int16_t>(14, g.advance);
    return r;
}

}  // namespace

std::vector<std::uint8_t> fontPayload(const FontSpec& font) {
    if (font.magic.size() != 4) throw std::logic_error("font magic must have four bytes");
    // The count field has 16 bits, so a derived count above 65535 would wrap. An explicit count
    // skips the check because it is written as given.
    if (!font.glyphCount && font.glyphs.size() > 0xFFFF) throw std::logic_error("too many glyphs for one font");

    RecordBytes header(kHeaderSize);
    header.text(0, 256, font.name);
    header.text(256, 256, font.textureName);
    header.text(kMagicOffset, 4, font.magic);
    header.put<std::uint16_t>(522, font.glyphCount.value_or(static_cast<std::uint16_t>(font.glyphs.size())));
    header.put<std::uint32_t>(524, font.flags);
    header.put<std::uint8_t>(530, font.lineHeightFirst);
    header.put<std::uint8_t>(531, font.lineHeightSecond);
    // The offset counts from the magic, not from the payload start: 536 - 512 = 24 points just
    // past the header.
    header.put<std::uint32_t>(532, font.tableOffset.value_or(static_cast<std::uint32_t>(kHeaderSize - kMagicOffset)));

    std::vector<std::uint8_t> payload = header.bytes();
    for (const GlyphSpec& g : font.glyphs) append(payload, glyphRecord(g));
    return payload;
}

void writeFont(ChunkWriter& out, const FontSpec& font) { out.chunk(kFontChunk, fontPayload(font)); }

}  // namespace velk::gamegen
