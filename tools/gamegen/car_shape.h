#pragma once
// The outline of a demo car: where its body ends, how high its bonnet, belt
// line and roof are and where its cabin stands, worked out from the car
// type's wheels and a style. The models and the skin textures both read it,
// so that door lines and vinyls land on the panels they belong to.
#include "engine/data/vehicle_params.h"
#include "tools/gamegen/mesh_builder.h"

#include <cstdint>
#include <string>

namespace velk::gamegen {

enum class BodyKind { coupe, hatch, sedan, wagon, roadster, supercar, muscle, van, bus, pickup };
enum class ExhaustLayout { right, dual, centre };
// A two-tone part of the door-line layer that sets a car apart whatever its paint.
enum class Accent { none, blackRoof, sideStripe, lowerTwoTone, carbonHood, topStripes };

struct CarShape {
    std::string name;
    BodyKind kind = BodyKind::coupe;
    bool traffic = false;

    // From the car type: car space, x forward, y left, z up, origin on the
    // ground under the middle of the wheelbase.
    float wheelbase = 2.5f;
    float track = 1.5f;
    float tyreRadius = 0.3f;
    float tyreWidth = 0.2f;

    float xFront = 0, xRear = 0;  // body ends
    float halfWidth = 0;          // of the body sides
    float bumperDepth = 0.22f;
    float zSill = 0.18f, zBumperBottom = 0.2f;
    float zBelt = 0.8f, zNose = 0.7f, zTail = 0.72f, zRoof = 1.3f;
    float xWindscreen = 0, xRoofFront = 0, xRoofRear = 0, xRearWindow = 0, xPillar = 0;
    float cabinInset = 0.04f, roofInset = 0.16f;  // half width below the body's at belt and roof
    float flare = 0.06f;                          // how far the wide body stands out

    bool softTop = false;
    bool fourDoors = false;
    bool rearSideWindows = true;
    bool centreBrakeLight = false;
    ExhaustLayout exhaust = ExhaustLayout::right;
    Accent accent = Accent::none;
    std::uint32_t accentColour = 0xFF101010;  // ARGB

    float frontAxle() const { return wheelbase / 2; }
    float rearAxle() const { return -wheelbase / 2; }
    float archRadius() const { return tyreRadius + 0.045f; }
    float length() const { return xFront - xRear; }
    // The upper edge of the body's sides: the bonnet line, the belt line
    // along the cabin, the boot line.
    float topAt(float x) const;
    // Skin texture coordinates: the sides (normal mostly across the car) in
    // the upper half, everything seen from above or the ends in the lower half.
    UV skinUv(const V3& p, const V3& normal) const;
    // The point of the skin a texel stands for, for the side view (z) or the
    // top view (y); `side` tells which half the texel lies in.
    void texelPlace(float u, float v, bool& side, float& x, float& yOrZ) const;
};

// The shape of one of the demo garage's car types.
CarShape demoCarShape(const VehicleParams& type, std::size_t index);

}  // namespace velk::gamegen
