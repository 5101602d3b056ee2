#include "engine/input/action_values.h"

namespace velk {

bool isTableAction(Action action) {
    const int index = static_cast<int>(action);
    return index >= 0 && index < kActionCount;
}

float ActionValues::value(Action action) const {
    return isTableAction(action) ? values[static_cast<std::size_t>(action)] : 0.0f;
}

void ActionValues::raise(Action action, float value) {
    if (!isTableAction(action)) return;
    float& slot = values[static_cast<std::size_t>(action)];
    // Also false for NaN, so a garbage reading never lands in the table.
    if (value > 0.0f && value > slot) slot = value > 1.0f ? 1.0f : value;
}

}  // namespace velk
