/*
 * Gathers the menu scene's textures, models and alpha settings from three game files and passes
 * images and meshes to a SceneAssets, so it needs no device itself. The order matters: the segment
 * file's textures go in first, the chosen models then tell which textures the road uses, and only
 * after that can the global bundle fill what is still lacking.
 */
#include "engine/render/menu_scene_content.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace velk {
namespace {

// The result points into `models`, so that vector must stay alive and unchanged while it is used.
const Model* modelNamed(const std::vector<Model>& models, const std::string& name) {
    for (const Model& model : models)
        if (model.name == name) return &model;
    return nullptr;
}

// Textures the segments use that the scene's own file lacks come from the
// global bundle; one the bundle lacks too is drawn with its "DEFAULTALPHA".
void fillFromGlobalBundle(SceneAssets& assets, MenuSceneContent& content, const std::string& gameFolder) {
    const ChunkFile bundle = loadChunkFile(joinPath(gameFolder, "Global\\GLOBALB.BUN"));
    std::unordered_set<std::uint32_t> wanted;
    for (std::uint32_t hash : content.segmentTextures)
        if (!assets.hasTexture(hash)) wanted.insert(hash);
    if (!wanted.empty()) {
        // The fallback is requested along with the missing textures, since only the wanted images
        // are kept from the bundle.
        wanted.insert(kDefaultAlphaTexture);
        std::unordered_map<std::uint32_t, TextureImage> found;
        // try_emplace keeps the first image where the bundle holds several with one hash.
        for (TextureImage& image : loadTextureImages(bundle, &wanted)) found.try_emplace(image.nameHash, std::move(image));
        const auto fallback = found.find(kDefaultAlphaTexture);
        for (std::uint32_t hash : content.segmentTextures) {
            if (assets.hasTexture(hash)) continue;
            auto image = found.find(hash);
            if (image == found.end()) image = fallback;
            if (image == found.end()) continue;  // the store's white stands in
            // A copy, because the fallback may serve several missing hashes; it is stored under
            // the hash the segment asks for, so the lookup when drawing finds it.
            TextureImage copy = image->second;
            copy.nameHash = hash;
            assets.addImage(copy);
        }
    }
    // Runs even when no texture was missing, because the bundle's scroll entries are needed either
    // way.
    readTextureScrolls(bundle, content.alpha);
}

}  // namespace

std::string roadSegmentName(int index) {
    // The first segment carries no number: index 1 gives TRFE_ROAD02_A, index 2 gives
    // TRFE_ROAD02_02_A.
    if (index <= 1) return "TRFE_ROAD02_A";
    char name[32];
    std::snprintf(name, sizeof name, "TRFE_ROAD02_%02d_A", index);
    return name;
}

MenuSceneContent loadMenuSceneContent(SceneAssets& assets, const std::string& gameFolder) {
    MenuSceneContent content;
    const ChunkFile segmentFile = loadChunkFile(joinPath(gameFolder, "FrontEnd\\Road_Segment.bin"));
    for (const TextureImage& image : loadTextureImages(segmentFile)) assets.addImage(image);
    readTextureScrolls(segmentFile, content.alpha);

    const std::vector<Model> models = loadModels(loadChunkFile(joinPath(gameFolder, "FrontEnd\\FrontB.lzc")));
    for (int i = 1; i <= kRoadSegmentSlots; ++i) {
        const std::string name = roadSegmentName(i);
        const Model* model = modelNamed(models, name);
        // A missing segment is only logged, so `segments` closes up and a position in it is not
        // the segment's number.
        if (!model || !isDrawable(*model)) {
            logLine("Frontend-Szene: %s fehlt", name.c_str());
            continue;
        }
        // Collects each hash once, in order of first use, though segments may share textures.
        for (std::uint32_t hash : model->textureHashes)
            if (std::find(content.segmentTextures.begin(), content.segmentTextures.end(), hash) ==
                content.segmentTextures.end())
                content.segmentTextures.push_back(hash);
        content.segments.push_back(assets.addMesh(*model));
    }
    // The sky is optional, and its textures are not added to segmentTextures, so the global bundle
    // is not searched for them.
    if (const Model* sky = modelNamed(models, "SKYDOME"); sky && isDrawable(*sky)) content.sky = assets.addMesh(*sky);
    // Without a single road segment there is no scene to show; this ends the load before the
    // bundle is read.
    if (content.segments.empty())
        throw std::runtime_error("Frontend-Szene: keine Straßensegmente in FrontB.lzc");

    fillFromGlobalBundle(assets, content, gameFolder);
    logLine("Frontend-Szene: %u Straßenteile, Himmel %s, %u Texturen", static_cast<unsigned>(content.segments.size()),
            content.sky >= 0 ? "ja" : "nein", static_cast<unsigned>(assets.textureCount()));
    return content;
}

}  // namespace velk
