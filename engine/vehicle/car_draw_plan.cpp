/*
 * Turns a car's part instances into a draw list for one pass, without touching a device. Each
 * instance gets its world transform first, because culling depends on whether that transform
 * mirrors; then its looks are filtered into groups. The neon is added only in the blended pass.
 */
#include "engine/vehicle/car_draw_plan.h"

namespace velk {

bool mirrors(const Mat4& m) {
    const float det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
                      m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
                      m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
    return det < 0;
}

CarDrawPlan planCarDraw(const CarDrawInput& input) {
    CarDrawPlan plan;
    if (input.instances == nullptr) return plan;
    for (const PartInstance& instance : *input.instances) {
        Mat4 transform = instance.transform;
        // Wheel instances go through their wheel's matrix before the car's world matrix; an index
        // outside 0 to 3 is placed by its own transform alone.
        if (instance.wheel >= 0 && instance.wheel < 4)
            transform = transform * input.wheels[static_cast<std::size_t>(instance.wheel)];
        CarPartDraw part;
        part.model = instance.model;
        part.transform = transform * input.world;
        // The body shows the environment; wheels stay as they are.
        part.environment = input.environment && instance.wheel < 0 && input.pass == CarDrawPass::opaque;
        const bool turned = mirrors(part.transform);
        for (std::size_t g = 0; g < instance.looks.size(); ++g) {
            const SurfaceLook& look = instance.looks[g];
            if (look.pass != input.pass || look.hidden || look.textureHash == kDefaultAlphaTexture) continue;
            // An empty `hasTexture` skips this check, so groups are kept whether or not their
            // texture is there.
            if (input.hasTexture && !input.hasTexture(look.textureHash)) continue;
            CarGroupDraw draw;
            draw.group = g;
            draw.texture = look.textureHash;
            draw.blended = look.blended;
            draw.alphaTested = look.alphaTested;
            // Blended looks show both sides; a mirrored part turns its faces round.
            draw.cull = look.blended ? CarCull::none : turned ? CarCull::counterClockwise : CarCull::clockwise;
            part.groups.push_back(draw);
        }
        // Added even when no group passed the filters, so parts stay in step with the instances.
        plan.parts.push_back(std::move(part));
    }
    if (input.neonModel && input.pass == CarDrawPass::blended) {
        plan.neonModel = input.neonModel;
        plan.neonTransform = input.world;
    }
    return plan;
}

}  // namespace velk
