/*
 * Turns a car name and the garage's choices into one part per slot plus paint, tint, neon, vinyl
 * layers and decal hashes. It starts from the stock parts and lets later choices override earlier
 * ones: plates, rim and paint first, then the list of visual parts. Vinyls and decals come last,
 * because they need a paint and the decals read the slots as finally filled. Results point into
 * the part database, which must therefore outlive them and stay unchanged.
 */
#include "engine/vehicle/car_part_choice.h"

#include "engine/data/name_hash.h"

#include <optional>
#include <stdexcept>

namespace velk {
namespace {

// Hashed at compile time, so attribute lookups compare integers only.
constexpr std::uint32_t kTextureNameKey = nameHash("TEXTURE_NAME");
constexpr std::uint32_t kTextureKey = nameHash("TEXTURE");
constexpr std::uint32_t kRemapKey = nameHash("REMAP");
constexpr std::uint32_t kSizeKey = nameHash("SIZE");
constexpr std::uint32_t kShapeKey = nameHash("SHAPE");
constexpr std::uint32_t kNameKey = nameHash("NAME");

// The value of the last entry of each type: a later choice of the garage
// overrides an earlier one.
using LastEntries = std::array<std::optional<std::uint32_t>, 256>;

LastEntries lastEntries(const CarOptions& options) {
    LastEntries last;
    // The type is a byte and the table has 256 places, so no entry can fall outside it. Two
    // entries of type 31 with values A and then B leave B.
    for (const VisualPart& entry : options.visualParts) last[entry.type] = entry.value;
    return last;
}

// Among the parts of that type with that key: the first of this car, else
// the first of any car.
const CarPart* partByKey(const CarPartDatabase& db, std::uint8_t type, std::uint32_t key, std::uint32_t carKey) {
    const CarPart* anyCar = nullptr;
    for (const CarPart& part : db.parts) {
        if (part.slot != type || part.partKey != key) continue;
        if (part.carKey == carKey) return &part;
        if (anyCar == nullptr) anyCar = &part;
    }
    return anyCar;
}

// Ignores which car a part belongs to; vinyl colours and decals are looked up this way.
const CarPart* firstByKey(const CarPartDatabase& db, std::uint8_t type, std::uint32_t key) {
    for (const CarPart& part : db.parts)
        if (part.slot == type && part.partKey == key) return &part;
    return nullptr;
}

const CarPart* findRim(const CarPartDatabase& db, const std::string& rim) {
    const std::uint32_t model = nameHash(rim + "_A");
    const CarPart* found = nullptr;
    // Compares the level 0 model, for which partModel substitutes level 1's name when its own is
    // 0, so a rim without a finest model can still match.
    for (const CarPart& part : db.parts)
        if (part.slot == kWheelSlot && partModel(part, 0) == model) found = &part;  // the last one wins
    return found;
}

// Layers that were not chosen or not found leave no gap in the result: choices for layers 0 and 2
// give two elements, and only their layer field tells which ones they are.
std::vector<VinylLayer> chooseVinyls(const CarPartDatabase& db, const std::string& carName, const LastEntries& last) {
    std::vector<VinylLayer> layers;
    for (int layer = 0; layer < car_entry::kVinylLayers; ++layer) {
        const std::optional<std::uint32_t> wanted = last[car_entry::vinyl(layer)];
        if (!wanted) continue;
        const CarPart* vinyl = nullptr;
        for (const CarPart& part : db.parts) {
            if (part.slot != kVinylPartType) continue;
            const CarPartAttribute* name = findPartAttribute(part, kTextureNameKey);
            if (name == nullptr || name->value != *wanted) continue;
            bool used = false;
            // One part serves at most one layer. If two layers ask for the same texture name, the
            // second takes the next matching part, and is dropped when there is none.
            for (const VinylLayer& earlier : layers) used = used || earlier.part == &part;
            if (!used) {
                vinyl = &part;
                break;
            }
        }
        if (vinyl == nullptr) continue;
        VinylLayer l;
        l.layer = layer;
        l.part = vinyl;
        l.textureName = carName + "_" + partText(db, *vinyl, kTextureKey);
        l.recolour = partAttribute(*vinyl, kRemapKey, 0) != 0;
        for (int k = 0; k < 3; ++k) {
            const std::optional<std::uint32_t> colour = last[car_entry::vinylColour(layer, k)];
            // A key that matches no type-30 part stores null, the same as a colour that was never
            // chosen.
            if (colour) l.colours[static_cast<std::size_t>(k)] = firstByKey(db, 30, *colour);
        }
        layers.push_back(std::move(l));
    }
    return layers;
}

void chooseDecals(const CarPartDatabase& db, const LastEntries& last, CarPartChoice& choice) {
    for (int area = 0; area < car_entry::kDecalAreas; ++area) {
        if (area == 0 && choice.slots[kHoodSlot] == nullptr) continue;
        // Areas 0 to 6 are carried by slots 19 to 25. The carrier's size and shape attributes
        // decide whether the area takes decals; area 0 also needs a hood.
        const CarPart* carrier = choice.slots[static_cast<std::size_t>(19 + area)];
        if (carrier == nullptr || findPartAttribute(*carrier, kSizeKey) == nullptr ||
            findPartAttribute(*carrier, kShapeKey) == nullptr)
            continue;
        const std::string shape = partText(db, *carrier, kShapeKey);
        if (shape != "SQUARE" && shape != "RECT" && shape != "WIDE") continue;
        for (int k = 0; k < car_entry::kDecalsPerArea; ++k) {
            // Area 2, decal 3 reads entry type 59 + 8 * 2 + 3 = 78.
            const std::optional<std::uint32_t> wanted = last[car_entry::decal(area, k)];
            if (!wanted) continue;
            const CarPart* decal = firstByKey(db, kDecalPartType, *wanted);
            const CarPartAttribute* name = decal ? findPartAttribute(*decal, kNameKey) : nullptr;
            if (name != nullptr)
                choice.decals[static_cast<std::size_t>(area)][static_cast<std::size_t>(k)] =
                    nameHash("_" + shape, name->value);
        }
    }
}

}  // namespace

// The level is used directly as an index into the models, so it must be a valid one.
std::uint32_t partModel(const CarPart& part, int lod) {
    if (lod == 0 && part.models[0] == 0) return part.models[1];
    return part.models[static_cast<std::size_t>(lod)];
}

const CarPartAttribute* findPartAttribute(const CarPart& part, std::uint32_t key) {
    for (const CarPartAttribute& attribute : part.attributes)
        if (attribute.key == key) return &attribute;
    return nullptr;
}

// Text without a closing NUL runs to the end of the table. With the table AB, NUL, CD, offset 1
// gives B and offset 3 gives CD.
std::string partText(const CarPartDatabase& db, const CarPart& part, std::uint32_t key) {
    const CarPartAttribute* attribute = findPartAttribute(part, key);
    if (attribute == nullptr || attribute->value >= db.strings.size()) return {};
    const std::size_t end = db.strings.find('\0', attribute->value);
    return db.strings.substr(attribute->value, end == std::string::npos ? std::string::npos : end - attribute->value);
}

CarPartChoice chooseCarParts(const CarPartDatabase& db, const std::string& carName, bool traffic,
                             const CarOptions& options) {
    CarPartChoice choice;
    const std::uint32_t carKey = nameHash(carName);
    for (int slot = 0; slot < kCarSlotCount; ++slot)
        choice.slots[static_cast<std::size_t>(slot)] = db.stockPart(carKey, static_cast<std::uint8_t>(slot));
    choice.slots[kClearedSlot] = nullptr;
    if (choice.slots[kPlateSlot] == nullptr && !traffic)
        choice.slots[kPlateSlot] = db.stockPart(nameHash("PLATES"), kPlateSlot);

    if (!options.rim.empty()) {
        const CarPart* rim = findRim(db, options.rim);
        if (rim == nullptr) throw std::runtime_error("Felge '" + options.rim + "' nicht in der Teile-Datenbank");
        // A later visual part of the wheel type still replaces this rim, as the list is applied
        // afterwards.
        choice.slots[kWheelSlot] = rim;
    }
    // A traffic car gets a paint only from a visual part entry; without one it stays unpainted and
    // has no vinyls or decals.
    if (!traffic) {
        choice.paint = db.findPart(car_entry::kPaint, options.paint);
        if (choice.paint == nullptr)
            throw std::runtime_error("Lack '" + options.paint + "' nicht in der Teile-Datenbank");
    }

    // Runs in list order, so the last usable entry for a slot wins.
    for (const VisualPart& entry : options.visualParts) {
        if (!car_entry::namesPart(entry.type)) continue;
        const CarPart* part = partByKey(db, entry.type, entry.value, carKey);
        switch (entry.type) {
        case car_entry::kPaint:
            // A garage paint that the database lacks leaves a road car with the
            // default paint rather than none: the material and the skin read it.
            choice.paint = part != nullptr || traffic ? part : db.findPart(car_entry::kPaint, kDefaultCarPaint);
            break;
        // An unknown key clears the tint, and likewise the neon below, even if an earlier entry
        // had set it.
        case car_entry::kWindowTint: choice.windowTint = part; break;
        case car_entry::kNeon: choice.neon = part; break;
        default:
            // Here an unknown key keeps the part already in the slot, so a bad choice cannot
            // remove a body part.
            if (part != nullptr) choice.slots[entry.type] = part;
            break;
        }
    }

    if (choice.paint != nullptr) {
        const LastEntries last = lastEntries(options);
        choice.vinyls = chooseVinyls(db, carName, last);
        chooseDecals(db, last, choice);
    }
    return choice;
}

}  // namespace velk
