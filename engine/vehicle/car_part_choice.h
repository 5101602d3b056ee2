#pragma once
// The paint step of building a car: one part per slot (stock, plates, rim,
// paint, the garage's choices), then the vinyl layers and the decal table
// that only a painted car has.
#include "engine/data/car_parts.h"
#include "engine/vehicle/car_options.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velk {

inline constexpr int kCarSlotCount = 30;
inline constexpr std::uint8_t kWideBodySlot = 6;
inline constexpr std::uint8_t kHoodSlot = 8;
inline constexpr std::uint8_t kHeadlightSlot = 13;
inline constexpr std::uint8_t kBrakeLightSlot = 14;
inline constexpr std::uint8_t kExhaustSlot = 15;
inline constexpr std::uint8_t kClearedSlot = 16;
inline constexpr std::uint8_t kWheelSlot = 17;
inline constexpr std::uint8_t kPlateSlot = 18;
inline constexpr std::uint8_t kVinylPartType = 31;
inline constexpr std::uint8_t kDecalPartType = 58;

// The attribute that names a paint's or a window tint's material.
inline constexpr std::uint32_t kMaterialAttribute = 0x6BA02C05;

struct VinylLayer {
    int layer = 0;                  // 0..3
    const CarPart* part = nullptr;  // the type-31 part
    std::string textureName;        // car name + "_" + its TEXTURE text
    bool recolour = false;          // its REMAP attribute is not 0
    std::array<const CarPart*, 3> colours{};  // type-30 parts, none where absent
};

// Pointers lead into the part database they were chosen from.
struct CarPartChoice {
    std::array<const CarPart*, kCarSlotCount> slots{};
    const CarPart* paint = nullptr;
    const CarPart* windowTint = nullptr;
    const CarPart* neon = nullptr;
    std::vector<VinylLayer> vinyls;  // the layers found, in layer order
    // Per decal area and decal: the decal's texture name hash, 0 when unset.
    std::array<std::array<std::uint32_t, car_entry::kDecalsPerArea>, car_entry::kDecalAreas> decals{};

    bool wideBody() const { return slots[kWideBodySlot] != nullptr; }
};

// Raises the rim and paint errors and the database's error about two stock parts.
CarPartChoice chooseCarParts(const CarPartDatabase& parts, const std::string& carName, bool traffic,
                             const CarOptions& options);

// The model name hash of a part at a detail level: level 0 takes level 1's
// name when its own is 0.
std::uint32_t partModel(const CarPart& part, int lod);

// The attribute of that key, or none.
const CarPartAttribute* findPartAttribute(const CarPart& part, std::uint32_t key);
// A text attribute: the string table's text at the attribute's offset, up to
// its NUL; empty when the part has no such attribute or the offset lies
// outside the table.
std::string partText(const CarPartDatabase& parts, const CarPart& part, std::uint32_t key);

}  // namespace velk
