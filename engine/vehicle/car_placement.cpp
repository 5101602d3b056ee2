// Where the parts of a car go: body parts at the origin, the rims at the four
// wheels, exhaust tips and plates at the markers of the body's models.
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_build_steps.h"

#include <optional>

namespace velk::car_build {
namespace {

// Turns the chosen parts of a car into draw instances: which model, where it sits, and what
// texture and material each draw group gets. One PartPlacer works on one CarAssembly. Body parts
// go first and leave their models behind as marker sources, then come the rims, then the parts
// hung at named markers of those models. An instance is made by finding the part's folder, picking
// a model for the detail level, entering it in the car's model list and working out a look per
// draw group. A missing folder, model or marker gives a warning and leaves the part out.
constexpr const char* kSharedFolders[] = {"WHEELS", "PLATES", "BRAKES", "EXHAUST"};
constexpr std::uint32_t kExhaustMarkers[] = {nameHash("EXHAUST"),        nameHash("LEFT_EXHAUST"),
                                             nameHash("RIGHT_EXHAUST"),  nameHash("CENTRE_EXHAUST"),
                                             nameHash("EXHAUST_LEFT"),   nameHash("EXHAUST_RIGHT")};
constexpr std::uint32_t kPlateMarkers[] = {nameHash("REAR_LICENSE_PLATE"), nameHash("LICENSE_PLATE_REAR")};
// The order matters: entry n stands for decal n of an area, so lookOf uses one index for both this
// table and the part list's decals.
constexpr std::uint32_t kDummyDecals[] = {nameHash("DUMMY_DECAL1"), nameHash("DUMMY_DECAL2"), nameHash("DUMMY_DECAL3"),
                                          nameHash("DUMMY_DECAL4"), nameHash("DUMMY_DECAL5"), nameHash("DUMMY_DECAL6"),
                                          nameHash("DUMMY_DECAL7"), nameHash("DUMMY_DECAL8")};

// Slots left out by the body's placement, by its rules for wide bodies and
// the coarse detail levels; 15..18 are placed by their own steps.
bool skippedAsBodyPart(int slot, bool wide, int lod) {
    if (slot >= 15 && slot <= 18) return true;
    if (slot >= 26 && slot <= 29) return !wide;
    // Slots 22..25 give way to 26..29 on a wide body, so only one of the two sets is ever placed.
    if (wide && (slot == 1 || slot == 2 || slot == 5 || slot == 10 || (slot >= 22 && slot <= 25))) return true;
    return (slot == 3 || slot == 4) && lod >= 2;
}

// The decal area a part of a decal-carrier slot shows, or none.
std::optional<int> decalArea(int slot) {
    if (slot >= 19 && slot <= 25) return slot - 19;
    // Shares areas 3..6 with slots 22..25, which these slots replace on a wide body: slot 26 gives
    // 3, as slot 22 does.
    if (slot >= 26 && slot <= 29) return slot - 23;
    return std::nullopt;
}

// Markers are authored with x and y swapped and negated against car space.
Mat4 markerTransform(const ModelMarker& marker) {
    Mat4 m;
    m.m = marker.matrix;
    for (int c = 0; c < 4; ++c) {
        // Both values are read before either is written, since each lands in the other's row. Row
        // 3, which holds the position, stays as authored; only the axes change.
        const float x = m.at(0, c), y = m.at(1, c);
        m.at(0, c) = -y;
        m.at(1, c) = -x;
    }
    return m;
}

class PartPlacer {
public:
    PartPlacer(const CarCatalog& catalog, CarAssembly& car) : catalog_(catalog), car_(car) {}

    void placeBodyParts() {
        const bool wide = car_.parts.wideBody();
        for (int slot = 0; slot < kCarSlotCount; ++slot) {
            const CarPart* part = car_.parts.slots[static_cast<std::size_t>(slot)];
            if (part == nullptr || skippedAsBodyPart(slot, wide, car_.lod)) continue;
            const ModelLibrary* library = libraryOf(*part);
            if (library == nullptr) continue;
            // Recorded with the detail level 0 model, and before the model to draw is looked up,
            // so markers are found the same way whatever the car's level is.
            markerSources_.push_back({library, partModel(*part, 0)});
            if (const Model* model = modelOf(*part, *library))
                addInstance(*model, *library, static_cast<std::uint8_t>(slot), Mat4{}, -1);
        }
    }

