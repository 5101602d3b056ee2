#pragma once
// Device textures looked up by the hash of their name. Every lookup succeeds:
// a texture that is missing draws as opaque white.
#include "engine/render/com_ptr.h"
#include "engine/render/texture_pack.h"

#include <d3d9.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velk {

// A managed-pool texture with every level of the image, or none when the
// device refuses it or the image holds fewer bytes than its mip chain needs.
ComPtr<IDirect3DTexture9> uploadTexture(IDirect3DDevice9* device, const TextureImage& image);

class TextureStore {
public:
    explicit TextureStore(IDirect3DDevice9* device);

    // Uploads and inserts, replacing a texture of the same hash. Returns
    // whether the texture could be made.
    bool add(const TextureImage& image);
    // How many of the images could be made.
    size_t addAll(const std::vector<TextureImage>& images);
    IDirect3DTexture9* find(uint32_t nameHash) const;
    bool contains(uint32_t nameHash) const { return textures_.count(nameHash) != 0; }
    size_t size() const { return textures_.size(); }

private:
    IDirect3DDevice9* device_;
    std::unordered_map<uint32_t, ComPtr<IDirect3DTexture9>> textures_;
    ComPtr<IDirect3DTexture9> fallback_;
};

// The menus' textures: the global bundles, the language textures, the front
// end's archive and the track maps of the dynamic textures.
std::unique_ptr<TextureStore> frontendTextures(IDirect3DDevice9* device, const std::string& gameFolder);

}  // namespace velk
