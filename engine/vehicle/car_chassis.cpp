// One sub-step of the body: wheel contacts, suspension, tyres, forces and the
// explicit Euler update.
#include "engine/vehicle/car_physics.h"
#include "engine/vehicle/car_tables.h"

#include <algorithm>
#include <cmath>

namespace velk {

using namespace car_tables;

namespace {

constexpr float kMaxSpeed = 200;         // m/s
constexpr float kMaxAngularSpeed = 250;  // rad/s
constexpr float kMaxPointForce = 1200;   // kN
constexpr float kMaxPointTorque = 100;   // kN·m
// The share of the car's mass one tyre may stop within a sub-step. Explicit
// Euler with a full-strength friction force makes a slow tyre jitter from one
// side to the other; limiting the force to what brings its slide to rest in
// this sub-step removes the jitter and leaves every faster slide untouched.
constexpr float kTyreStopShare = 0.125f;

float signOf(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

Vec3 limited(const Vec3& v, float most) {
    const float l = length(v);
    return l > most ? v * (most / l) : v;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Vec3 CarPhysics::pointVelocity(const Vec3& point) const { return velocity_ + cross(omega_, point - position_); }

void CarPhysics::addForceAt(const Vec3& point, const Vec3& force) {
    const Vec3 f = limited(force, kMaxPointForce);
    force_ = force_ + f;
    torque_ = torque_ + limited(cross(point - position_, f), kMaxPointTorque);
}

void CarPhysics::integrate(float h) {
    velocity_ = momentum_ * invMass_;
    const float speed = length(velocity_);
    if (speed > kMaxSpeed) {
        momentum_ = momentum_ * (kMaxSpeed / speed);
        velocity_ = momentum_ * invMass_;
    }
    omega_ = angularVelocity();
    const float spin = length(omega_);
    if (spin > kMaxAngularSpeed) {
        angularMomentum_ = angularMomentum_ * (kMaxAngularSpeed / spin);
        omega_ = angularVelocity();
    }
    force_ = {0, 0, -kGravity * params_.mass};
    torque_ = {};

    for (Wheel& w : wheels_) {
        if (std::fabs(w.spinAngle) > 6283.18f) w.spinAngle = 0;
        else if (w.spinAngle > 628.318f) w.spinAngle -= 628.318f;
        else if (w.spinAngle < -628.318f) w.spinAngle += 628.318f;
    }
    wheelContacts();
    suspensionForces();

    if (mode_ == HandlingMode::Drift) {
        // Sliding, the rear tyres lose side grip with the angle of the slide.
        const float weight = driveClassRow(static_cast<int>(driveClass_))[3];
        const float blended = (1 - weight) * std::fabs(yawSlip()) + weight * std::fabs(previousSlip_);
        wheels_[2].lateralGrip = wheels_[3].lateralGrip = driftRearGrip()(blended);
    }

    // The tyre forces and aids are gathered before the update so that they
    // act in the sub-step whose contacts produced them.
    drivetrain(h);
    applyForces();
    modeAids();
    advance(h);
    if (bumpStops()) wheelContacts();
}

// ---------------------------------------------------------------------------
// Wheels on the ground

void CarPhysics::wheelContacts() {
    for (int i = 0; i < 4; ++i) wheelContact(i);
}

void CarPhysics::wheelContact(int i) {
    Wheel& w = wheels_[static_cast<std::size_t>(i)];
    const WheelParams& p = params_.wheels[static_cast<std::size_t>(i)];
    const SuspensionParams& s = params_.suspension[static_cast<std::size_t>(i / 2)];
    const Vec3& up = orientation_.row[2];
    w.mount = position_ + carToWorld(p.position - params_.centreOfMass) - up * radius_[static_cast<std::size_t>(i)];
    w.contact = false;
    w.atBumpStop = false;
    w.compressionRate = 0;

    GroundContact ground;
    // Cast along the car's down axis: the ground must face the car's up. On
    // its side or roof a car's wheels point at no ground at all, and the cast
    // would divide by the near-zero or negative share of the normal along up.
    const bool found = ground_->groundAt(w.mount, ground);
    const float facing = found ? dot(ground.normal, up) : 0.0f;
    if (!found || !(facing > 0.1f) || !std::isfinite(ground.height)) {
        w.compression = -100;
        w.normal = {0, 0, 1};
        w.surface = 0;
        return;
    }
    const float lowest = finiteOr(s.fullExtension, -0.1f);
    const float highest = std::max(lowest, finiteOr(s.bumpStop, 0.1f));
    const float x = (ground.height - w.mount.z) * ground.normal.z / facing;
    w.atBumpStop = x >= highest;
    w.compression = std::clamp(x, lowest, highest);
    w.contact = w.compression > lowest;
    w.normal = ground.normal;
    w.surface = ground.surface;
    w.contactPoint = w.mount + up * w.compression;
    w.compressionRate = -dot(pointVelocity(w.mount), ground.normal) / facing;
}

void CarPhysics::suspensionForces() {
    for (std::size_t i = 0; i < 4; ++i) {
        Wheel& w = wheels_[i];
        if (!w.contact) {
            w.normalForce = 0;
            continue;
        }
        const SuspensionParams& s = params_.suspension[i / 2];
        // A partner wheel in the air hangs at full extension; its "no ground"
        // marker is no position for the anti-roll bar to pull against.
        const Wheel& partner = wheels_[i ^ 1];
        const float other = partner.contact ? partner.compression : finiteOr(s.fullExtension, 0);
        const float x = w.compression;
        const float rate = w.compressionRate;
        const float n = (std::max(x, 0.0f) * s.progression + 1) * s.springRate * x +
                        rate * (rate > 0 ? s.bumpDamping : s.reboundDamping) + w.preload + (x - other) * s.antiRoll;
        w.normalForce = std::isfinite(n) ? std::max(0.0f, n) : 0.0f;
    }
}

// ---------------------------------------------------------------------------
// Tyres

void CarPhysics::tyres(float h) {
    for (int i = 0; i < 4; ++i) tyre(i, h);
}

void CarPhysics::tyre(int i, float h) {
    Wheel& w = wheels_[static_cast<std::size_t>(i)];
    const float r = radius_[static_cast<std::size_t>(i)];
    const TyreParams& t = params_.tyre[static_cast<std::size_t>(i / 2)];
    const Vec3& up = orientation_.row[2];
    const float c = std::cos(w.steer), s = std::sin(w.steer);
    const Vec3 along = orientation_.row[0] * c + orientation_.row[1] * s;
    const Vec3 side = orientation_.row[1] * c - orientation_.row[0] * s;
    const Vec3 v = pointVelocity(w.contact ? w.contactPoint : w.mount);
    const float vf = dot(v, along);
    const float vs = dot(v, side);
    w.forwardVelocity = vf;
    w.sideVelocity = vs;
    w.brakeTorque = std::max(0.0f, 4 * w.brakeInput * finiteOr(params_.brakeTorque, 0)) +
                    std::max(0.0f, 10 * w.handbrakeInput * finiteOr(params_.handbrakeTorque, 0));
    w.excessTorque = 0;
    if (!w.contact) {
        w.force = {};
        w.longitudinal = 0;
        w.gripping = false;
        w.locked = false;
        w.slipVelocity = 0;
        w.slipAngle = 0;
        w.gripUsage = 0;
        return;
    }

    // Rolling backwards the slip angle is taken against the backward direction.
    const float slip = vf >= 0 ? std::atan2(vs, vf) : std::atan2(-vs, -vf);
    w.slipAngle = slip;
    float u = w.spin * r - vf;
    if (u < -0.5f && w.driveTorque < 0 && w.handbrakeInput == 0) w.driveTorque *= 0.15f;

    const float n = w.normalForce;
    const float mu = std::max(0.0f, finiteOr(t.longitudinalGrip, 1) * surfaceGrip(w.surface) * w.grip * torqueMultiplier_);
    const float speed = std::sqrt(vf * vf + vs * vs);
    // A wheel at rest has no direction of travel: it counts as rolling
    // straight, where the share of speed along the wheel would be 0 / 0.
    const float straight = speed > 1e-3f ? std::fabs(vf) / speed : 1.0f;
    w.locked = w.brakeTorque > 0 && 1.2f * w.brakeTorque > straight * mu * n * r + 0.1f * std::fabs(w.spin);
    if (w.locked) {
        w.spin = 0;
        u = -vf;
    }
    w.slipVelocity = u;

    const float peak = std::max(finiteOr(t.peakSlipAngle, 8), 0.1f);
    const float slipDegrees = std::fabs(slip) * kDegreesPerRadian;
    const float stop = params_.mass * kTyreStopShare / h;
    float longitudinal = 0, lateral = 0;
    w.gripping = !(std::fabs(u) > 0.5f || slipDegrees > peak || w.locked);
    if (!w.gripping) {
        const float sliding = std::sqrt(u * u + vs * vs);
        float size = mu * n;
        if (speed < kMph && mu > 0.1f) size /= mu;
        size = std::min(size, stop * sliding);
        // A locked wheel at rest slides in no direction: no force rather than 0 / 0.
        if (sliding > 1e-6f) {
            longitudinal = u / sliding * size;
            lateral = -vs / sliding * size;
        }
        w.gripUsage = 1;
    } else {
        const float brake = std::clamp(-signOf(w.spin) * w.brakeTorque, -stop * std::fabs(vf) * r, stop * std::fabs(vf) * r);
        const float applied = w.driveTorque + brake;
        longitudinal = applied / r;
        const float a = 6 * slipDegrees / peak;
        const float nominal = std::max(finiteOr(t.nominalLoad, 1), 1e-3f);
        lateral = 2.5f * finiteOr(t.lateralGrip, 1) * w.lateralGrip * sideForce(a, 0.8f * n / nominal);
        lateral = -signOf(vs) * std::min(std::fabs(lateral), stop * std::fabs(vs));
        const float limit = mu * n * surfaceLimit(w.surface);
        const float combined = std::sqrt(longitudinal * longitudinal + lateral * lateral);
        if (combined > limit) {
            const float k = combined > 0 ? limit / combined : 0.0f;
            longitudinal *= k;
            lateral *= k;
        }
        w.gripUsage = mu * n > 0 ? std::min(combined, limit) / (mu * n) : 0.0f;
        w.excessTorque = applied - longitudinal * r;
    }
    w.longitudinal = longitudinal;
    w.force = side * lateral + along * longitudinal + up * n;
}

// ---------------------------------------------------------------------------
// Forces and the update

void CarPhysics::applyForces() {
    int down = 0;
    for (const Wheel& w : wheels_) {
        if (!w.contact) continue;
        ++down;
        addForceAt(w.contactPoint, w.force);
    }
    if (down < 2) {
        // In the air the body's spin dies away instead of tumbling on.
        const float l = length(angularMomentum_);
        if (l > 1e-6f) torque_ = torque_ - angularMomentum_ * (params_.mass * airborneDamping()(length(omega_)) / l);
    }
}

void CarPhysics::modeAids() {
    if (mode_ == HandlingMode::Drag) {
        if (std::fabs(yawSlip()) < 5 / kDegreesPerRadian) {
            const float most = nitrousStart_ != 0 ? 7.0f : 4.0f;
            const float pitch = -std::clamp(1.5f * longitudinalAcceleration_, -3.0f, most);
            torque_ = torque_ + orientation_.row[1] * pitch;
        }
    } else if (mode_ == HandlingMode::Drift) {
        const float slip = yawSlip();
        if (slip * previousSlip_ > 0) {
            const float strength = driveClassRow(static_cast<int>(driveClass_))[static_cast<std::size_t>(level_)];
            torque_ = torque_ + orientation_.row[2] * (driftYawShape()(std::fabs(slip)) * strength * previousSlip_);
        }
    }
}

void CarPhysics::advance(float h) {
    const float spin = length(omega_);
    Vec3 torque = torque_;
    const float yawLimit = finiteOr(params_.yawTorqueLimit, 0);
    if (yawLimit > 0) torque.z = std::clamp(torque.z, -yawLimit, yawLimit);
    Vec3 angular = torque - angularMomentum_ * angularDamping()(spin);
    Vec3 linear = force_;

    const float target = settleTarget()(std::max(spin / 2, length(velocity_) / 4));
    if (settle_ < target) settle_ += 0.1f * h;
    else settle_ = std::max(0.0f, settle_ - 10 * h);
    if (settleAllowed_) {
        linear = linear - momentum_ * (8 * settle_);
        angular = angular - angularMomentum_ * (2 * settle_);
    }

    position_ = position_ + velocity_ * h;
    Mat3 turned = orientation_;
    for (Vec3& row : turned.row) row = row + cross(omega_, row) * h;
    momentum_ = momentum_ + linear * h;
    angularMomentum_ = angularMomentum_ + angular * h;

    // Back to an orthonormal frame, forward first.
    const float fl = length(turned.row[0]);
    if (fl > 1e-6f && std::isfinite(fl)) {
        const Vec3 forward = turned.row[0] / fl;
        const Vec3 left = cross(turned.row[2], forward);
        const float ll = length(left);
        if (ll > 1e-6f && std::isfinite(ll)) {
            orientation_.row[0] = forward;
            orientation_.row[1] = left / ll;
            orientation_.row[2] = cross(forward, orientation_.row[1]);
        }
    }
    if (!finite(momentum_)) momentum_ = {};
    if (!finite(angularMomentum_)) angularMomentum_ = {};
    velocity_ = momentum_ * invMass_;
    omega_ = angularVelocity();
}

bool CarPhysics::bumpStops() {
    bool hit = false;
    for (const Wheel& w : wheels_) {
        if (!w.contact || !w.atBumpStop) continue;
        const float into = -dot(pointVelocity(w.contactPoint), w.normal);
        if (!(into > 0)) continue;
        const Vec3 impulse = w.normal * std::min(1000.0f, 0.2f * params_.mass * into);
        momentum_ = momentum_ + impulse;
        angularMomentum_ = angularMomentum_ + limited(cross(w.contactPoint - position_, impulse), 10);
        velocity_ = momentum_ * invMass_;
        omega_ = angularVelocity();
        hit = true;
    }
    return hit;
}

void CarPhysics::dragLaunch() {
    // Nitrous is for after the start; lit on the line it is put out and the
    // start counts as early.
    if (held_ && nitrousStart_ != 0) {
        endNitrous();
        earlyStart_ = true;
    }
}

}  // namespace velk
