#pragma once
#include "engine/app/mode.h"

namespace velk {

// What the start-up needs of the career: the first request of an automatic
// run ("quit" means there is nothing to play).
class Career {
public:
    virtual ~Career() = default;
    virtual app::ModeRequest firstAutomaticRequest() = 0;
};

}  // namespace velk
