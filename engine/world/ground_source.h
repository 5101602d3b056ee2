#pragma once
// How a car asks for the ground under its wheels, whether the ground is a
// track's collision or a plain plane for tests and capability checks.
#include "engine/world/vec3.h"

#include <cstdint>

namespace velk {

struct GroundContact {
    float height = 0;
    Vec3 normal{0, 0, 1};
    bool steep = false;  // normal z below 0.5
    std::uint8_t surface = 0;
};

class GroundSource {
public:
    virtual ~GroundSource() = default;
    // False when there is no ground; `contact` is then left as it was.
    virtual bool groundAt(const Vec3& point, GroundContact& contact) const = 0;
};

class FlatGround final : public GroundSource {
public:
    explicit FlatGround(float height = 0) : height_(height) {}

    bool groundAt(const Vec3& point, GroundContact& contact) const override;
    float height() const { return height_; }

private:
    float height_;
};

}  // namespace velk