    void placeWheels() {
        const CarPart* rim = car_.parts.slots[kWheelSlot];
        if (rim == nullptr) {
            car_.warn("kein Rad-Teil (Slot 17)");
            return;
        }
        const ModelLibrary* library = libraryOf(*rim);
        const Model* model = library ? modelOf(*rim, *library) : nullptr;
        const bool wide = car_.parts.wideBody();
        for (int k = 0; k < 4; ++k) {
            const WheelParams& wheel = car_.carType.wheels[static_cast<std::size_t>(k)];
            // A width of 0 means none is given, and the rim model's own width is used.
            const float w = wheel.tyreWidth == 0 ? kRimModelWidth : wheel.tyreWidth;
            const float y = wide ? wheel.offsetWide : wheel.offsetStock;
            const float side = y >= 0 ? 1.0f : -1.0f;
            // Scaled across, moved so the tyre's middle is at 0, and turned
            // round for the left side so the rim's face looks outwards.
            Mat4 t;
            // A model width of 0.184 scales to w. With w = 0.2, y from 0 to 0.184 becomes 0 to
            // 0.2, and the shift by -0.1 centres it.
            t.at(1, 1) = w * 5.4347825f;
            t.at(3, 1) = -w / 2;
            if (side > 0) {
                // Negating x and y together is a half turn about z, not a mirroring, so the
                // winding of the triangles is kept. The shift changes sign with them to keep the
                // tyre centred.
                t.at(0, 0) = -t.at(0, 0);
                t.at(1, 1) = -t.at(1, 1);
                t.at(3, 1) = -t.at(3, 1);
            }
            // The sideways place is kept apart as the last value, half a width inwards of the
            // offset: 0.8 with w = 0.2 gives 0.7, and -0.8 gives -0.7. It is set even when no rim
            // model was found.
            car_.wheelAnchors[static_cast<std::size_t>(k)] = {wheel.position.x, 0, wheel.position.z, y - side * w / 2};
            if (model != nullptr) addInstance(*model, *library, kWheelSlot, t, k);
        }
    }

    // Needs placeBodyParts to have run, as it searches only the sources recorded there. Each
    // matching marker gets its own instance, so two exhaust markers give two tips.
    void placeAtMarkers(std::uint8_t slot, const std::uint32_t* names, std::size_t nameCount) {
        const CarPart* part = car_.parts.slots[slot];
        if (part == nullptr) return;
        std::vector<Mat4> places;
        for (const MarkerSource& source : markerSources_)
            for (const ModelMarker& marker : source.library->markersOf(source.model))
                for (std::size_t i = 0; i < nameCount; ++i)
                    if (marker.nameHash == names[i]) places.push_back(markerTransform(marker));
        if (places.empty()) {
            car_.warn(part->name + ": kein passender Marker am Auto");
            return;
        }
        const ModelLibrary* library = libraryOf(*part);
        const Model* model = library ? modelOf(*part, *library) : nullptr;
        if (model == nullptr) return;
        for (const Mat4& place : places) addInstance(*model, *library, slot, place, -1);
    }

private:
    struct MarkerSource {
        const ModelLibrary* library;
        std::uint32_t model;
    };

    // The folder of the part's car key: the car's own or a shared one, loaded
    // on first use.
    const ModelLibrary* libraryOf(const CarPart& part) {
        // The car's own folder is found only here, so it must already be in the map; the loop
        // below loads nothing but shared folders.
        const auto loaded = car_.libraries.find(part.carKey);
        if (loaded != car_.libraries.end()) return loaded->second.get();
        for (const char* folder : kSharedFolders) {
            if (nameHash(folder) != part.carKey) continue;
            // A shared folder without its geometry counts as missing, like an unknown one.
            if (!catalog_.files().exists(carFolderFile(folder, "GEOMETRY.BIN"))) break;
            auto library = std::make_shared<const ModelLibrary>(loadModelLibrary(catalog_.files(), folder));
            // The map owns the library through a shared pointer, so the returned address stays
            // good when more folders are added.
            return car_.libraries.emplace(part.carKey, std::move(library)).first->second.get();
        }
        car_.warn(part.name + ": Teileordner fehlt");
        return nullptr;
    }

    const Model* modelOf(const CarPart& part, const ModelLibrary& library) {
        if (const Model* model = library.find(partModel(part, car_.lod))) return model;
        // Falls back to model 1 of the part when the car's detail level has no model in this
        // folder.
        if (const Model* model = library.find(part.models[1])) return model;
        car_.warn(part.name + " (Slot " + std::to_string(part.slot) + ")");
        return nullptr;
    }

