#pragma once
// What the garage, the command line and the race choose for a car beyond its
// type: detail level, paint, rims, lights and the garage's visual parts.
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr const char* kDefaultCarPaint = "GLOSS_L1_COLOR05";

// One choice of the garage: a part type (or one of the vinyl and decal entry
// types below) and the value that names the part.
struct VisualPart {
    std::uint8_t type = 0;
    std::uint32_t value = 0;
};

struct CarOptions {
    int lod = 0;  // 0..3, 0 the finest
    std::string paint = kDefaultCarPaint;
    std::string rim;  // empty: the car's stock wheel
    bool brakeLightsLit = false;
    int trafficSkin = 1;  // only traffic cars look at it
    std::vector<VisualPart> visualParts;
};

// The entry types of `CarOptions::visualParts` that are not part slots.
namespace car_entry {
inline constexpr std::uint8_t kPaint = 30;
inline constexpr std::uint8_t kWindowTint = 115;
inline constexpr std::uint8_t kNeon = 116;
inline constexpr int kVinylLayers = 4;
inline constexpr int kDecalAreas = 7;
inline constexpr int kDecalsPerArea = 8;

// Vinyl layer 0..3 (value: the vinyl's TEXTURE_NAME hash).
constexpr std::uint8_t vinyl(int layer) { return static_cast<std::uint8_t>(31 + layer); }
// Colour k = 0..2 of a vinyl layer (value: the key of a paint part).
constexpr std::uint8_t vinylColour(int layer, int k) { return static_cast<std::uint8_t>(42 + 4 * layer + k); }
// Decal k = 0..7 of decal area 0..6 (value: the key of a type-58 part).
constexpr std::uint8_t decal(int area, int k) { return static_cast<std::uint8_t>(59 + 8 * area + k); }

// Whether the entry names a part of a slot, the paint, the window tint or the
// neon; slot 16 is always emptied and slot 19 belongs to the car alone.
constexpr bool namesPart(std::uint8_t type) {
    return (type <= 29 && type != 16 && type != 19) || type == kPaint || type == kWindowTint || type == kNeon;
}
}  // namespace car_entry

}  // namespace velk
