// Which textures and materials a car draws instead of the generic ones its
// models name: the painted skin, windows, driver, lights, paint and tint.
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_build_steps.h"

namespace velk::car_build {
namespace {

constexpr std::uint32_t kTextureNameKey = nameHash("TEXTURE_NAME");

constexpr const char* kWindows[] = {"WINDOW_FRONT",      "WINDOW_REAR",        "WINDOW_LEFT_FRONT",
                                    "WINDOW_LEFT_REAR",  "WINDOW_RIGHT_FRONT", "WINDOW_RIGHT_REAR"};
// The second window set is only ever named by its hashes.
constexpr std::uint32_t kSecondWindows[] = {nameHash("WINDOW2_FRONT"),      nameHash("WINDOW2_REAR"),
                                            nameHash("WINDOW2_LEFT_FRONT"), nameHash("WINDOW2_LEFT_REAR"),
                                            nameHash("WINDOW2_RIGHT_FRONT"), nameHash("WINDOW2_RIGHT_REAR")};

// The light texture base of a light part, or the car's default base.
std::uint32_t lightBase(const CarPart* part, std::uint32_t fallback) {
    // The same fallback serves a missing part and is handed on to the attribute lookup.
    return part == nullptr ? fallback : partAttribute(*part, kTextureNameKey, fallback);
}

// The base is known only as a hash, so each full name is formed by hashing a suffix onto it. Left
// and right share one target per state, which means both sides switch together.
void mapLights(CarAssembly& car, std::uint32_t base, bool lit) {
    auto& remap = car.textureRemap;
    const char* state = lit ? "_ON" : "_OFF";
    const char* glass = lit ? "_GLASS_ON" : "_GLASS_OFF";
    remap[nameHash("_LEFT", base)] = nameHash(state, base);
    remap[nameHash("_RIGHT", base)] = nameHash(state, base);
    remap[nameHash("_GLASS_LEFT", base)] = nameHash(glass, base);
    remap[nameHash("_GLASS_RIGHT", base)] = nameHash(glass, base);
}

}  // namespace

// Needs a paint: parts.paint is dereferenced unchecked, and remapTextures calls this only after
// testing it. The name lists the choices that shape the skin, so car X in paint P with a wide body
// and vinyl V starts as X_SKIN1_P_WIDE_V.
std::string skinName(const std::string& carName, const CarPartChoice& parts) {
    std::string name = carName + "_SKIN1_" + parts.paint->name;
    if (parts.wideBody()) name += "_WIDE";
    for (const VinylLayer& layer : parts.vinyls) {
        name += "_" + layer.textureName;
        // An empty colour slot is written as 0 rather than left out, so the keys after it keep
        // their places and different choices do not run together.
        for (const CarPart* colour : layer.colours) name += "_" + std::to_string(colour ? colour->partKey : 0u);
    }
    return name;
}

// Returns the name of the painted skin, or an empty string when the car has no paint. The entry
// for the car's own skin has to be settled first, because the global skin name copies its target.
std::string remapTextures(CarAssembly& car) {
    auto& remap = car.textureRemap;
    const std::string& carName = car.carName;
    const std::uint32_t skin1 = nameHash(carName + "_SKIN1");
    std::string skin;
    if (car.parts.paint != nullptr) {
        skin = skinName(carName, car.parts);
        remap[skin1] = nameHash(skin);
    } else if (!car.traffic) {
        remap[skin1] = nameHash("DUMMY_SKIN1");
    }
    // Comes after the paint so that a traffic skin above 1 replaces whatever was mapped: skin 3
    // leads to the car's _SKIN3. For 1 or less the earlier state stands.
    if (car.traffic && car.options.trafficSkin > 1)
        remap[skin1] = nameHash(carName + "_SKIN" + std::to_string(car.options.trafficSkin));
    const auto skinTarget = remap.find(skin1);
    // Takes the final target, so one lookup is enough. A traffic car with neither paint nor a
    // higher skin number has no entry and uses its own _SKIN1.
    remap[nameHash("GLOBAL_SKIN1")] = skinTarget == remap.end() ? skin1 : skinTarget->second;

    for (const char* window : kWindows) remap[nameHash(window)] = nameHash("WINDOW");
    for (std::uint32_t window : kSecondWindows) remap[window] = nameHash("WINDOW2");
    remap[nameHash("DRIVER")] = nameHash("DRIVER_MALE");

    // Headlights are always lit; the centre brake light never is.
    mapLights(car, lightBase(car.parts.slots[kHeadlightSlot], nameHash(carName + "_HEADLIGHT")), true);
    // Kept in a variable because the centre light's names below are built on the same base.
    const std::uint32_t brake = lightBase(car.parts.slots[kBrakeLightSlot], nameHash(carName + "_BRAKELIGHT"));
    mapLights(car, brake, car.options.brakeLightsLit);
    remap[nameHash("_CENTRE", brake)] = nameHash("_OFF", brake);
    remap[nameHash("_GLASS_CENTRE", brake)] = nameHash("_GLASS_OFF", brake);
    return skin;
}

void remapMaterials(CarAssembly& car) {
    const std::uint32_t defaultPaint = nameHash("DEFAULT"), windshield = nameHash("WINDSHIELD");
    // Traffic cars get no CARSKIN entry here; other cars without a paint get the default material.
    if (!car.traffic) {
        const CarPart* paint = car.parts.paint;
        car.materialRemap[nameHash("CARSKIN")] =
            paint ? partAttribute(*paint, kMaterialAttribute, defaultPaint) : defaultPaint;
    }
    const CarPart* tint = car.parts.windowTint;
    // Without a tint the windshield maps to itself.
    car.materialRemap[windshield] = tint ? partAttribute(*tint, kMaterialAttribute, windshield) : windshield;
}

// The gloss travels in the alpha byte. Each attribute is cut to its low 8 bits so that it cannot
// spill into the next channel: 256 becomes 0. With all the fallbacks the result is 0x00808080.
SkinColour paintColour(const CarPart& paint) {
    const auto byte = [&](const char* name, std::uint32_t fallback) {
        return partAttribute(paint, nameHash(name), fallback) & 0xFF;
    };
    return byte("GLOSS", 0) << 24 | byte("RED", 128) << 16 | byte("GREEN", 128) << 8 | byte("BLUE", 128);
}

}  // namespace velk::car_build
