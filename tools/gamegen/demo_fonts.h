#pragma once
// The demo game's fonts: a small and a large font drawn from the built-in
// pixel font, each with its own glyph texture.
#include "tools/gamegen/font_writer.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velk::gamegen {

// Names the demo's menu packages and race display refer to (hashed upper case).
inline constexpr const char* kDemoSmallFont = "FONT_SMALL";
inline constexpr const char* kDemoLargeFont = "FONT_LARGE";

struct FontWithTexture {
    FontSpec font;
    TextureSpec texture;  // ARGB, white glyphs on transparent texels
};

// Every glyph of the pixel font at `scale` texels per pixel. Letters advance
// by their lit width, digits all by the same so that times line up; a space
// has no rectangle, only an advance.
FontWithTexture pixelFontWithTexture(const std::string& fontName, const std::string& textureName, int scale);

// FONT_SMALL (scale 1) and FONT_LARGE (scale 2).
std::vector<FontWithTexture> demoFonts();

// Appends the fonts to Languages\English.bin, and their textures both to it
// (the race display takes the language file's textures) and to
// Languages\LanguageTextures.bin (the menus' texture set). Both files must
// already be written, uncompressed.
void writeDemoFonts(const std::filesystem::path& root);

}  // namespace velk::gamegen
