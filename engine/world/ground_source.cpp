/*
 * Answers every query with the same level plane, whatever point is asked about.
 */
#include "engine/world/ground_source.h"

namespace velk {

bool FlatGround::groundAt(const Vec3&, GroundContact& contact) const {
    contact.height = height_;
    contact.normal = {0, 0, 1};
    contact.steep = false;
    contact.surface = 0;
    return true;
}

}  // namespace velk
