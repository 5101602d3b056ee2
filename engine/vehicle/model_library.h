#pragma once
// The models of one car folder (the car's own, or a shared one such as
// WHEELS): its GEOMETRY.BIN with the models' markers and, when present, the
// texture packs of its TEXTURES.BIN.
#include "engine/render/model.h"
#include "engine/render/texture_pack.h"
#include "engine/vehicle/car_files.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velk {

struct ModelLibrary {
    std::uint32_t carKey = 0;  // name hash of the folder's name
    std::string folder;        // relative to the game folder, e.g. "Cars\\RX7"
    std::vector<Model> models;  // in file order
    std::unordered_map<std::uint32_t, std::size_t> modelIndex;  // model name hash -> first model of that name
    std::unordered_map<std::uint32_t, std::vector<ModelMarker>> markers;  // by model name hash
    std::vector<TextureImage> textures;  // of TEXTURES.BIN; empty without the file
    std::unordered_map<std::uint32_t, AlphaFlags> alphaFlags;  // of TEXTURES.BIN

    // The model of that name hash, or none.
    const Model* find(std::uint32_t nameHash) const;
    // The markers of a model, empty when it has none.
    const std::vector<ModelMarker>& markersOf(std::uint32_t modelHash) const;
};

// The folder "Cars\\" + `name`: GEOMETRY.BIN always (its reading errors
// propagate), TEXTURES.BIN when it exists.
ModelLibrary loadModelLibrary(const CarFileSource& files, const std::string& name);

// "Cars\\" + name + "\\" + file.
std::string carFolderFile(const std::string& name, const std::string& file);

}  // namespace velk
