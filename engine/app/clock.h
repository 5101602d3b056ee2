/*
 * Puts reading the time behind an interface, with the platform's monotonic seconds as one
 * implementation.
 */
#pragma once
#include "common/platform.h"

namespace velk::app {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double seconds() = 0;
};

class MonotonicClock final : public Clock {
public:
    double seconds() override { return platform::monotonicSeconds(); }
};

}  // namespace velk::app
