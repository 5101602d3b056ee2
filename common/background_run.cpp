/*
 * Asks the platform layer on every call and keeps no result itself.
 */
#include "common/background_run.h"

#include "common/platform.h"

namespace velk {

bool isBackgroundRun() {
    auto value = platform::environmentVariable(kBackgroundVariable);
    return value && !value->empty() && *value != "0";
}

}  // namespace velk
