/*
 * Generates the street and sky models and, separately, the texture pack most of them draw with.
 * segment() and skyDome() fill a MeshBuilder with quads and boxes, unlit() cuts the built mesh
 * down to the shorter vertex format, and writeModel puts the result into the caller's chunk
 * stream. Models and textures go to different outputs and are tied together by name alone: a mesh
 * refers to a texture by the hash of its name, so a texture renamed in one place must be renamed
 * in the other.
 */
#include "tools/gamegen/demo_menu_scene.h"

#include "engine/data/name_hash.h"
#include "tools/gamegen/demo_textures.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/mesh_builder.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace velk::gamegen {
namespace {

// Each segment model spans one stretch of 100 units along x, from 0 to 100;
// the scene repeats them five times. The road is 14 units wide.
constexpr float kLength = 100, kHalfRoad = 7, kKerb = 11;

// Each of these except kPavement has a texture of the same name in writeDemoRoadSegmentFile.
constexpr std::uint32_t kAsphalt = nameHash("FE_SCENE_ASPHALT");
constexpr std::uint32_t kLine = nameHash("FE_SCENE_LINE");
constexpr std::uint32_t kPavement = nameHash("FE_PANEL_METAL");  // from the global bundle
constexpr std::uint32_t kFacade = nameHash("FE_SCENE_FACADE");
constexpr std::uint32_t kWindows = nameHash("FE_SCENE_WINDOWS");
constexpr std::uint32_t kPole = nameHash("FE_SCENE_POLE");
constexpr std::uint32_t kGlow = nameHash("FE_SCENE_GLOW");
constexpr std::uint32_t kSky = nameHash("FE_SCENE_SKY");

// The scene draws its models unlit: the 24-byte format without normals,
// whose colour the texture is doubled by.
ModelSpec unlit(const MeshBuilder& builder, const std::string& name) {
    ModelSpec model = builder.build(name);
    std::vector<std::uint8_t> bytes;
    // A built vertex takes 36 bytes. Bytes 0 to 11 and 24 to 35 are kept and the normal in bytes
    // 12 to 23 is dropped; a tail shorter than 36 bytes would be left out.
    for (std::size_t at = 0; at + 36 <= model.vertices.size(); at += 36) {
        bytes.insert(bytes.end(), model.vertices.begin() + static_cast<std::ptrdiff_t>(at),
                     model.vertices.begin() + static_cast<std::ptrdiff_t>(at + 12));
        bytes.insert(bytes.end(), model.vertices.begin() + static_cast<std::ptrdiff_t>(at + 24),
                     model.vertices.begin() + static_cast<std::ptrdiff_t>(at + 36));
    }
    model.vertices = std::move(bytes);
    return model;
}

void flat(MeshBuilder& b, std::uint32_t texture, float x0, float x1, float y0, float y1, float z, float tile,
          std::uint32_t colour = kNeutral) {
    // v runs against y, from 0 at y1 up to (y1 - y0) / tile at y0, and one repeat of the texture
    // covers `tile` units. The road surface, 100 by 14 with tile 7, repeats about 14.3 times along
    // and twice across.
    b.quad(texture, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, {0, (y1 - y0) / tile},
           {(x1 - x0) / tile, (y1 - y0) / tile}, {(x1 - x0) / tile, 0}, {0, 0}, colour);
}

std::string segmentName(int index) {
    // The first segment carries no number: 1 gives TRFE_ROAD02_A, 2 gives TRFE_ROAD02_02_A.
    if (index == 1) return "TRFE_ROAD02_A";
    char name[32];
    std::snprintf(name, sizeof name, "TRFE_ROAD02_%02d_A", index);
    return name;
}

// What segment `index` holds: the parts of one stretch of street.
MeshBuilder segment(int index) {
    MeshBuilder b;
    switch (index) {
    case 1: flat(b, kAsphalt, 0, kLength, -kHalfRoad, kHalfRoad, 0, 7); break;
    case 2:  // dashed centre line and the two edge lines
        // Five units of dash and five of gap make ten dashes, and as 10 divides 100 the pattern
        // runs on into the next stretch. The 0.01 lift keeps the lines out of the asphalt's own
        // plane, where the two would flicker.
        for (float x = 0; x < kLength; x += 10) flat(b, kLine, x, x + 5, -0.12f, 0.12f, 0.01f, 1);
        flat(b, kLine, 0, kLength, -kHalfRoad + 0.3f, -kHalfRoad + 0.5f, 0.01f, 1);
        flat(b, kLine, 0, kLength, kHalfRoad - 0.5f, kHalfRoad - 0.3f, 0.01f, 1);
        break;
    case 3: b.box(kPavement, kPavement, {0, kHalfRoad, -0.2f}, {kLength, kKerb, 0.15f}, 4); break;
    case 4: b.box(kPavement, kPavement, {0, -kKerb, -0.2f}, {kLength, -kHalfRoad, 0.15f}, 4); break;
    case 6:  // street lamps on both sides
        // Lamps stand at 12.5, 37.5, 62.5 and 87.5. Starting half a step in keeps the spacing of
        // 25 across the joint between two stretches. Case 9 repeats these positions and has to
        // change with them.
        for (float x = 12.5f; x < kLength; x += 25) {
            b.box(kPole, kPole, {x - 0.1f, kHalfRoad + 0.6f, 0}, {x + 0.1f, kHalfRoad + 0.8f, 6}, 1);
            b.box(kPole, kPole, {x - 0.1f, -kHalfRoad - 0.8f, 0}, {x + 0.1f, -kHalfRoad - 0.6f, 6}, 1);
        }
        break;
    case 7:
    case 8: {  // a row of houses of varying height on either side
        const float side = index == 7 ? 1.0f : -1.0f;
        const float heights[] = {14, 22, 11, 30, 18};
        for (int k = 0; k < 5; ++k) {
            // Index 8 reads the heights two places further on, so its first house is 11 high where
            // the one opposite is 14, and the rows do not mirror each other.
            const float x = 20.0f * static_cast<float>(k), h = heights[(k + (index == 8 ? 2 : 0)) % 5];
            // For index 8 these are -17 and -32, in falling order, hence the min and max below.
            const float y0 = side * (kKerb + 6), y1 = side * (kKerb + 21);  // behind front gardens
            b.box(k % 2 ? kWindows : kFacade, kFacade, {x + 0.5f, std::min(y0, y1), 0},
                  {x + 19.5f, std::max(y0, y1), h}, 6);
        }
        break;
    }
    case 9:  // the lamps' warm pools of light, blended over the road
        for (float x = 12.5f; x < kLength; x += 25) {
            // One step higher than the painted lines at 0.01, so the glow lies over them too.
            flat(b, kGlow, x - 4, x + 4, kHalfRoad - 6, kHalfRoad + 2, 0.02f, 8);
            flat(b, kGlow, x - 4, x + 4, -kHalfRoad - 2, -kHalfRoad + 6, 0.02f, 8);
        }
        break;
    default: break;
    }
    return b;
}

// A dome of 600 units around the origin, reaching below the horizon.
MeshBuilder skyDome() {
    MeshBuilder b;
    constexpr int kAround = 24, kUp = 8;
    constexpr float kRadius = 600;
    auto point = [](int around, int up) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(around) / kAround;
        const float e = std::numbers::pi_v<float> / 2 * static_cast<float>(up) / kUp;  // elevation
        // Row -1 is the skirt below the horizon: it drops straight to -100 while the radius stays
        // at 600, because the elevation is clamped to 0 for the cosine.
        const float z = up < 0 ? -100.0f : kRadius * std::sin(e);
        const float r = kRadius * std::cos(std::max(e, 0.0f));
        return V3{r * std::cos(a), r * std::sin(a), z};
    };
    for (int i = 0; i < kAround; ++i)
        for (int j = -1; j < kUp; ++j) {
            const float u0 = static_cast<float>(i) / kAround * 4, u1 = static_cast<float>(i + 1) / kAround * 4;
            // On the skirt both v values are 1, so it stretches the texture's edge row downwards.
            // Above it v falls by 1/8 per row and reaches 0 at the zenith, where the quads narrow
            // to triangles. The picture repeats four times around.
            const float v0 = 1 - std::max(0, j) / static_cast<float>(kUp), v1 = 1 - static_cast<float>(j + 1) / kUp;
            b.quad(kSky, point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1), {u0, v0}, {u1, v0},
                   {u1, v1}, {u0, v1});
        }
    return b;
}

}  // namespace

