#pragma once
// Package quads on Direct3D 9: pre-transformed fans with their own texture,
// blended over what is drawn, and the menus' texture set seen as sizes.
#include "engine/frontend/quad_device.h"
#include "engine/render/texture_store.h"

#include <d3d9.h>

namespace velk::frontend {

class StoreTextures final : public QuadTextures {
public:
    explicit StoreTextures(const TextureStore& store) : store_(store) {}
    bool contains(std::uint32_t hash) const override { return store_.contains(hash); }
    std::pair<std::uint32_t, std::uint32_t> size(std::uint32_t hash) const override;

private:
    const TextureStore& store_;
};

class D3DQuadDevice final : public QuadDevice {
public:
    D3DQuadDevice(IDirect3DDevice9* device, const TextureStore& store) : device_(device), store_(store) {}
    void beginQuads() override;
    void drawQuad(const Quad& quad) override;
    void endQuads() override;

private:
    IDirect3DDevice9* device_;
    const TextureStore& store_;
};

}  // namespace velk::frontend
