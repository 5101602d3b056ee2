#pragma once
// An assembled car on the device: one mesh per model, the car's textures in
// the mode's store, drawn in an opaque and a blended pass.
#include "engine/render/mesh.h"
#include "engine/render/texture_store.h"
#include "engine/vehicle/car_assembly.h"

#include <d3d9.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velk {

// A car model on the device; only 36-byte vertices are car geometry.
class CarMesh {
public:
    static CarMesh create(IDirect3DDevice9* device, const Model& model);
    const Mesh& mesh() const { return mesh_; }

private:
    Mesh mesh_;
};

class CarVisual {
public:
    // Uploads the car's textures into `store`, makes the meshes and logs the
    // assembly's warnings as "Auto <car>: <warning>".
    CarVisual(IDirect3DDevice9* device, TextureStore& store, const CarAssembly& car);

    // Draws one pass with the device's current view and projection. Wheels
    // take their live transform when given, else their place at rest.
    // `environment` (optional) is reflected by the body. A mirrored world
    // matrix (the car in the wet road) turns the culling round by itself.
    void draw(IDirect3DDevice9* device, const Mat4& world, CarDrawPass pass,
              const std::array<Mat4, 4>* wheels = nullptr, IDirect3DBaseTexture9* environment = nullptr) const;
    // Both passes.
    void drawBoth(IDirect3DDevice9* device, const Mat4& world, IDirect3DBaseTexture9* environment = nullptr) const;

    float restHeight() const { return restHeight_; }
    std::size_t meshCount() const { return meshes_.size(); }

private:
    TextureStore& store_;
    std::vector<CarMesh> meshes_;
    std::vector<PartInstance> instances_;
    std::array<Mat4, 4> wheelsAtRest_;
    float restHeight_ = 0;
    std::optional<std::size_t> neon_;  // model drawn under the car in the neon colour
    std::uint32_t neonColour_ = 0;     // ARGB
};

// A reflection of `world` in the ground plane at height `ground`.
Mat4 mirroredInGround(const Mat4& world, float ground);

}  // namespace velk