    const AlphaFlags* alphaFlagsOf(std::uint32_t texture, const ModelLibrary& library) const {
        // The nearest source wins: the part's folder, then the car's, then the catalogue. The
        // car's folder must be loaded, because at() throws otherwise, even if the part's folder
        // has the entry.
        for (const auto* flags : {&library.alphaFlags, &car_.libraries.at(nameHash(car_.carName))->alphaFlags,
                                  &catalog_.alphaFlags}) {
            const auto found = flags->find(texture);
            if (found != flags->end()) return &found->second;
        }
        return nullptr;
    }

    SurfaceLook lookOf(const Model& model, const DrawGroup& group, const ModelLibrary& library, int slot) const {
        SurfaceLook look;
        std::uint32_t texture = groupTextureHash(model, group);
        // The order of steps counts: the remap comes first, the decal placeholders are compared
        // with its result, and the alpha flags are looked up for the final texture.
        if (const auto remapped = car_.textureRemap.find(texture); remapped != car_.textureRemap.end())
            texture = remapped->second;
        if (const std::optional<int> area = decalArea(slot)) {
            for (std::size_t n = 0; n < 8; ++n) {
                const std::uint32_t decal = car_.parts.decals[static_cast<std::size_t>(*area)][n];
                // A decal of 0 means none chosen, and the placeholder texture stays. In slot 22
                // (area 3), DUMMY_DECAL2 becomes decals[3][1].
                if (texture == kDummyDecals[n] && decal != 0) {
                    texture = decal;
                    break;
                }
            }
        }
        look.textureHash = texture;
        if (const AlphaFlags* flags = alphaFlagsOf(texture, library)) {
            look.alphaTested = flags->alphaTest;
            look.blended = flags->blend;
        }
        look.pass = look.blended ? CarDrawPass::blended : CarDrawPass::opaque;
        if (group.materialSlot < model.materialHashes.size()) {
            std::uint32_t material = model.materialHashes[group.materialSlot];
            if (const auto remapped = car_.materialRemap.find(material); remapped != car_.materialRemap.end())
                material = remapped->second;
            // Set even if the catalogue has no such material; hasMaterial tells whether the record
            // was filled in.
            look.materialHash = material;
            if (const CarMaterial* record = catalog_.findMaterial(material)) {
                look.hasMaterial = true;
                look.material = *record;
            }
        }
        look.hidden = texture == kDefaultAlphaTexture || !groupIndicesInRange(model, group);
        return look;
    }

    void addInstance(const Model& model, const ModelLibrary& library, std::uint8_t slot, const Mat4& transform,
                     int wheel) {
        std::size_t index = 0;
        // Must come before the instance is built: a rejected model adds nothing, and index is
        // valid only on success.
        if (!useModel(car_, model, index)) return;
        PartInstance instance;
        instance.model = index;
        instance.partType = slot;
        instance.transform = transform;
        instance.wheel = wheel;
        // One look per draw group in the model's order, so looks and groups share an index.
        for (const DrawGroup& group : model.groups) instance.looks.push_back(lookOf(model, group, library, slot));
        car_.instances.push_back(std::move(instance));
    }

    const CarCatalog& catalog_;
    CarAssembly& car_;
    std::vector<MarkerSource> markerSources_;
};

}  // namespace

bool useModel(CarAssembly& car, const Model& model, std::size_t& index) {
    if (model.vertexSize != 36 || model.vertexCount == 0 || model.indices.empty()) {
        car.warn(model.name + ": Vertexformat nicht 36 Byte");
        return false;
    }
    // Models are entered once per name hash, so the four wheels share one entry and differ only in
    // their instances.
    const auto known = car.modelIndex.find(model.nameHash);
    if (known != car.modelIndex.end()) {
        index = known->second;
        return true;
    }
    index = car.models.size();
    // Only the address is stored, so the model's library has to outlive this list.
    car.models.push_back(&model);
    car.modelIndex.emplace(model.nameHash, index);
    return true;
}

void placeParts(const CarCatalog& catalog, CarAssembly& car) {
    PartPlacer placer(catalog, car);
    // Has to run before the two placeAtMarkers calls, which would otherwise find no markers and
    // only warn.
    placer.placeBodyParts();
    placer.placeWheels();
    placer.placeAtMarkers(kExhaustSlot, kExhaustMarkers, std::size(kExhaustMarkers));
    placer.placeAtMarkers(kPlateSlot, kPlateMarkers, std::size(kPlateMarkers));
}

}  // namespace velk::car_build
