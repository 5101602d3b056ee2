#pragma once
// How far each driving action is pressed in one frame, gathered from every
// input source.
#include "common/bindings.h"

#include <array>

namespace velk {

struct ActionValues {
    std::array<float, kActionCount> values{};  // 0 = not pressed .. 1 = fully pressed, by Action
    float analogSteer = 0;                      // positive = left; only meaningful when analogValid
    bool analogValid = false;

    // 0 for an action outside the table.
    float value(Action action) const;
    // Sources only ever raise a value: the strongest of all inputs bound to an
    // action wins, whichever source sampled first.
    void raise(Action action, float value);
};

// Whether `action` names a record of the binding table.
bool isTableAction(Action action);

}  // namespace velk
