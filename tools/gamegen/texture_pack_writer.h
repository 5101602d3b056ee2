#pragma once
// Writes texture packs as the game's bundles hold them: a root container with
// the header, the texture and format records, an optional directory of
// separately compressed textures, and the pixel data aligned to 128 bytes.
#include "tools/gamegen/chunk_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velk::gamegen {

// How the world scrolls a texture: kind 0 still, 3 a fixed offset, 2 in steps
// of stepTime / 256 s, any other kind smoothly; speeds and offsets in 1/32768.
struct TextureScrollSpec {
    uint8_t kind = 0;
    int16_t stepTime = 0;
    int16_t uSpeed = 0;
    int16_t vSpeed = 0;
    int16_t uOffset = 0;
    int16_t vOffset = 0;
};

struct TextureSpec {
    std::string name;
    uint32_t nameHash = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t mipCount = 1;
    uint32_t formatCode = 21;         // 21 argb, 22 xrgb, 41 palette, "DXT1"/"DXT3"/"DXT5"
    std::vector<uint8_t> pixels;      // every level, as the format stores it
    std::vector<uint8_t> palette;     // format 41: 4 bytes per entry, red, green, blue, alpha
    bool alphaTest = false;
    bool blend = false;
    bool additive = false;            // blend kind 2
    TextureScrollSpec scroll;
    bool compressed = false;          // pixels (and palette) as their own JDLZ stream
};

struct TexturePackSpec {
    std::string name;
    uint32_t hash = 0;
    std::vector<TextureSpec> textures;
};

void writeTexturePack(ChunkWriter& out, const TexturePackSpec& pack);

// Test and demo image helpers. ARGB pixels are stored blue, green, red, alpha.
std::vector<uint8_t> solidArgb(uint32_t argb, uint32_t width, uint32_t height, uint32_t mipCount = 1);
// DXT blocks that decode to one colour everywhere (no encoder needed).
std::vector<uint8_t> solidDxt(uint32_t formatCode, uint32_t argb, uint32_t width, uint32_t height,
                              uint32_t mipCount = 1);

}  // namespace velk::gamegen
