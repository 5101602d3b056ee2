// The skin of a painted car and its neon: the vinyls of the car's VINYLS.BIN
// and the door lines of its own textures over the paint's colour.
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_build_steps.h"

#include <unordered_set>

namespace velk::car_build {
namespace {

// Fallback for colour k of a vinyl layer without a paint part for it: colour 0 becomes red, 1
// green and 2 blue, each with a full top byte.
constexpr SkinColour kMissingColours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

// The result points into the given vector, which must stay alive and unchanged while layers use
// it. Of two images with one hash the first counts; null means none was found.
const TextureImage* findImage(const std::vector<TextureImage>& images, std::uint32_t hash) {
    for (const TextureImage& image : images)
        if (image.nameHash == hash) return &image;
    return nullptr;
}

// Whether the door line's size may set the skin's: only when its image holds
// the pixels of its top level, so that a damaged record cannot ask for a
// skin far larger than the file.
bool usableSize(const TextureImage& image) {
    return image.width > 0 && image.height > 0 &&
           textureLevelSize(image.format, image.width, image.height) <= image.pixels.size();
}

}  // namespace

// Needs a chosen paint, which is dereferenced below, and the car's own library, because at()
// throws without it. Absent vinyl or door line images only add warnings.
void compositeCarSkin(const CarCatalog& catalog, CarAssembly& car, const std::string& skinName) {
    const CarPartChoice& parts = car.parts;
    std::vector<TextureImage> vinylImages;
    const std::string vinylPath = carFolderFile(car.carName, "VINYLS.BIN");
    // Without this file the vinyl layers still enter the list, with null images, and are reported
    // below.
    if (!parts.vinyls.empty() && catalog.files().exists(vinylPath)) {
        std::unordered_set<std::uint32_t> wanted;
        for (const VinylLayer& layer : parts.vinyls) {
            // Limits loading to the images in use: two different vinyls ask for four hashes, and a
            // repeated name adds none.
            wanted.insert(nameHash(layer.textureName));
            wanted.insert(nameHash(layer.textureName + "_MASK"));
        }
        const ChunkFile file = catalog.files().load(vinylPath);
        vinylImages = readCarFile(file, [&](const ChunkFile& f) { return loadTextureImages(f, &wanted); });
    }

    // The layers hold pointers into vinylImages and the car's own textures, so both must outlive
    // the compositing call.
    std::vector<SkinLayer> layers;
    for (const VinylLayer& vinyl : parts.vinyls) {
        SkinLayer layer;
        layer.name = vinyl.textureName;
        layer.vinyl = findImage(vinylImages, nameHash(vinyl.textureName));
        layer.mask = findImage(vinylImages, nameHash(vinyl.textureName + "_MASK"));
        layer.recolour = vinyl.recolour;
        for (std::size_t k = 0; k < 3; ++k)
            layer.colours[k] = vinyl.colours[k] ? paintColour(*vinyl.colours[k]) : kMissingColours[k];
        layers.push_back(std::move(layer));
    }
    const std::vector<TextureImage>& own = car.libraries.at(nameHash(car.carName))->textures;
    SkinLayer doorLine;
    doorLine.name = car.carName + (parts.wideBody() ? "_DOORLINE_WIDEBODY" : "_DOORLINE");
    doorLine.vinyl = findImage(own, nameHash(doorLine.name));
    doorLine.mask = findImage(own, nameHash(doorLine.name + "_MASK"));
    // Copied rather than moved, because doorLine still supplies the skin's size below.
    layers.push_back(doorLine);

    TextureImage skin;
    skin.name = skinName;
    skin.packageName = car.carName;
    skin.nameHash = nameHash(skinName);
    skin.width = skin.height = kDefaultSkinSize;
    skin.mipCount = 1;
    skin.format = TextureFormat::argb;
    // The door line replaces size and mip count together, so the three values come from one image;
    // otherwise the default size with a single level stays.
    if (doorLine.vinyl != nullptr && usableSize(*doorLine.vinyl)) {
        skin.width = doorLine.vinyl->width;
        skin.height = doorLine.vinyl->height;
        skin.mipCount = doorLine.vinyl->mipCount;
    }
    for (const SkinLayer& layer : layers)
        if (layer.vinyl == nullptr || layer.mask == nullptr) car.warn(layer.name + ": Vinyl oder Maske fehlt");
    int skipped = 0;
    skin.pixels = compositeSkin(skin.width, skin.height, skin.mipCount, paintColour(*parts.paint), layers, skipped);
    if (skipped > 0) car.warn(skinName + ": Ebene ohne passende Maske übersprungen");
    car.skin = std::move(skin);
}

void addNeon(CarAssembly& car) {
    const CarPart* neon = car.parts.neon;
    if (neon == nullptr || !neon->upgrade) return;
    const std::string modelName = car.carName + "_NEON";
    const Model* model = car.libraries.at(nameHash(car.carName))->find(nameHash(modelName));
    if (model == nullptr) {
        car.warn(modelName + " fehlt");
    } else {
        std::size_t index = 0;
        // If useModel refuses, the car's neon model fields keep their old values, while the
        // colours below are still set.
        if (useModel(car, *model, index)) {
            car.neonModel = model->nameHash;
            car.neonModelIndex = index;
        }
    }
    car.neonAftermarket = neon->aftermarket;
    // Keeps the low eight bits and reads an absent attribute as 0, so a value of 300 becomes 44
    // instead of being capped at 255.
    const auto byte = [&](const std::string& name) {
        return static_cast<std::uint8_t>(partAttribute(*neon, nameHash(name), 0) & 0xFF);
    };
    car.neonColour = {byte("RED"), byte("GREEN"), byte("BLUE"), byte("ALPHA")};
    car.neonColour2 = {byte("RED2"), byte("GREEN2"), byte("BLUE2"), byte("ALPHA2")};
}

}  // namespace velk::car_build
