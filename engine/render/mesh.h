#pragma once
// A model on the device: vertex and index buffers in the managed pool (they
// survive device resets) and the draw groups.
#include "engine/render/com_ptr.h"
#include "engine/render/model.h"

#include <d3d9.h>

#include <unordered_map>

namespace velk {

class TextureStore;

// Per texture hash: alpha test and blend kind (0 none, 1 normal, 2 additive).
struct TextureAlpha {
    bool alphaTest = false;
    uint8_t blend = 0;
};
using AlphaTable = std::unordered_map<uint32_t, TextureAlpha>;

class Mesh {
public:
    // Throws with the model's name in front when the model cannot be made.
    static Mesh create(IDirect3DDevice9* device, const Model& model);

    // pass 0 draws the opaque groups, pass 1 the blended ones (with a table).
    void draw(IDirect3DDevice9* device, const TextureStore& textures, const D3DMATRIX& world,
              const AlphaTable* alpha, int pass) const;
    void bind(IDirect3DDevice9* device) const;
    void drawGroup(IDirect3DDevice9* device, const DrawGroup& group) const;
    uint32_t groupTexture(const DrawGroup& group) const;

    const std::vector<DrawGroup>& groups() const { return groups_; }
    uint32_t meshFlags() const { return meshFlags_; }
    bool hasNormals() const { return hasNormals_; }

private:
    ComPtr<IDirect3DVertexBuffer9> vertices_;
    ComPtr<IDirect3DIndexBuffer9> indices_;
    ComPtr<IDirect3DVertexDeclaration9> declaration_;
    DWORD fvf_ = 0;
    bool hasNormals_ = false;
    uint32_t meshFlags_ = 0;
    uint32_t vertexCount_ = 0;
    uint32_t vertexSize_ = 0;
    std::vector<DrawGroup> groups_;
    std::vector<uint32_t> textureHashes_;
};

}  // namespace velk
