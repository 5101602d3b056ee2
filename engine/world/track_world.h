#pragma once
// A track's city: the track bundle's tables, the wanted blocks of the two
// stream files with their textures, models and scenery, the lamps, and the
// per-frame choice of what to draw from where. Device objects are made by a
// `TrackAssets` so that loading and selection run without a device.
#include "engine/data/chunk.h"
#include "engine/render/model.h"
#include "engine/world/mat4.h"
#include "engine/world/stream_block.h"
#include "engine/world/track_bundle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velk {

// Where the world's textures and meshes go.
class TrackAssets {
public:
    virtual ~TrackAssets() = default;
    // Every image of the file; a later image replaces one of the same hash.
    virtual void addTextures(const ChunkFile& file) = 0;
    virtual bool hasTexture(std::uint32_t nameHash) const = 0;
    // Makes a drawable model into a mesh and returns its handle (>= 0).
    virtual std::int32_t addMesh(const Model& model) = 0;
};

struct WorldView {
    Vec3 position;
    Vec3 direction{1, 0, 0};
    Mat4 view;
    Mat4 projection;
    int viewportWidth = 640;
    std::uint32_t passFlags = 0x12 | 0x08;
    float maxDistance = 0;  // 0: no limit
    int reflection = 0;     // 0 none, 1 reflection target only, 2 scenery in the road reflection
    bool animateTextures = true;
    double time = 0;
};

struct DrawItem {
    std::int32_t mesh = -1;
    const Mat4* transform = nullptr;
    bool headlight = false;
};

struct LampInstance {
    LampFlare flare;
    float mirrorHeight = 0;
    bool mirrored = false;
};

struct LampGroup {
    std::int16_t section = 0;
    Vec3 boxMin;
    Vec3 boxMax;
    std::vector<LampInstance> flares;
};

// What the renderer needs of a mesh: its flags, vertex size and the groups the
// device accepted (a group whose indices leave the model is never drawn).
struct MeshInfo {
    std::uint32_t flags = 0;
    std::uint32_t vertexSize = 0;
    std::vector<DrawGroup> groups;
    std::vector<std::uint32_t> groupTextures;  // per group
};

struct TrackWorldCounts {
    std::uint32_t blocks = 0;
    std::uint32_t openFormats = 0;
    std::uint32_t placements = 0;
    std::uint32_t lamps = 0;
};

inline constexpr std::uint32_t kSkyDomeHash = 0xBE43EDBB;     // "SKYDOME"
inline constexpr std::uint32_t kSkyEnvironmentHash = 0x72923C81;
inline constexpr std::size_t kMaxVisibleSectionCount = 128;

class TrackWorld {
public:
    // Loads everything and writes the world's log line; throws on any error.
    TrackWorld(TrackAssets& assets, const std::string& gameFolder, int trackNumber);

    // The sections to draw this frame; updates the current area and section.
    const std::vector<std::int16_t>& visibleSections(const WorldView& view);
    void collectDrawItems(const WorldView& view, const std::vector<std::int16_t>& sections,
                          std::uint32_t passFlags, bool reflected, const Frustum& frustum,
                          const Frustum* headlightFrustum, float lodScale, std::vector<DrawItem>& items) const;
    // Rebuilds (or, when the view does not animate, clears) the substitutions.
    void animateTextures(const WorldView& view);
    float sceneryHeight(float x, float y) const;

    int trackNumber() const { return trackNumber_; }
    const std::string& region() const { return region_; }
    const std::unordered_map<std::int16_t, ScenerySection>& sections() const { return sections_; }
    const std::vector<std::int16_t>& loadedSections() const { return loadedSections_; }
    const std::vector<SectionArea>& areas() const { return areas_; }
    const std::vector<std::uint16_t>& optionalSections() const { return optionalSections_; }
    const std::vector<BlockRecord>& blocks() const { return blocks_; }
    const TextureScrollMap& textureScrolls() const { return scrolls_; }
    const std::vector<TextureAnimation>& textureAnimations() const { return animations_; }
    const std::unordered_map<std::uint32_t, std::uint32_t>& substitutions() const { return substitutions_; }
    const std::vector<LampGroup>& lampGroups() const { return lampGroups_; }
    // Mesh handle per model hash.
    const std::unordered_map<std::uint32_t, std::int32_t>& models() const { return models_; }
    std::int32_t skyMesh() const { return skyMesh_; }
    const MeshInfo& meshInfo(std::int32_t mesh) const { return meshInfo_.at(static_cast<std::size_t>(mesh)); }
    const Mat4& skyTransform() const { return skyTransform_; }
    const std::vector<std::uint32_t>& missingTextures() const { return missingTextures_; }
    const TrackWorldCounts& counts() const { return counts_; }
    std::size_t sectionCount() const { return sections_.size(); }
    int currentArea() const { return currentArea_; }
    int currentSection() const { return currentSection_; }
    const std::string& streamPath(int kind) const { return streamPaths_[kind == 2 ? 1 : 0]; }

private:
    struct ModelEntry {
        std::int32_t mesh = -1;
        std::vector<std::uint32_t> textures;
    };

    void loadTextureFile(const ChunkFile& file);
    void loadBlock(const ChunkFile& block);
    void resolveSlotMeshes();
    void findMissingTextures();
    void buildLamps(const ChunkFile& bundle);

    TrackAssets& assets_;
    int trackNumber_ = 0;
    std::string region_;
    std::string streamPaths_[2];
    std::vector<BlockRecord> blocks_;
    std::vector<SectionArea> areas_;
    std::vector<std::uint16_t> optionalSections_;
    std::unordered_map<std::uint32_t, ModelEntry> modelEntries_;
    std::unordered_map<std::uint32_t, std::int32_t> models_;
    std::vector<MeshInfo> meshInfo_;  // by mesh handle
    std::unordered_map<std::int16_t, ScenerySection> sections_;
    std::vector<std::int16_t> loadedSections_;
    TextureScrollMap scrolls_;
    std::vector<TextureAnimation> animations_;
    std::unordered_map<std::uint32_t, std::uint32_t> substitutions_;
    std::vector<LampGroup> lampGroups_;
    bool skyFound_ = false;
    Mat4 skyTransform_;
    std::int32_t skyMesh_ = -1;
    std::vector<std::uint32_t> missingTextures_;
    TrackWorldCounts counts_;
    int currentArea_ = -1;
    int currentSection_ = -1;
    std::vector<std::int16_t> visible_;
};

}  // namespace velk
