#pragma once
// Writes font chunks (0x30201): the two names, the "FNTF" header with glyph
// count, flags, line height and table offset, and the 16-byte glyph records.
#include "tools/gamegen/chunk_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velk::gamegen {

struct GlyphSpec {
    std::uint16_t code = 0;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::uint16_t textureX = 0;
    std::uint16_t textureY = 0;
    std::int8_t xOffset = 0;
    std::int8_t yOffset = 0;
    std::int16_t advance = 0;
};

struct FontSpec {
    std::string name;         // up to 256 bytes
    std::string textureName;  // up to 256 bytes
    std::uint32_t flags = 0x40000;  // 16-byte glyph records
    std::uint8_t lineHeightFirst = 0;
    std::uint8_t lineHeightSecond = 0;
    std::vector<GlyphSpec> glyphs;  // written in this order

    // Damaged fonts for tests: another magic, a count that is not the number
    // of records, a table elsewhere than right after the header.
    std::string magic = "FNTF";
    std::optional<std::uint16_t> glyphCount;
    std::optional<std::uint32_t> tableOffset;  // from the magic; default 24
};

// The chunk's payload: 536 header bytes, then the glyph records.
std::vector<std::uint8_t> fontPayload(const FontSpec& font);
void writeFont(ChunkWriter& out, const FontSpec& font);

}  // namespace velk::gamegen
