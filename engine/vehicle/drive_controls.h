#pragma once
// What a driver (the player's bindings, a computer driver, the traffic) asks of
// a car in one frame.

namespace velk {

struct DriveControls {
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1; reverse throttle when slow
    float steer = 0;      // -1..1, positive steers left
    float handbrake = 0;  // 0..1
    int shift = 0;        // -1, 0, +1: manual shift request this frame
    bool automatic = true;
    bool nitrous = false;  // start a burn
};

}  // namespace velk
