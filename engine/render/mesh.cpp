/*
 * Turns a Model into device buffers once and then draws it group by group. create picks the vertex
 * format from the vertex size, copies the vertices and indices, and keeps just the groups whose
 * indices stay inside the vertex range. draw sets the state shared by the whole mesh through bind,
 * then resolves each group's texture hash and alpha entry before it issues the call. drawGroup
 * relies on what bind has set, so bind must come first. With an alpha table a full picture takes
 * two calls, one per pass; without one the pass number is ignored.
 */
#include "engine/render/mesh.h"

#include "common/log.h"
#include "engine/render/texture_store.h"

#include <cstring>
#include <stdexcept>

namespace velk {
namespace {

// These elements cover bytes 0 to 35 of a 60-byte vertex. The remaining 24 bytes are not declared
// and are stepped over by the stride that bind passes.
constexpr D3DVERTEXELEMENT9 kVertex60[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END()};

template <class Buffer>
void fill(Buffer* buffer, const void* source, size_t bytes) {
    // Offset and size 0 lock the whole buffer, so it must have been created with at least this
    // many bytes.
    void* target = nullptr;
    if (FAILED(buffer->Lock(0, 0, &target, 0))) throw std::runtime_error("Puffer nicht sperrbar");
    std::memcpy(target, source, bytes);
    buffer->Unlock();
}

}  // namespace

Mesh Mesh::create(IDirect3DDevice9* device, const Model& model) {
    if (!isDrawable(model)) throw std::runtime_error(model.name + ": Vertexformat nicht unterstützt");
    Mesh mesh;
    // A 24-byte vertex is position (12), colour (4) and texture coordinates (8); the larger sizes
    // have a 12-byte normal after the position.
    mesh.hasNormals_ = model.vertexSize != 24;
    mesh.meshFlags_ = model.meshFlags;
    mesh.vertexCount_ = model.vertexCount;
    mesh.vertexSize_ = model.vertexSize;
    mesh.textureHashes_ = model.textureHashes;
    for (const DrawGroup& group : model.groups) {
        // A bad group costs only itself: the rest of the model is still built and drawn.
        if (groupIndicesInRange(model, group))
            mesh.groups_.push_back(group);
        else
            logLine("Grafik: %s: Gruppe ab Index %u verweist auf Vertices außerhalb des Modells, ausgelassen",
                    model.name.c_str(), group.firstIndex);
    }

    if (model.vertexSize == 60) {
        if (FAILED(device->CreateVertexDeclaration(kVertex60, mesh.declaration_.put())))
            throw std::runtime_error(model.name + ": Vertexdeklaration nicht anlegbar");
    } else {
        // 0x142 is position, diffuse colour and one texture coordinate set; 0x152 adds the normal.
        // The flags must add up to the vertex size, 24 and 36 bytes.
        mesh.fvf_ = model.vertexSize == 24 ? 0x142 : 0x152;
    }
    if (FAILED(device->CreateVertexBuffer(static_cast<UINT>(model.vertices.size()), D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_MANAGED, mesh.vertices_.put(), nullptr)))
        throw std::runtime_error(model.name + ": Vertexpuffer nicht anlegbar");
    fill(mesh.vertices_.get(), model.vertices.data(), model.vertices.size());
    if (FAILED(device->CreateIndexBuffer(static_cast<UINT>(model.indices.size() * 2), D3DUSAGE_WRITEONLY,
                                         D3DFMT_INDEX16, D3DPOOL_MANAGED, mesh.indices_.put(), nullptr)))
        throw std::runtime_error(model.name + ": Indexpuffer nicht anlegbar");
    fill(mesh.indices_.get(), model.indices.data(), model.indices.size() * 2);
    return mesh;
}

void Mesh::bind(IDirect3DDevice9* device) const {
    // Setting an FVF replaces the current declaration and the other way round, so the format is
    // chosen anew on every bind.
    if (declaration_)
        device->SetVertexDeclaration(declaration_.get());
    else
        device->SetFVF(fvf_);
    device->SetStreamSource(0, vertices_.get(), 0, vertexSize_);
    device->SetIndices(indices_.get());
}

void Mesh::drawGroup(IDirect3DDevice9* device, const DrawGroup& group) const {
    // Fewer than three indices make no triangle. Leftovers are dropped by the division below: 7
    // indices draw 2 triangles.
    if (group.indexCount < 3) return;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount_, group.firstIndex, group.indexCount / 3);
}

uint32_t Mesh::groupTexture(const DrawGroup& group) const {
    return group.textureSlot < textureHashes_.size() ? textureHashes_[group.textureSlot] : 0;
}

void Mesh::draw(IDirect3DDevice9* device, const TextureStore& textures, const D3DMATRIX& world,
                const AlphaTable* alpha, int pass) const {
    device->SetTransform(D3DTS_WORLD, &world);
    // Lighting needs normals; meshes without them are coloured by their vertex colours alone.
    device->SetRenderState(D3DRS_LIGHTING, hasNormals_);
    bind(device);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // The doubling variant lets a vertex colour of 128 leave the texture nearly unchanged, while
    // higher values brighten it.
    device->SetTextureStageState(0, D3DTSS_COLOROP, hasNormals_ ? D3DTOP_MODULATE : D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);

    for (const DrawGroup& group : groups_) {
        const uint32_t hash = groupTexture(group);
        if (alpha) {
            TextureAlpha state;
            // A hash missing from the table keeps the defaults, no test and no blending, and so is
            // drawn in pass 0.
            if (auto it = alpha->find(hash); it != alpha->end()) state = it->second;
            const bool blended = state.blend != 0;
            // Each group matches one of the two passes, so calling both draws nothing twice.
            if (blended != (pass == 1)) continue;
            device->SetRenderState(D3DRS_ALPHATESTENABLE, state.alphaTest);
            device->SetRenderState(D3DRS_ALPHAREF, 170);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, blended);
            // Blended groups do not write depth, so they cannot hide what is drawn behind them
            // later.
            device->SetRenderState(D3DRS_ZWRITEENABLE, !blended);
            if (blended) {
                device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                // Kind 2 adds to the picture; any other non-zero kind mixes by source alpha.
                device->SetRenderState(D3DRS_DESTBLEND, state.blend == 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            }
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        }
        device->SetTexture(0, textures.find(hash));
        drawGroup(device, group);
    }
    if (alpha) {
        // Keeps the last group's test, blending and depth state from leaking into whatever is
        // drawn next.
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
}

}  // namespace velk
