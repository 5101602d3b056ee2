#pragma once
// A plain driver that takes a car round a closed centre line: pure pursuit on
// a point some metres ahead for the steering, a speed target that brakes in
// time for the bends ahead, and the automatic gearbox. The lap tests and the
// benchmark drive the demo city with it.
#include "engine/vehicle/car_physics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace velk::test {

struct PathPoint {
    float x = 0;
    float y = 0;
};

struct DriverStyle {
    float lateralAcceleration = 6.5f;  // m/s², the bends' speed limit
    float braking = 5.5f;              // m/s², how late it brakes for them
    float topSpeed = 70.0f;            // m/s
};

class CircuitDriver {
public:
    // `points` go round the loop once, about a metre apart, not closed.
    explicit CircuitDriver(std::vector<PathPoint> points, DriverStyle style = {})
        : points_(std::move(points)), style_(style) {
        const std::size_t n = points_.size();
        along_.resize(n + 1);
        for (std::size_t i = 0; i < n; ++i) along_[i + 1] = along_[i] + gap(i);
        length_ = along_[n];
        limit_.assign(n, style_.topSpeed);
        for (std::size_t i = 0; i < n; ++i) {
            // Curvature from the turn between the neighbouring pieces.
            const float turn = std::fabs(headingChange(i));
            const float span = (gap((i + n - 1) % n) + gap(i)) / 2;
            const float curvature = span > 0 ? turn / span : 0;
            if (curvature > 1e-4f)
                limit_[i] = std::min(style_.topSpeed, std::sqrt(style_.lateralAcceleration / curvature));
        }
        // Brake in time: twice round, so the first bends see the last ones.
        for (int round = 0; round < 2; ++round)
            for (std::size_t k = n; k-- > 0;) {
                const std::size_t next = (k + 1) % n;
                limit_[k] = std::min(limit_[k],
                                     std::sqrt(limit_[next] * limit_[next] + 2 * style_.braking * gap(k)));
            }
    }

    float length() const { return length_; }
    // Metres along the line since `start`, laps counted on.
    float progress() const { return progress_; }
    // Signed distance of the car from the line, positive to the left.
    float offset() const { return offset_; }
    float targetSpeed() const { return target_; }

    // Stand the car on the line `distance` metres from its start.
    void start(CarPhysics& car, float distance = 0) {
        const PathPoint p = pointAt(distance), q = pointAt(distance + 1);
        car.place(p.x, p.y, std::atan2(q.y - p.y, q.x - p.x), 0);
        index_ = indexAt(distance);
        laps_ = 0;
        track(car);
        startAlong_ = along();
        progress_ = 0;
    }

    // This frame's controls; also moves the progress on.
    DriveControls controls(const CarPhysics& car) {
        track(car);
        const CarPose pose = car.pose();
        const float v = car.forwardSpeed();
        const Vec3 rear = rearAxle(car);

        // Pure pursuit: the circle through the rear axle that reaches the
        // point ahead, turned into a wheel angle for this wheelbase.
        const float lookAhead = std::clamp(5.0f + 0.45f * std::fabs(v), 8.0f, 30.0f);
        const PathPoint aim = pointAt(along() + lookAhead);
        const float dx = aim.x - rear.x, dy = aim.y - rear.y;
        const float ahead = dx * pose.forward.x + dy * pose.forward.y;
        const float side = dx * pose.left.x + dy * pose.left.y;
        const float alpha = std::atan2(side, ahead);
        const float distance = std::max(1.0f, std::hypot(dx, dy));
        const float wheelAngle = std::atan(2 * wheelBase(car) * std::sin(alpha) / distance);

        DriveControls c;
        c.automatic = true;
        c.steer = std::clamp(wheelAngle * 57.29578f / steeringLock(v), -1.0f, 1.0f);

        // The speed wanted a little ahead, as a driver reads the road.
        target_ = limitAt(along() + 0.5f * std::max(v, 0.0f));
        const float error = target_ - v;
        if (error < -1.0f) {
            c.brake = std::clamp(-0.25f * (error + 1.0f), 0.0f, 1.0f);
        } else {
            c.throttle = std::clamp(0.35f + 0.3f * error, 0.0f, 1.0f);
        }
        return c;
    }

private:
    float gap(std::size_t i) const {
        const PathPoint a = points_[i], b = points_[(i + 1) % points_.size()];
        return std::hypot(b.x - a.x, b.y - a.y);
    }

