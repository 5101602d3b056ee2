#pragma once
// The car viewer's camera: a turntable around the car.
#include "engine/world/mat4.h"

namespace velk {

struct CarTurntable {
    float angle = 0;      // radians about z
    float distance = 7;   // metres from the car's origin

    // The angle grows by (0.4 + 1.5 with Right − 1.9 with Left) · dt; Up comes
    // closer by 4 · dt down to 3 m, Down goes away up to 30 m.
    void update(bool left, bool right, bool closer, bool away, float dt);
    Vec3 eye() const;
    Mat4 view() const;
    // Vertical field of view 0.9 rad, near 0.1.
    static Mat4 projection(int width, int height);
};

}  // namespace velk
