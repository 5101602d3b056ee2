#pragma once
// What a computer driver knows of its own car: how hard it can corner and
// brake, measured once at set-up by driving a copy of the car on a flat
// ground of its own.
#include "engine/data/vehicle_params.h"
#include "engine/vehicle/car_physics.h"

namespace velk {

inline constexpr float kCapabilitySafety = 0.8f;
inline constexpr float kCapabilityTopSpeed = 70.0f;  // m/s
// Used when no steering run qualifies: a cautious road car's grip, m/s²
// before the safety factor.
inline constexpr float kFallbackLateralAcceleration = 7.0f;

struct DriverCapability {
    float lateralAcceleration = 0;  // m/s², safety factor applied
    float deceleration = 0;         // m/s², safety factor applied
    float topSpeed = kCapabilityTopSpeed;
    bool lateralMeasured = true;    // false: the fallback was used
};

// The largest yaw-rate × speed sum of the four steering runs that end above
// 24.5 m/s, / 90; negative when none qualifies.
float measureLateralAcceleration(const VehicleParams& params, HandlingMode mode, int level);
// 17.5 m/s / the time a full stop from 35 m/s takes to reach 17.5 m/s (at most 20 s).
float measureDeceleration(const VehicleParams& params, HandlingMode mode, int level);

// Both with the safety factor; logs the fallback when the lateral runs all
// fail ("Rennen: %s Querbeschleunigung nicht messbar, nehme %.1f m/s²").
DriverCapability measureCapability(const VehicleParams& params, HandlingMode mode, int level);

}  // namespace velk
