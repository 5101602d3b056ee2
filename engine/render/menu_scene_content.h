#pragma once
// What the menu's road scene is made of: the road segment models and the sky
// of the front-end archive, their textures from "FrontEnd\Road_Segment.bin"
// with the gaps filled from the global bundle, and the alpha data of those
// textures. Device objects are made by a `SceneAssets`, so loading runs
// without a device.
#include "engine/render/model.h"
#include "engine/render/texture_pack.h"
#include "engine/world/stream_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

class SceneAssets {
public:
    virtual ~SceneAssets() = default;
    // Replaces an image of the same hash.
    virtual void addImage(const TextureImage& image) = 0;
    virtual bool hasTexture(std::uint32_t nameHash) const = 0;
    // Makes a drawable model into a mesh and returns its handle (>= 0).
    virtual std::int32_t addMesh(const Model& model) = 0;
    virtual std::size_t textureCount() const = 0;
};

inline constexpr int kRoadSegmentSlots = 9;

// "TRFE_ROAD02_A" for the first segment, then "TRFE_ROAD02_02_A" up to
// "TRFE_ROAD02_09_A".
std::string roadSegmentName(int index);

struct MenuSceneContent {
    TextureScrollMap alpha;                  // by texture hash
    std::vector<std::int32_t> segments;      // mesh handles, in name order
    std::vector<std::uint32_t> segmentTextures;  // every texture the segments use, once
    std::int32_t sky = -1;                   // no sky
};

// Throws when a file cannot be read or holds no road segment at all; a
// missing segment is logged and left out.
MenuSceneContent loadMenuSceneContent(SceneAssets& assets, const std::string& gameFolder);

}  // namespace velk
