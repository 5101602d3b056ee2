#pragma once
// The demo game's car folders: for every car type of the demo garage its
// models (Cars\<car>\GEOMETRY.BIN), its textures (TEXTURES.BIN) and, for the
// cars a player drives, its vinyls (VINYLS.BIN); the shared rims
// (Cars\WHEELS) and number plates (Cars\PLATES); and the textures every car
// shares (Cars\TEXTURES.BIN).
#include "tools/gamegen/model_writer.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velk::gamegen {

void writeDemoCars(const std::filesystem::path& root);

// A car folder's GEOMETRY.BIN: the models one after the other at the top level.
std::vector<std::uint8_t> carGeometryFile(const std::vector<ModelSpec>& models);
// A TEXTURES.BIN or VINYLS.BIN: one texture pack.
std::vector<std::uint8_t> carTextureFile(const std::string& packName, const std::vector<TextureSpec>& textures);

}  // namespace velk::gamegen
