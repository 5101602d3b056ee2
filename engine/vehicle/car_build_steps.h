#pragma once
// The steps of building a car that `buildCar` runs in order, each in its own
// source file. Shared by the car assembly's sources only.
#include "engine/vehicle/car_assembly.h"
#include "engine/vehicle/car_skin.h"

#include <string>
#include <vector>

namespace velk::car_build {

// The name of the composited skin: car, paint, wide body, and each vinyl
// layer's texture with the keys of its three colours.
std::string skinName(const std::string& carName, const CarPartChoice& parts);

// The skin, window, driver and light textures drawn instead of the models'
// generic ones; returns the skin's name ("" without a paint).
std::string remapTextures(CarAssembly& car);
// CARSKIN to the paint's material, WINDSHIELD to the window tint's.
void remapMaterials(CarAssembly& car);

// The colour of a paint part as the skin takes it.
SkinColour paintColour(const CarPart& paint);

// Places the body parts, the wheels, then the exhaust tips and plates at the
// body's markers.
void placeParts(const CarCatalog& catalog, CarAssembly& car);

// The skin of a painted car, from its vinyls and door lines.
void compositeCarSkin(const CarCatalog& catalog, CarAssembly& car, const std::string& skinName);

void addNeon(CarAssembly& car);

// Adds the model to the car's list unless it is there already; false (with
// the warning) when it has no 36-byte vertices to draw.
bool useModel(CarAssembly& car, const Model& model, std::size_t& index);

}  // namespace velk::car_build
