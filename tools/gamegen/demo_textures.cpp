/*
 * Builds the demo's textures in memory and groups them into packs. Pictures and single colours
 * come with a mip chain from shared helpers, while signs and glows are drawn here pixel by pixel.
 * A pack either goes into a ChunkWriter that the caller owns and finishes, or becomes a file of
 * its own through packFile and writeGameFile. Each texture carries a name and a hash, and flags
 * for blending, alpha test or adding are set on a local copy before it is pushed into the pack.
 */
#include "tools/gamegen/demo_textures.h"

#include <algorithm>
#include <cmath>

#include "engine/data/name_hash.h"
#include "tools/gamegen/demo_race_display.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/procedural_textures.h"
#include "tools/gamegen/texture_pack_writer.h"

namespace velk::gamegen {

TextureSpec picturedTexture(const char* name, Pattern pattern, uint16_t size) {
    TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = t.height = size;
    // The same mip count goes into the description and into the pixel generator, so the data holds
    // as many levels as the texture declares.
    t.mipCount = static_cast<uint8_t>(fullMipCount(size, size));
    t.formatCode = 21;
    t.pixels = patternPixels(pattern, size, size, t.mipCount);
    return t;
}

TextureSpec solidTexture(const char* name, uint32_t code, uint32_t argb, uint16_t size) {
    TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = t.height = size;
    t.mipCount = static_cast<uint8_t>(fullMipCount(size, size));
    t.formatCode = code;
    // Only 21 and 22 take the uncompressed path; every other code is handed to the DXT encoder, so
    // this function must not be given a palette format.
    t.pixels = code == 21 || code == 22 ? solidArgb(argb, size, size, t.mipCount)
                                        : solidDxt(code, argb, size, size, t.mipCount);
    return t;
}

namespace {

// FourCC codes, the characters DXT1 and DXT5 in little-endian order.
constexpr uint32_t kDxt1 = 0x31545844;
constexpr uint32_t kDxt5 = 0x35545844;

TextureSpec pictured(const char* name, Pattern pattern, uint16_t size) { return picturedTexture(name, pattern, size); }
TextureSpec solid(const char* name, uint32_t code, uint32_t argb, uint16_t size) {
    return solidTexture(name, code, argb, size);
}

// A sign as a palette texture: a few colours, stored as separately
// compressed stream like many of the game's small pictures.
TextureSpec paletteSign(const char* name) {
    TextureSpec t;
    t.name = name;
    t.nameHash = nameHash(name);
    t.width = 64;
    t.height = 32;
    t.formatCode = 41;
    // Four bytes per colour. The pixels below are one-byte indices into this list, so the 64 x 32
    // sign takes 2048 bytes before compression.
    t.palette = {14, 110, 56, 255, 245, 245, 245, 255, 20, 20, 20, 255};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // The frame is two pixels wide on each side: columns 0, 1, 62 and 63, and rows 0, 1,
            // 30 and 31.
            const bool border = x < 2 || x > 61 || y < 2 || y > 29;
            const bool arrow = y >= 12 && y < 20 && x > 10 && x < 50;
            // The head narrows by one row on each side per column: at x = 50 it covers rows 9 to
            // 23, at x = 57 only row 16, the tip. It starts where the shaft ends, at x = 50.
            const bool head = x >= 50 && x < 58 && std::abs(y - 16) < 58 - x;
            t.pixels.push_back(border || arrow || head ? 1 : 0);
        }
    t.compressed = true;
    return t;
}

// A round glow: colour and alpha fall off from the centre. With `inAlpha`
// false the fall-off is in the colour (a light's projected cone).
TextureSpec radial(const char* name, uint32_t hash, uint16_t size, uint32_t rgb, float power, bool inAlpha) {
    TextureSpec t;
    t.name = name;
    t.nameHash = hash;
    t.width = t.height = size;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            // Pixel centres are mapped to -1..1, so the glow is symmetric. With an even size no
            // pixel lies exactly in the middle, and even the brightest stays a little below full
            // strength.
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            // The distance from the centre can exceed 1 in the corners. Without the max, pow would
            // get a negative base and return NaN for a fractional power; with it the corners are
            // simply 0.
            const float f = std::pow(std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)), power);
            // With `inAlpha` the colour is the same in every pixel and the alpha alone fades;
            // without it the alpha stays at 255 and the colour fades to black.
            const float c = inAlpha ? 1.0f : f;
            // The bytes go out from the lowest up, blue, green, red and then alpha: 0xFFF4D8 is
            // stored as D8, F4, FF.
            t.pixels.push_back(static_cast<uint8_t>((rgb & 0xFF) * c));
            t.pixels.push_back(static_cast<uint8_t>((rgb >> 8 & 0xFF) * c));
            t.pixels.push_back(static_cast<uint8_t>((rgb >> 16 & 0xFF) * c));
            t.pixels.push_back(static_cast<uint8_t>(255 * (inAlpha ? f : 1.0f)));
        }
    return t;
}

// For a file that consists of a single pack. A file with further chunks after its pack needs its
// own writer, as the in-game bundle below does.
std::vector<uint8_t> packFile(const TexturePackSpec& pack) {
    ChunkWriter w;
    writeTexturePack(w, pack);
    return w.finish();
}

}  // namespace

// Adds one pack to the caller's writer and leaves it open, so other tables can follow in the same
// file.
void writeDemoGlobalBTextures(ChunkWriter& w) {
    TexturePackSpec pack{"GLOBAL_B", nameHash("GLOBAL_B"), {}};
    pack.textures.push_back(solid("WHITE_SQUARE", 21, 0xFFFFFFFF, 8));
    pack.textures.push_back(pictured("FE_PANEL_METAL", Pattern::concrete, 64));
    writeTexturePack(w, pack);
}

