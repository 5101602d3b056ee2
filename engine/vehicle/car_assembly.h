#pragma once
// A car put together from its type, its parts and its paint, ready for a
// device layer to draw: the models it uses, one instance per placed part with
// its transform and the look of each mesh group, the wheel anchors, the
// texture and material remapping, the composited skin, the neon and the
// problems that did not stop the build.
//
// Drawing it (the device layer's part): upload `texturesToUpload()` and the
// catalog's shared textures into the texture store; make one mesh per entry
// of `models` (36-byte vertices, 16-bit indices, the model's groups); then,
// per pass (opaque, then blended), for each instance and group whose look
// belongs to that pass and is not hidden, draw the group with the look's
// texture, blending for blended looks, alpha test for alpha-tested ones and
// back-face culling for opaque ones. An instance's world matrix is its
// `transform` × the car's world matrix, and for wheels (wheel >= 0)
// `transform` × the live wheel transform (at rest `wheelRestTransform`) × the
// car's world matrix. The neon model is listed but not placed: it is drawn
// under the car in the neon colours; the shadow textures are named by
// `shadowInGame` and `shadowFrontEnd`.
#include "engine/data/car_materials.h"
#include "engine/data/vehicle_params.h"
#include "engine/render/model.h"
#include "engine/render/texture_pack.h"
#include "engine/vehicle/car_catalog.h"
#include "engine/vehicle/car_options.h"
#include "engine/vehicle/car_part_choice.h"
#include "engine/vehicle/model_library.h"
#include "engine/world/mat4.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velk {

// Rims are modelled this wide; wheels of another tyre width are scaled across.
inline constexpr float kRimModelWidth = 0.184f;

enum class CarDrawPass : std::uint8_t { opaque = 0, blended = 1 };

struct SurfaceLook {
    std::uint32_t textureHash = 0;   // after remapping and decals
    std::uint32_t materialHash = 0;  // after remapping; 0 when the group names no material
    bool hasMaterial = false;        // the catalog holds that material
    CarMaterial material;
    bool blended = false;
    bool alphaTested = false;
    CarDrawPass pass = CarDrawPass::opaque;
    // Never drawn: the DEFAULTALPHA texture, or indices beyond the model's vertices.
    bool hidden = false;
};

struct PartInstance {
    std::size_t model = 0;  // index into `CarAssembly::models`
    std::uint8_t partType = 0;
    Mat4 transform;         // car space
    int wheel = -1;         // 0..3 front left, front right, rear left, rear right
    std::vector<SurfaceLook> looks;  // one per mesh group of the model
};

// A wheel's place at rest: x along the car, the axle height z and the
// lateral centre y of the tyre, stored in this order with a 0 after x.
struct WheelAnchor {
    float x = 0;
    float zero = 0;
    float z = 0;
    float y = 0;
};

// Bytes red, green, blue, alpha.
using NeonColour = std::array<std::uint8_t, 4>;

struct CarAssembly {
    std::string carName;
    VehicleParams carType;
    int lod = 0;
    bool traffic = false;
    CarOptions options;
    float restHeight = 0;  // of the car's origin above flat ground, standing on its tyres

    // The car's own folder and the shared folders used, by the folder's car key.
    std::map<std::uint32_t, std::shared_ptr<const ModelLibrary>> libraries;
    std::vector<const Model*> models;  // each once; point into `libraries`
    std::unordered_map<std::uint32_t, std::size_t> modelIndex;  // model name hash -> index into `models`
    std::vector<PartInstance> instances;  // in the order they were added
    std::array<WheelAnchor, 4> wheelAnchors{};

    std::unordered_map<std::uint32_t, std::uint32_t> textureRemap;
    std::unordered_map<std::uint32_t, std::uint32_t> materialRemap;
    std::uint32_t shadowInGame = 0;    // car name + "_SHADOWIG"
    std::uint32_t shadowFrontEnd = 0;  // car name + "_SHADOWFE"

    std::optional<std::uint32_t> neonModel;      // car name + "_NEON" when the car has neon and the model
    std::optional<std::size_t> neonModelIndex;   // into `models`
    bool neonAftermarket = false;                // the neon part's aftermarket flag
    NeonColour neonColour{};
    NeonColour neonColour2{};

    std::optional<TextureImage> skin;  // A8R8G8B8 with every mip level; only a painted car has one

    std::vector<std::string> warnings;  // each text once

    // The parts chosen, pointing into the part database that the car keeps.
    CarPartChoice parts;
    std::shared_ptr<const CarPartDatabase> partDatabase;

    // Every texture of the car's own folder, then the skin.
    std::vector<const TextureImage*> texturesToUpload() const;
    // Translation to wheel k's anchor: the wheel transform of a car at rest.
    Mat4 wheelRestTransform(int wheel) const;
    // Adds a warning unless the same text is there already.
    void warn(const std::string& text);
};

// Throws for an unknown car, a detail level outside 0..3 (std::out_of_range),
// an unknown rim or paint, and the part database's errors; everything else
// that goes wrong ends in `warnings`.
CarAssembly buildCar(const CarCatalog& catalog, const std::string& carName, const CarOptions& options);

// As `buildCar`; when that throws, logs "Rennen: ... nehme Serie" and builds
// the same car with default options.
CarAssembly buildCarWithFallback(const CarCatalog& catalog, const std::string& carName, const CarOptions& options);

// Logs each warning as "Auto <car>: <warning>", as the visual does when it is made.
void logCarWarnings(const CarAssembly& car);

}  // namespace velk