    float headingChange(std::size_t i) const {
        const std::size_t n = points_.size();
        const PathPoint a = points_[(i + n - 1) % n], b = points_[i], c = points_[(i + 1) % n];
        float d = std::atan2(c.y - b.y, c.x - b.x) - std::atan2(b.y - a.y, b.x - a.x);
        while (d > 3.14159265f) d -= 6.2831853f;
        while (d < -3.14159265f) d += 6.2831853f;
        return d;
    }

    std::size_t indexAt(float distance) const {
        float s = std::fmod(distance, length_);
        if (s < 0) s += length_;
        const auto it = std::upper_bound(along_.begin(), along_.end(), s);
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - along_.begin() - 1)) % points_.size();
    }

    PathPoint pointAt(float distance) const {
        float s = std::fmod(distance, length_);
        if (s < 0) s += length_;
        const std::size_t i = indexAt(s);
        const PathPoint a = points_[i], b = points_[(i + 1) % points_.size()];
        const float g = gap(i);
        const float t = g > 0 ? std::clamp((s - along_[i]) / g, 0.0f, 1.0f) : 0.0f;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }

    float limitAt(float distance) const { return limit_[indexAt(distance)]; }

    // Where the rear axle is projected on the line, metres from its start.
    float along() const { return along_[index_] + fraction_; }

    static Vec3 rearAxle(const CarPhysics& car) {
        const CarPose pose = car.pose();
        const float x = (car.params().wheels[2].position.x + car.params().wheels[3].position.x) / 2;
        return pose.origin + pose.forward * x;
    }

    static float wheelBase(const CarPhysics& car) {
        const auto& w = car.params().wheels;
        return std::max(1.0f, (w[0].position.x + w[1].position.x - w[2].position.x - w[3].position.x) / 2);
    }

    // The wheel angle a full steering input gives at this speed, roughly: a
    // driver's feel for the car, not its tables.
    static float steeringLock(float v) { return std::max(3.5f, 40.0f / (1.0f + std::fabs(v) / 12.0f)); }

    // Finds the line's piece nearest the rear axle among those a little
    // behind and ahead of the last one, so a lap is counted once it is driven.
    void track(const CarPhysics& car) {
        const Vec3 p = rearAxle(car);
        const std::size_t n = points_.size();
        float best = 1e30f;
        std::size_t bestIndex = index_;
        float bestFraction = 0, bestOffset = 0;
        for (int k = -8; k <= 40; ++k) {
            const std::size_t i = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index_ + n) + k) % n;
            const PathPoint a = points_[i], b = points_[(i + 1) % n];
            const float ex = b.x - a.x, ey = b.y - a.y, g = gap(i);
            if (g <= 0) continue;
            const float t = std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (g * g), 0.0f, 1.0f);
            const float cx = a.x + ex * t, cy = a.y + ey * t;
            const float d = std::hypot(p.x - cx, p.y - cy);
            if (d < best) {
                best = d;
                bestIndex = i;
                bestFraction = t * g;
                bestOffset = ((p.y - cy) * ex - (p.x - cx) * ey) >= 0 ? d : -d;
            }
        }
        if (bestIndex + n / 2 < index_) ++laps_;       // passed the end of the line
        else if (index_ + n / 2 < bestIndex && laps_ > 0) --laps_;  // and back again
        index_ = bestIndex;
        fraction_ = bestFraction;
        offset_ = bestOffset;
        progress_ = static_cast<float>(laps_) * length_ + along() - startAlong_;
    }

    std::vector<PathPoint> points_;
    DriverStyle style_;
    std::vector<float> along_;
    std::vector<float> limit_;
    float length_ = 0;
    std::size_t index_ = 0;
    float fraction_ = 0;
    float offset_ = 0;
    int laps_ = 0;
    float startAlong_ = 0;
    float progress_ = 0;
    float target_ = 0;
};

}  // namespace velk::test
