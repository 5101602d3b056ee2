#pragma once
// The device side of a track world: its textures go to the caller's texture
// store and its models become meshes in the managed pool.
#include "engine/render/mesh.h"
#include "engine/render/texture_store.h"
#include "engine/world/track_world.h"

#include <d3d9.h>

#include <vector>

namespace velk {

class D3DTrackAssets final : public TrackAssets {
public:
    D3DTrackAssets(IDirect3DDevice9* device, TextureStore& textures) : device_(device), textures_(textures) {}

    void addTextures(const ChunkFile& file) override { textures_.addAll(loadTextureImages(file)); }
    bool hasTexture(std::uint32_t nameHash) const override { return textures_.contains(nameHash); }
    std::int32_t addMesh(const Model& model) override {
        meshes_.push_back(Mesh::create(device_, model));
        return static_cast<std::int32_t>(meshes_.size() - 1);
    }

    const Mesh& mesh(std::int32_t handle) const { return meshes_.at(static_cast<std::size_t>(handle)); }
    TextureStore& textures() const { return textures_; }

private:
    IDirect3DDevice9* device_;
    TextureStore& textures_;
    std::vector<Mesh> meshes_;
};

}  // namespace velk
