#pragma once
// The models of the demo cars' parts: body, bumpers, bonnet, skirts, lights,
// exhaust tips, wheels, decal carriers, the garage's body kits and the wide
// body, each at two detail levels (model name + "_A" and "_B"), and the
// shared rims and number plates.
#include "tools/gamegen/car_shape.h"
#include "tools/gamegen/model_writer.h"

#include <string>
#include <vector>

namespace velk::gamegen {

// Textures the car models name that live in the shared Cars\TEXTURES.BIN.
namespace car_texture {
inline constexpr const char* kGrille = "CAR_GRILLE";
inline constexpr const char* kUnderbody = "CAR_UNDERBODY";
inline constexpr const char* kInterior = "CAR_INTERIOR";
inline constexpr const char* kSoftTop = "CAR_SOFT_TOP";
inline constexpr const char* kExhaustTip = "CAR_EXHAUST_TIP";
inline constexpr const char* kExhaustInner = "CAR_EXHAUST_INNER";
inline constexpr const char* kTyreTread = "CAR_TYRE_TREAD";
inline constexpr const char* kTyreSidewall = "CAR_TYRE_SIDEWALL";
inline constexpr const char* kSteelRim = "CAR_RIM_STEEL";
inline constexpr const char* kNeonGlow = "CAR_NEON_GLOW";
}  // namespace car_texture

// The shared folders' rims (name + "_FACE" is each rim's texture) and plates.
inline constexpr const char* kDemoRims[] = {"BBS_STYLE01_17_23", "KALDO_STAR_17_21", "MESH_CLASSIC_16_20",
                                            "SPOKE5_18_25",      "TWIN7_18_22",      "DEEPDISH_17_24"};
inline constexpr const char* kDemoPlates[] = {"PLATES_STOCK", "PLATES_TUNER", "PLATES_EURO"};
// The radius the shared rims' tyres are modelled with.
inline constexpr float kSharedWheelRadius = 0.31f;

// Every model of the car's own GEOMETRY.BIN: a road car has its parts, kits,
// wide body, decal carriers and neon; a traffic car its body and wheel.
// `variant` picks among the marker names the game uses for the same place.
std::vector<ModelSpec> demoCarModels(const CarShape& shape, std::size_t variant);
std::vector<ModelSpec> demoRimModels();
std::vector<ModelSpec> demoPlateModels();

}  // namespace velk::gamegen
