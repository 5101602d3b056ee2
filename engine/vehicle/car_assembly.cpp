/*
 * Turns a car name and options into a finished CarAssembly. `buildCar` looks up the type, loads
 * the car's own folder, chooses the parts and then passes one CarAssembly through the build steps,
 * which fill it in a fixed order. What stops a build is thrown, and `buildCarWithFallback` answers
 * that with a second build on default options. Lesser problems collect as warnings for
 * `logCarWarnings`.
 */
#include "engine/vehicle/car_assembly.h"

#include "common/log.h"
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_build_steps.h"

#include <algorithm>
#include <stdexcept>

namespace velk {

// The pointers lead into the car's own library and into `skin` itself, so they must not outlive
// this object or a change of its skin.
std::vector<const TextureImage*> CarAssembly::texturesToUpload() const {
    std::vector<const TextureImage*> images;
    const auto own = libraries.find(nameHash(carName));
    if (own != libraries.end())
        for (const TextureImage& image : own->second->textures) images.push_back(&image);
    if (skin) images.push_back(&*skin);
    return images;
}

// An index outside 0..3 throws std::out_of_range from `at`.
Mat4 CarAssembly::wheelRestTransform(int wheel) const {
    const WheelAnchor& anchor = wheelAnchors.at(static_cast<std::size_t>(wheel));
    Mat4 t;
    t.at(3, 0) = anchor.x;
    t.at(3, 1) = anchor.y;
    t.at(3, 2) = anchor.z;
    return t;
}

void CarAssembly::warn(const std::string& text) {
    if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(text);
}

CarAssembly buildCar(const CarCatalog& catalog, const std::string& carName, const CarOptions& options) {
    const VehicleParams* type = catalog.findCarType(carName);
    if (type == nullptr) throw std::runtime_error("Auto '" + carName + "' steht nicht in CarTypeInfo (GLOBALB 0x34600)");
    // A negative level would index before the part's four model names.
    if (options.lod < 0 || options.lod > 3) throw std::out_of_range("CarOptions::lod muss 0..3 sein");

    CarAssembly car;
    car.carName = carName;
    car.carType = *type;
    car.options = options;
    car.lod = options.lod;
    car.traffic = type->usage == 2;
    float rest = 0;
    // Tyre radius minus mount height: four wheels of radius 0.33 mounted at z 0.03 sum to 1.2, a
    // rest height of 0.30.
    for (const WheelParams& wheel : type->wheels) rest += wheel.tyreRadius - wheel.position.z;
    car.restHeight = rest / 4;

    car.libraries.emplace(nameHash(carName),
                          std::make_shared<const ModelLibrary>(loadModelLibrary(catalog.files(), carName)));
    car.partDatabase = catalog.parts;
    car.parts = chooseCarParts(*car.partDatabase, carName, car.traffic, options);
    const std::string skinName = car_build::remapTextures(car);
    car_build::remapMaterials(car);
    car_build::placeParts(catalog, car);
    if (car.parts.paint != nullptr) car_build::compositeCarSkin(catalog, car, skinName);
    car.shadowInGame = nameHash(carName + "_SHADOWIG");
    car.shadowFrontEnd = nameHash(carName + "_SHADOWFE");
    car_build::addNeon(car);
    return car;
}

CarAssembly buildCarWithFallback(const CarCatalog& catalog, const std::string& carName, const CarOptions& options) {
    try {
        return buildCar(catalog, carName, options);
    } catch (const std::exception& error) {
        logLine("Rennen: %s mit Lack '%s', Felge '%s' geht nicht (%s), nehme Serie", carName.c_str(),
                options.paint.c_str(), options.rim.c_str(), error.what());
    }
    // Default options drop every choice, the detail level included. This call stands outside the
    // try, so an unknown car name throws again here.
    return buildCar(catalog, carName, CarOptions{});
}

void logCarWarnings(const CarAssembly& car) {
    for (const std::string& warning : car.warnings) logLine("Auto %s: %s", car.carName.c_str(), warning.c_str());
}

}  // namespace velk
