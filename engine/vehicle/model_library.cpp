/*
 * Reads a car folder's geometry and optional textures into one ModelLibrary and answers lookups by
 * name hash. loadModelLibrary runs two readers over each file, then fills the index that find
 * relies on; markersOf looks straight into the marker map.
 */
#include "engine/vehicle/model_library.h"

#include "engine/data/name_hash.h"

namespace velk {

const Model* ModelLibrary::find(std::uint32_t nameHash) const {
    const auto found = modelIndex.find(nameHash);
    // The pointer aims into `models`, so it holds only until that vector changes.
    return found == modelIndex.end() ? nullptr : &models[found->second];
}

const std::vector<ModelMarker>& ModelLibrary::markersOf(std::uint32_t modelHash) const {
    // One shared empty list lets a model without markers still yield a valid reference.
    static const std::vector<ModelMarker> none;
    const auto found = markers.find(modelHash);
    return found == markers.end() ? none : found->second;
}

std::string carFolderFile(const std::string& name, const std::string& file) { return "Cars\\" + name + "\\" + file; }

ModelLibrary loadModelLibrary(const CarFileSource& files, const std::string& name) {
    ModelLibrary library;
    library.carKey = nameHash(name);
    library.folder = "Cars\\" + name;
    {
        const ChunkFile geometry = files.load(carFolderFile(name, "GEOMETRY.BIN"));
        library.models = readCarFile(geometry, [](const ChunkFile& f) { return loadModels(f); });
        library.markers = readCarFile(geometry, [](const ChunkFile& f) { return loadModelMarkers(f); });
    }
    // emplace keeps an existing entry, so of two equal hashes at positions 2 and 5 the index holds
    // 2.
    for (std::size_t i = 0; i < library.models.size(); ++i) library.modelIndex.emplace(library.models[i].nameHash, i);
    const std::string texturePath = carFolderFile(name, "TEXTURES.BIN");
    if (files.exists(texturePath)) {
        const ChunkFile textures = files.load(texturePath);
        library.textures = readCarFile(textures, [](const ChunkFile& f) { return loadTextureImages(f); });
        library.alphaFlags = readCarFile(textures, [](const ChunkFile& f) { return textureAlphaFlags(f); });
    }
    return library;
}

}  // namespace velk
