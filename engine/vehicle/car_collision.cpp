// Two cars touching: each is a box around its centre of mass.
#include "engine/vehicle/car_physics.h"

#include <algorithm>
#include <cmath>

namespace velk {

namespace {

// Cars lighter than 1.85 t count as 1.85 t in the impulse.
constexpr float kMostInverseMass = 0.5405405f;
// Counts turning at less than half weight in the impulse, so `terms` comes out smaller and the
// push larger than with the full angular terms.
constexpr float kAngularWeight = 0.4f;
constexpr float kBounce = 1.1f;

// Half the length of the box's shadow on `n`: the absolute values pick the corner that reaches
// farthest. With `n` along the box's own x axis only half.x remains.
float extentAlong(const Mat3& axes, const Vec3& half, const Vec3& n) {
    return half.x * std::fabs(dot(axes.row[0], n)) + half.y * std::fabs(dot(axes.row[1], n)) +
           half.z * std::fabs(dot(axes.row[2], n));
}

}  // namespace

bool CarPhysics::collide(CarPhysics& a, CarPhysics& b) {
    if (&a == &b) return false;
    const Vec3 between = b.position_ - a.position_;
    float depth = 1e30f;
    Vec3 normal{1, 0, 0};
    for (const Mat3* axes : {&a.orientation_, &b.orientation_}) {
        for (const Vec3& axis : axes->row) {
            const float overlap = extentAlong(a.orientation_, a.halfBox_, axis) +
                                  extentAlong(b.orientation_, b.halfBox_, axis) - std::fabs(dot(between, axis));
            // One axis with a gap proves the boxes apart. The negated test also rejects NaN, and
            // boxes that just touch (overlap 0) don't collide.
            if (!(overlap > 0)) return false;
            if (overlap < depth) {
                depth = overlap;
                normal = dot(between, axis) < 0 ? -axis : axis;  // from a towards b
            }
        }
    }

    // Each car gives way by half the depth whatever its mass: an overlap of 0.2 moves each by 0.1.
    a.position_ = a.position_ - normal * (depth / 2);
    b.position_ = b.position_ + normal * (depth / 2);

    // The contact lies on the plane halfway between the two faces that meet,
    // level with the middle of the two cars.
    const float faceA = dot(a.position_, normal) + extentAlong(a.orientation_, a.halfBox_, normal);
    const float faceB = dot(b.position_, normal) - extentAlong(b.orientation_, b.halfBox_, normal);
    const Vec3 middle = (a.position_ + b.position_) * 0.5f;
    const Vec3 contact = middle + normal * ((faceA + faceB) / 2 - dot(middle, normal));

    // Velocities are taken afresh from the momenta, the quantities the impulse below changes.
    a.velocity_ = a.momentum_ * a.invMass_;
    b.velocity_ = b.momentum_ * b.invMass_;
    a.omega_ = a.angularVelocity();
    b.omega_ = b.angularVelocity();
    const float approach = dot(b.pointVelocity(contact) - a.pointVelocity(contact), normal);
    // Negative means closing. Cars already parting are still pushed out of each other but get no
    // impulse.
    if (approach < 0) {
        const Vec3 ra = contact - a.position_;
        const Vec3 rb = contact - b.position_;
        const float angularA = dot(normal, cross(a.worldInverseInertia(a.invInertiaScaled_, cross(ra, normal)), ra));
        const float angularB = dot(normal, cross(b.worldInverseInertia(b.invInertiaScaled_, cross(rb, normal)), rb));
        const float terms = std::min(a.invMass_, kMostInverseMass) + std::min(b.invMass_, kMostInverseMass) +
                            kAngularWeight * (angularA + angularB);
        if (terms > 0 && std::isfinite(terms)) {
            // With an approach of -4, inverse masses of 0.5 and no turning, `terms` is 1 and the
            // impulse 4.4. Each car changes by 2.2, so -4 becomes +0.4.
            const Vec3 impulse = normal * (-kBounce * approach / terms);
            a.momentum_ = a.momentum_ - impulse;
            a.angularMomentum_ = a.angularMomentum_ - cross(ra, impulse);
            b.momentum_ = b.momentum_ + impulse;
            b.angularMomentum_ = b.angularMomentum_ + cross(rb, impulse);
        }
    }
    a.postStep(0);
    b.postStep(0);
    return true;
}

}  // namespace velk
