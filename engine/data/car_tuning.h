#pragma once
// Performance tuning: a car type's upgrade levels and switches turn into an
// adjusted physics block, worked out on a copy of the type's raw record from
// the upgrade tables that the record itself carries.
#include "engine/data/vehicle_params.h"

#include <array>
#include <cstdint>

namespace velk {

// Eleven upgrade levels L0..L10 (a level counts only when it is 1, 2 or 3) and
// nine switches S0..S8 (non-zero = on).
struct TuningInput {
    std::array<std::int32_t, 11> levels{};
    std::array<std::uint8_t, 9> switches{};
};

inline constexpr int kDriftRaceKind = 2;

// The drift races' table, one row per drive class (front, all-wheel, rear).
extern const std::array<std::array<float, 27>, 3> kDriftTuningTable;

// The tuned block of `type` for a race of `raceKind` (2 = drift). Raises
// "CarInfo ohne Datensatz: " + name when the type carries no raw record, and the
// plausibility refusal of the car table when the tuned record breaks its limits.
VehicleParams tuneCarType(const VehicleParams& type, const TuningInput& input, int raceKind);

}  // namespace velk
