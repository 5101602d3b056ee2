/*
 * Builds the car files in memory and writes them below the game root. For each car type,
 * writeDemoCars derives a shape from the garage entry, and that shape supplies the folder name,
 * models and textures, so they stay consistent with each other. The files shared between cars
 * follow after the loop.
 */
#include "tools/gamegen/demo_cars.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/car_part_models.h"
#include "tools/gamegen/car_shape.h"
#include "tools/gamegen/car_textures.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_garage.h"
#include "tools/gamegen/game_folder.h"

namespace velk::gamegen {
namespace {

void writeFile(const std::filesystem::path& root, const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    // Pointer and length are passed together, so zero bytes inside the data do not end it early.
    writeGameFile(root, relative, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace

std::vector<std::uint8_t> carGeometryFile(const std::vector<ModelSpec>& models) {
    ChunkWriter w;
    for (const ModelSpec& model : models) writeModel(w, model);
    return w.finish();
}

std::vector<std::uint8_t> carTextureFile(const std::string& packName, const std::vector<TextureSpec>& textures) {
    ChunkWriter w;
    // The hash is computed from the same packName that is stored, so name and hash cannot drift
    // apart.
    writeTexturePack(w, TexturePackSpec{packName, nameHash(packName), textures});
    return w.finish();
}

void writeDemoCars(const std::filesystem::path& root) {
    const std::vector<CarTypeEntry> types = demoCarTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const CarShape shape = demoCarShape(types[i].params, i);
        const std::string folder = "Cars\\" + shape.name + "\\";
        writeFile(root, folder + "GEOMETRY.BIN", carGeometryFile(demoCarModels(shape, i)));
        writeFile(root, folder + "TEXTURES.BIN", carTextureFile(shape.name, demoCarOwnTextures(shape)));
        // Traffic cars get no vinyl file, only geometry and textures.
        if (!shape.traffic)
            writeFile(root, folder + "VINYLS.BIN", carTextureFile(shape.name + "_VINYLS", demoCarVinyls(shape)));
    }
    writeFile(root, "Cars\\WHEELS\\GEOMETRY.BIN", carGeometryFile(demoRimModels()));
    writeFile(root, "Cars\\PLATES\\GEOMETRY.BIN", carGeometryFile(demoPlateModels()));
    writeFile(root, "Cars\\TEXTURES.BIN", carTextureFile("CARS", demoSharedCarTextures()));
}

}  // namespace velk::gamegen
