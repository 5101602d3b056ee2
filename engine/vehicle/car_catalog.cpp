/*
 * Loads the data shared between cars once, in the constructor, and then answers lookups by name or
 * hash from memory. The global bundle is read first and the optional shared texture file second,
 * so on an equal hash the second file's texture and alpha flags win. The finders return null for
 * an unknown key, otherwise a pointer into the catalog's own containers, valid only while those
 * stay unchanged.
 */
#include "engine/vehicle/car_catalog.h"

#include "engine/data/car_types.h"

namespace velk {

CarCatalog::CarCatalog(const std::string& gameFolder) : CarCatalog(std::make_shared<GameFolderFiles>(gameFolder)) {}

CarCatalog::CarCatalog(std::shared_ptr<const CarFileSource> files) : files_(std::move(files)) {
    // Reads go through `files_` because the parameter `files` was moved from and is now empty.
    const ChunkFile global = files_->load(kGlobalBundlePath);
    parts = std::make_shared<const CarPartDatabase>(loadCarPartDatabase(global));
    carTypes = loadCarTypes(global);
    for (CarMaterial& material : loadCarMaterials(global)) {
        // The key is copied out first, so the map's key does not refer into the record being
        // moved.
        const std::uint32_t key = material.key;
        materials.insert_or_assign(key, std::move(material));
    }
    addTextures(global);
    if (files_->exists(kSharedCarTexturesPath)) addTextures(files_->load(kSharedCarTexturesPath));
}

void CarCatalog::addTextures(const ChunkFile& file) {
    for (TextureImage& image : readCarFile(file, [](const ChunkFile& f) { return loadTextureImages(f); })) {
        const std::uint32_t hash = image.nameHash;
        textures.insert_or_assign(hash, std::move(image));
    }
    for (const auto& [hash, flags] : readCarFile(file, [](const ChunkFile& f) { return textureAlphaFlags(f); }))
        alphaFlags.insert_or_assign(hash, flags);
}

const VehicleParams* CarCatalog::findCarType(const std::string& name) const {
    for (const VehicleParams& type : carTypes)
        if (type.name == name) return &type;
    return nullptr;
}

const CarMaterial* CarCatalog::findMaterial(std::uint32_t nameHash) const {
    const auto found = materials.find(nameHash);
    return found == materials.end() ? nullptr : &found->second;
}

const TextureImage* CarCatalog::findTexture(std::uint32_t nameHash) const {
    const auto found = textures.find(nameHash);
    return found == textures.end() ? nullptr : &found->second;
}

}  // namespace velk
