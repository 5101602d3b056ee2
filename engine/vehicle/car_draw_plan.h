#pragma once
// What one pass of a car draws, decided without a device: which parts with
// which transform, which of their groups with which texture, blending, alpha
// test and culling, where the body reflects the environment, and the neon.
// The Direct3D side only carries the plan out.
#include "engine/vehicle/car_assembly.h"
#include "engine/world/mat4.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velk {

enum class CarCull : std::uint8_t { none, clockwise, counterClockwise };

struct CarGroupDraw {
    std::size_t group = 0;  // index into the part's model's groups
    std::uint32_t texture = 0;
    bool blended = false;
    bool alphaTested = false;
    CarCull cull = CarCull::none;
};

struct CarPartDraw {
    std::size_t model = 0;
    Mat4 transform;            // part in the world
    bool environment = false;  // the body reflects the environment map
    std::vector<CarGroupDraw> groups;
};

struct CarDrawPlan {
    std::vector<CarPartDraw> parts;
    // The neon model, drawn last under the car in its colour, added onto the ground.
    std::optional<std::size_t> neonModel;
    Mat4 neonTransform;
};

struct CarDrawInput {
    const std::vector<PartInstance>* instances = nullptr;
    Mat4 world;
    CarDrawPass pass = CarDrawPass::opaque;
    std::array<Mat4, 4> wheels;  // live, or the wheels' places at rest
    bool environment = false;    // an environment map is at hand
    std::optional<std::size_t> neonModel;
    std::function<bool(std::uint32_t)> hasTexture;  // the mode's store holds it
};

CarDrawPlan planCarDraw(const CarDrawInput& input);

// Whether `m` mirrors (negative determinant of its 3 x 3 part), which turns
// the faces' winding round.
bool mirrors(const Mat4& m);

}  // namespace velk