void writeDemoFrontEndTextures(ChunkWriter& w) {
    TexturePackSpec pack{"FRONTEND", nameHash("FRONTEND"), {}};
    pack.textures.push_back(pictured("FE_BACKGROUND_SKY", Pattern::sky, 256));
    pack.textures.push_back(pictured("FE_ROAD", Pattern::road, 128));
    pack.textures.push_back(paletteSign("FE_ARROW_SIGN"));
    TextureSpec highlight = solid("FE_HIGHLIGHT", kDxt5, 0x80FFC020, 32);
    // The colour has alpha 0x80, about half, so the highlight is marked for blending. The flag
    // must be set before push_back, which stores a copy.
    highlight.blend = true;
    pack.textures.push_back(highlight);
    writeTexturePack(w, pack);
}

void writeDemoTextureFiles(const std::filesystem::path& root) {
    TexturePackSpec globalA{"GLOBAL_A", nameHash("GLOBAL_A"), {}};
    globalA.textures.push_back(pictured("ASPHALT", Pattern::asphalt, 128));
    globalA.textures.push_back(pictured("ROAD_STRAIGHT", Pattern::road, 128));
    globalA.textures.push_back(pictured("BRICK_WALL", Pattern::brick, 128));
    globalA.textures.push_back(pictured("WINDOW_GLASS", Pattern::glass, 128));
    globalA.textures.push_back(pictured("SKY_DOME", Pattern::sky, 256));
    globalA.textures.push_back(pictured("SIGN_GREEN", Pattern::sign, 64));
    globalA.textures.push_back(pictured("CONCRETE", Pattern::concrete, 128));
    globalA.textures.push_back(pictured("GRASS", Pattern::grass, 64));
    globalA.textures.push_back(paletteSign("SIGN_ARROW"));
    const std::vector<uint8_t> a = packFile(globalA);
    writeGameFile(root, "Global\\GLOBALA.BUN", {reinterpret_cast<const char*>(a.data()), a.size()});

    TexturePackSpec ingame{"INGAME", nameHash("INGAME"), {}};
    TextureSpec flare = solid("LAMP_FLARE", kDxt5, 0xC0FFE8A0, 32);
    flare.blend = true;
    ingame.textures.push_back(flare);
    // Black at about half alpha: blended, it darkens the ground instead of covering it.
    TextureSpec shadow = solid("CAR_SHADOW", kDxt5, 0x80000000, 32);
    shadow.blend = true;
    ingame.textures.push_back(shadow);
    // The gauge face is fully opaque, so it uses DXT1 and needs no blend flag.
    ingame.textures.push_back(solid("HUD_GAUGE_FACE", kDxt1, 0xFF202428, 64));
    TextureSpec needle = solid("HUD_NEEDLE", 21, 0xFFFF3020, 16);
    needle.alphaTest = true;
    ingame.textures.push_back(needle);
    // The world's lamp flares (added onto the picture) and the headlights' cone.
    TextureSpec glow = radial("FLARE_GLOW", nameHash("FLARE_GLOW"), 32, 0xFFF4D8, 1.6f, true);
    glow.additive = true;
    ingame.textures.push_back(glow);
    // The higher power makes the halo fall off faster than the glow: halfway to the edge the halo
    // has 0.5^3, about 0.13 of its strength, the glow 0.5^1.6, about 0.33.
    TextureSpec halo = radial("FLARE_HALO", nameHash("FLARE_HALO"), 32, 0xFFE0B0, 3.0f, true);
    halo.additive = true;
    ingame.textures.push_back(halo);
    // The hash is given as a number and not computed from the name, so renaming this texture
    // leaves its hash as it is.
    ingame.textures.push_back(radial("HEADLIGHT_CONE", 0x28EEFA9C, 64, 0xFFFFFF, 0.8f, false));
    // The pack and the race displays share one writer and end up in the same file, so finish()
    // comes after both.
    ChunkWriter ingameFile;
    writeTexturePack(ingameFile, ingame);
    writeDemoRaceDisplays(ingameFile);  // the race display packages and the track maps
    const std::vector<uint8_t> b = ingameFile.finish();
    writeGameFile(root, "Global\\INGAMEB.BUN", {reinterpret_cast<const char*>(b.data()), b.size()});

    TexturePackSpec language{"LANGUAGE_TEXTURES", nameHash("LANGUAGE_TEXTURES"), {}};
    language.textures.push_back(pictured("BUTTON_ACCEPT", Pattern::sign, 64));
    // Format 22 takes the same uncompressed path in solidTexture as 21.
    language.textures.push_back(solid("BUTTON_BACK", 22, 0xFF803020, 32));
    const std::vector<uint8_t> l = packFile(language);
    writeGameFile(root, "Languages\\LanguageTextures.bin", {reinterpret_cast<const char*>(l.data()), l.size()});

    TexturePackSpec dynamic{"DYNTEX", nameHash("DYNTEX"), {}};
    dynamic.textures.push_back(pictured("TRACK_1001", Pattern::trackMap, 128));
    dynamic.textures.push_back(pictured("TRACK_1002", Pattern::trackMap, 128));
    dynamic.textures.push_back(pictured("SPRINT_TRACKS_BACK", Pattern::concrete, 64));
    dynamic.textures.push_back(pictured("DRIFT_TRACKS_BACK", Pattern::asphalt, 64));
    dynamic.textures.push_back(solid("PLAYER_ICON", 21, 0xFF40A0FF, 16));  // not a map
    const std::vector<uint8_t> d = packFile(dynamic);
    writeGameFile(root, "Global\\DYNTEX.BIN", {reinterpret_cast<const char*>(d.data()), d.size()});
}

}  // namespace velk::gamegen
