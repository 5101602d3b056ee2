#pragma once
// The -walls display: the collision's wall outline near the camera as lines.
#include "engine/world/track_collision.h"

#include <d3d9.h>

#include <vector>

namespace velk {

// Draws the segments whose first point lies within `radius` of (x, y) with the
// device's current view and projection.
void drawWallOutline(IDirect3DDevice9* device, const std::vector<OutlineSegment>& outline, float x, float y,
                     float radius);

}  // namespace velk