void writeDemoMenuSceneModels(ChunkWriter& frontEnd) {
    for (int i = 1; i <= 9; ++i)
        if (i != kDemoMissingRoadSegment) writeModel(frontEnd, unlit(segment(i), segmentName(i)));
    writeModel(frontEnd, unlit(skyDome(), "SKYDOME"));
}

void writeDemoRoadSegmentFile(const std::filesystem::path& root) {
    TexturePackSpec pack{"ROAD_SEGMENT", nameHash("ROAD_SEGMENT"), {}};
    pack.textures.push_back(picturedTexture("FE_SCENE_ASPHALT", Pattern::asphalt, 128));
    pack.textures.push_back(solidTexture("FE_SCENE_LINE", 21, 0xFFE8E8E0, 8));
    pack.textures.push_back(picturedTexture("FE_SCENE_FACADE", Pattern::brick, 128));
    pack.textures.push_back(picturedTexture("FE_SCENE_WINDOWS", Pattern::glass, 128));
    pack.textures.push_back(solidTexture("FE_SCENE_POLE", 21, 0xFF505860, 8));
    TextureSpec glow = solidTexture("FE_SCENE_GLOW", 21, 0x50FFC070, 8);
    // Both flags are set before the copy into the pack; changing `glow` after the push_back would
    // have no effect.
    glow.blend = glow.additive = true;
    pack.textures.push_back(glow);
    pack.textures.push_back(picturedTexture("FE_SCENE_SKY", Pattern::sky, 256));
    ChunkWriter w;
    writeTexturePack(w, pack);
    const std::vector<std::uint8_t> bytes = w.finish();
    // The chunk bytes go over as pointer and length, since binary data may hold zero bytes.
    writeGameFile(root, "FrontEnd\\Road_Segment.bin", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace velk::gamegen
