// Builds a car from arbitrary files: the global bundle, the car's own folder,
// the shared folders and the shared car textures, with options taken from
// the input's first bytes. Whatever the files hold, the build ends in a car
// or in one of the readers' errors.
//
// Input: lod, flags (1 lit brake lights, 2 a rim, 4 a paint by index, 8 the
// second car type), traffic skin, rim index, paint index, entry count n, n
// entries of (type, part index low, high), then the files in this order,
// each as a 32-bit length and its bytes: Global\GLOBALB.BUN, the car's
// GEOMETRY.BIN, TEXTURES.BIN and VINYLS.BIN, Cars\WHEELS\GEOMETRY.BIN,
// Cars\PLATES\GEOMETRY.BIN, Cars\TEXTURES.BIN. A file of length 0 is absent.
#include "engine/data/byte_view.h"
#include "engine/data/name_hash.h"
#include "engine/vehicle/car_assembly.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::vector<std::uint8_t> block() {
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= std::uint32_t{byte()} << (8 * i);
        const std::size_t take = std::min<std::size_t>(length, size_ - at_);
        std::vector<std::uint8_t> bytes(data_ + at_, data_ + at_ + take);
        at_ += take;
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::uint32_t entryValue(const velk::CarPartDatabase& db, std::uint8_t type, std::size_t index) {
    if (db.parts.empty()) return static_cast<std::uint32_t>(index);
    const velk::CarPart& part = db.parts[index % db.parts.size()];
    // Vinyls are chosen by their texture's hash, everything else by the part's key.
    if (type >= 31 && type <= 34) return velk::partAttribute(part, velk::nameHash("TEXTURE_NAME"), part.partKey);
    return part.partKey;
}

void check(const velk::CarAssembly& car) {
    for (const velk::PartInstance& instance : car.instances) {
        if (instance.model >= car.models.size()) std::abort();
        if (instance.looks.size() != car.models[instance.model]->groups.size()) std::abort();
        for (std::size_t g = 0; g < instance.looks.size(); ++g)
            if (!instance.looks[g].hidden && !velk::groupIndicesInRange(*car.models[instance.model],
                                                                        car.models[instance.model]->groups[g]))
                std::abort();
    }
    if (car.skin && car.skin->pixels.size() != velk::textureChainSize(velk::TextureFormat::argb, car.skin->width,
                                                                      car.skin->height, car.skin->mipCount))
        std::abort();
    (void)car.texturesToUpload();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const int lod = in.byte() % 5;
    const std::uint8_t flags = in.byte();
    const int trafficSkin = in.byte() % 5;
    const std::uint8_t rimIndex = in.byte(), paintIndex = in.byte();
    std::vector<std::uint8_t> entries(std::size_t{in.byte()} % 33 * 3);
    for (std::uint8_t& b : entries) b = in.byte();
    static const char* const kPaths[] = {"Global\\GLOBALB.BUN", "", "", "", "Cars\\WHEELS\\GEOMETRY.BIN",
                                         "Cars\\PLATES\\GEOMETRY.BIN", "Cars\\TEXTURES.BIN"};
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i < std::size(kPaths); ++i) blocks.push_back(in.block());
    try {
        auto files = std::make_shared<velk::MemoryCarFiles>();
        files->put(kPaths[0], blocks[0]);
        const velk::CarCatalog probe(files);
        if (probe.carTypes.empty()) return 0;
        const velk::VehicleParams& type = probe.carTypes[(flags & 8) && probe.carTypes.size() > 1 ? 1 : 0];
        const std::string folder = "Cars\\" + type.name + "\\";
        const char* own[] = {"GEOMETRY.BIN", "TEXTURES.BIN", "VINYLS.BIN"};
        for (std::size_t i = 0; i < 3; ++i)
            if (!blocks[1 + i].empty()) files->put(folder + own[i], blocks[1 + i]);
        for (std::size_t i = 4; i < std::size(kPaths); ++i)
            if (!blocks[i].empty()) files->put(kPaths[i], blocks[i]);
        const velk::CarCatalog catalog(files);

        const velk::CarPartDatabase& db = *catalog.parts;
        velk::CarOptions options;
        if (lod == 4) {
            // A level outside 0..3 is the caller's error, refused before any
            // model is read.
            options.lod = -1;
            try {
                velk::buildCar(catalog, type.name, options);
            } catch (const std::out_of_range& error) {
                if (std::string_view(error.what()) == "CarOptions::lod muss 0..3 sein") return 0;
                throw;
            }
            __builtin_trap();
        }
        options.lod = lod;
        options.brakeLightsLit = (flags & 1) != 0;
        options.trafficSkin = trafficSkin;
        if ((flags & 2) && !db.parts.empty()) options.rim = db.parts[rimIndex % db.parts.size()].name;
        if ((flags & 4) && !db.parts.empty()) options.paint = db.parts[paintIndex % db.parts.size()].name;
        for (std::size_t i = 0; i + 2 < entries.size(); i += 3) {
            const std::uint8_t entryType = entries[i];
            options.visualParts.push_back(
                {entryType, entryValue(db, entryType, entries[i + 1] | std::size_t{entries[i + 2]} << 8)});
        }
        check(velk::buildCar(catalog, type.name, options));
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
