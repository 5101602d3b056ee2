#pragma once
// The demo game's texture packs: the global bundles, the in-game bundle, the
// language textures, the dynamic textures with the track maps and the front
// end's textures.
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/procedural_textures.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <filesystem>

namespace velk::gamegen {

// A texture of a procedural picture with its full mip chain (ARGB).
TextureSpec picturedTexture(const char* name, Pattern pattern, uint16_t size);
// One colour everywhere, in format 21/22 (ARGB/XRGB) or a DXT code.
TextureSpec solidTexture(const char* name, uint32_t code, uint32_t argb, uint16_t size);

// Texture packs of files that hold other tables too.
void writeDemoGlobalBTextures(ChunkWriter& w);    // Global\GLOBALB.BUN
void writeDemoFrontEndTextures(ChunkWriter& w);   // FrontEnd\FrontB.lzc

// Writes the files that hold only textures: Global\GLOBALA.BUN,
// Global\INGAMEB.BUN, Languages\LanguageTextures.bin and Global\DYNTEX.BIN.
void writeDemoTextureFiles(const std::filesystem::path& root);

}  // namespace velk::gamegen
