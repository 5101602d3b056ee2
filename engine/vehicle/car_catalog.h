#pragma once
// What every car of one game folder shares: the part database, the car types,
// the car materials and the shared car textures. Opened once per mode and
// handed to every car built in it.
#include "engine/data/car_materials.h"
#include "engine/data/car_parts.h"
#include "engine/data/vehicle_params.h"
#include "engine/render/texture_pack.h"
#include "engine/vehicle/car_files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velk {

class CarCatalog {
public:
    // Reads Global\GLOBALB.BUN (part database, car types, materials, texture
    // packs) and, when it exists, Cars\TEXTURES.BIN. The readers' errors propagate.
    explicit CarCatalog(const std::string& gameFolder);
    explicit CarCatalog(std::shared_ptr<const CarFileSource> files);

    // The car folders are read through the same source as the catalog.
    const CarFileSource& files() const { return *files_; }

    // The first car type whose name equals `name` byte for byte, or none.
    const VehicleParams* findCarType(const std::string& name) const;
    const CarMaterial* findMaterial(std::uint32_t nameHash) const;
    const TextureImage* findTexture(std::uint32_t nameHash) const;

    // Shared with the cars built from it, whose chosen parts point into it.
    std::shared_ptr<const CarPartDatabase> parts;
    std::vector<VehicleParams> carTypes;
    std::unordered_map<std::uint32_t, CarMaterial> materials;  // by the record's key, the name hash
    // The shared textures, a later pack's texture replacing an earlier one of
    // the same hash; the device layer uploads them into the mode's store.
    std::unordered_map<std::uint32_t, TextureImage> textures;
    std::unordered_map<std::uint32_t, AlphaFlags> alphaFlags;

private:
    void addTextures(const ChunkFile& file);

    std::shared_ptr<const CarFileSource> files_;
};

inline constexpr const char* kGlobalBundlePath = "Global\\GLOBALB.BUN";
inline constexpr const char* kSharedCarTexturesPath = "Cars\\TEXTURES.BIN";

}  // namespace velk
