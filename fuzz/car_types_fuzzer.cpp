// Reads arbitrary bytes as a global bundle's car table with both readers, and
// tunes every car that passes.
#include "engine/data/byte_view.h"
#include "engine/data/car_tuning.h"
#include "engine/data/car_types.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// Levels and switches taken from the car's own name, so the fuzzer reaches
// every row of the tables without a second input.
velk::TuningInput inputFrom(const velk::VehicleParams& car) {
    velk::TuningInput input;
    for (std::size_t i = 0; i < input.levels.size(); ++i)
        input.levels[i] = i < car.name.size() ? static_cast<std::int32_t>(static_cast<std::uint8_t>(car.name[i]) % 5) : 3;
    for (std::size_t i = 0; i < input.switches.size(); ++i)
        input.switches[i] = i < car.fullName.size() ? static_cast<std::uint8_t>(car.fullName[i] & 1) : 1;
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velk::ChunkFile file = velk::ChunkFile("fuzz.bun", std::vector<std::uint8_t>(data, data + size));
    try {
        (void)velk::loadCarTypeSummaries(file);
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    std::vector<velk::VehicleParams> types;
    try {
        types = velk::loadCarTypes(file);
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const velk::DataRangeError&) {
        return 0;
    }
    for (const velk::VehicleParams& car : types) {
        if (!velk::isPlausibleCarType(car) || car.record.size() != velk::kCarTypeRecordSize) std::abort();
        if (velk::findCarType(types, car.name).name != car.name) std::abort();
        for (int kind : {0, velk::kDriftRaceKind}) {
            try {
                const velk::VehicleParams tuned = velk::tuneCarType(car, inputFrom(car), kind);
                if (!velk::isPlausibleCarType(tuned)) std::abort();
            } catch (const std::runtime_error&) {
            }
        }
    }
    return 0;
}
