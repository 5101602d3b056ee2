// The small pieces of the demo cars: lights, decal carriers, neon, exhaust
// tips, wheels, plates and the markers the body carries for them.
#include "engine/data/name_hash.h"
#include "tools/gamegen/car_model_pieces.h"
#include "tools/gamegen/car_part_models.h"

#include <cmath>

namespace velk::gamegen::car_pieces {
namespace {

constexpr float kPi = 3.14159265f;

// A marker as the game stores it: its x and y axes swapped and negated
// against car space, so that the engine's change of axes gives a part that
// stands upright at `position`.
MarkerSpec marker(const char* name, const V3& position) {
    MarkerSpec m;
    m.nameHash = nameHash(name);
    // Written row by row with the position in the last row, so the x axis maps to (0, -1, 0) and
    // the y axis to (-1, 0, 0) while z stays as it is.
    m.matrix = {0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    return m;
}

// A flat quad on a side of the car, read the right way round from outside.
void sideQuad(PartMesh& m, std::uint32_t texture, float side, float y, float xa, float xb, float za, float zb) {
    // From outside the left flank, where side is positive, the nose points left; on the right
    // flank it points right. u is therefore flipped so that 0 lies on the viewer's left. Callers
    // pass xa behind xb and za below zb.
    const float uA = side > 0 ? 1.0f : 0.0f, uB = 1 - uA;
    m.quad(texture, {xa, y, za}, {xb, y, za}, {xb, y, zb}, {xa, y, zb}, {0, side, 0}, {uA, 1}, {uB, 1}, {uB, 0},
           {uA, 0});
}

}  // namespace

// Each quad's texture id comes from hashing a suffix such as _LEFT on top of base, so base has to
// be made from the part of the name before it.
void lights(PartMesh& m, bool front, std::uint32_t base) {
    const CarShape& s = m.shape();
    const float dir = front ? 1.0f : -1.0f;
    // The light sits 0.004 outside the body and the glass 0.008 beyond that, so the layers do not
    // share a plane and flicker. dir turns the offsets outwards at both ends.
    const float face = (front ? s.xFront : s.xRear) + dir * 0.004f, glass = face + dir * 0.008f;
    const float top = (front ? s.zNose : s.zTail) - 0.03f, bottom = top - (front ? 0.1f : 0.11f);
    const float hw = s.halfWidth;
    for (float side : {1.0f, -1.0f}) {
        const char* which = side > 0 ? "_LEFT" : "_RIGHT";
        const char* glassWhich = side > 0 ? "_GLASS_LEFT" : "_GLASS_RIGHT";
        const float ya = side * (hw - 0.45f), yb = side * (hw - 0.1f);
        m.quad(nameHash(which, base), {face, ya, bottom}, {face, yb, bottom}, {face, yb, top}, {face, ya, top},
               {dir, 0, 0});
        m.quad(nameHash(glassWhich, base), {glass, ya, bottom}, {glass, yb, bottom}, {glass, yb, top},
               {glass, ya, top}, {dir, 0, 0});
    }
    if (!front && s.centreBrakeLight) {
        const float t = s.zTail - 0.012f, b = t - 0.035f;
        m.quad(nameHash("_CENTRE", base), {face, -0.15f, b}, {face, 0.15f, b}, {face, 0.15f, t}, {face, -0.15f, t},
               {-1, 0, 0});
        m.quad(nameHash("_GLASS_CENTRE", base), {glass, -0.15f, b}, {glass, 0.15f, b}, {glass, 0.15f, t},
               {glass, -0.15f, t}, {-1, 0, 0});
    }
}

void hoodDecals(PartMesh& m) {
    const CarShape& s = m.shape();
    const float x0 = s.xWindscreen, x1 = s.xFront - s.bumperDepth, xm = (x0 + x1) / 2, half = 0.26f;
    // The bonnet is crowned: each half of the decal follows its half.
    const auto z = [&](float x, float y) { return s.topAt(x) + 0.02f * (1 - std::fabs(y) / s.halfWidth) + 0.006f; };
    const std::uint32_t first = nameHash("DUMMY_DECAL1");
    // Two quads meet at y = 0 because one flat quad would cut into the crown. With a halfWidth of
    // 0.77 the bonnet at y = 0.26 lies 0.0068 below its middle, more than the 0.006 by which z
    // lifts the decal.
    for (float side : {-1.0f, 1.0f}) {
        // u is 0.5 on the centre line and reaches 0 on the left and 1 on the right, so the halves
        // join into one picture that reads upright when seen from the windscreen.
        const float y = side * half, u = side > 0 ? 0.0f : 1.0f;
        m.quad(first, {xm - half, 0, z(xm - half, 0)}, {xm + half, 0, z(xm + half, 0)}, {xm + half, y, z(xm + half, y)},
               {xm - half, y, z(xm - half, y)}, {0, 0, 1}, {0.5f, 1}, {0.5f, 0}, {u, 0}, {u, 1});
    }
    const float ya = -0.62f, yb = -0.38f, xa = x1 - 0.34f, xb = x1 - 0.1f;
    m.quad(nameHash("DUMMY_DECAL2"), {xa, ya, z(xa, ya)}, {xb, ya, z(xb, ya)}, {xb, yb, z(xb, yb)}, {xa, yb, z(xa, yb)},
           {0, 0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1});
}

void doorDecals(PartMesh& m, float side) {
    const CarShape& s = m.shape();
    const float y = side * (s.halfWidth + 0.004f), zm = (s.zSill + s.zBelt) / 2 + 0.04f;
    const float front = (s.xPillar + s.xWindscreen) / 2, rear = (s.xRearWindow + s.xPillar) / 2;
    sideQuad(m, nameHash("DUMMY_DECAL1"), side, y, front - 0.25f, front + 0.25f, zm - 0.125f, zm + 0.125f);
    sideQuad(m, nameHash("DUMMY_DECAL2"), side, y, rear - 0.15f, rear + 0.15f, zm - 0.075f, zm + 0.075f);
}

void wideDecal(PartMesh& m, int flare) {
    const CarShape& s = m.shape();
    // flare counts front left, front right, rear left, rear right from 0. The value 3 gives the
    // rear axle and side -1.
    const float axle = flare < 2 ? s.frontAxle() : s.rearAxle(), side = flare % 2 == 0 ? 1.0f : -1.0f;
    const float y = side * (s.halfWidth + s.flare + 0.004f), z0 = s.tyreRadius + s.archRadius() + 0.008f;
    sideQuad(m, nameHash("DUMMY_DECAL1"), side, y, axle - 0.15f, axle + 0.15f, z0, z0 + 0.06f);
}

void neon(PartMesh& m) {
    const CarShape& s = m.shape();
    const float x0 = s.rearAxle() - 0.3f, x1 = s.frontAxle() + 0.3f, hw = s.halfWidth + 0.15f;
    m.quad(nameHash(car_texture::kNeonGlow), {x0, -hw, 0.03f}, {x1, -hw, 0.03f}, {x1, hw, 0.03f}, {x0, hw, 0.03f},
           {0, 0, 1});
}

// The tip starts at x = 0 and runs back to -0.1, closed there by the dark disc. A segment count
// below 1 adds nothing.
void exhaustTip(PartMesh& m, int segments, float r) {
    const std::uint32_t tip = nameHash(car_texture::kExhaustTip), inner = nameHash(car_texture::kExhaustInner);
    const float length = 0.1f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const V3 p0{0, r * std::cos(a0), r * std::sin(a0)}, p1{0, r * std::cos(a1), r * std::sin(a1)};
        const V3 q0{-length, p0[1], p0[2]}, q1{-length, p1[1], p1[2]};
        const float am = (a0 + a1) / 2;
        m.quad(tip, p0, p1, q1, q0, {0, std::cos(am), std::sin(am)}, {0, 1}, {1, 1}, {1, 0}, {0, 0});
        m.triangle(inner, {-length, 0, 0}, q0, q1, {-1, 0, 0}, {0.5f, 0.5f}, {0, 0}, {1, 0});
    }
}

// The wheel's outer face lies at y = 0 and looks along -y; the tyre reaches inwards to y = width.
// The loop adds five pieces per segment: tread, outer sidewall, the step down to the rim, the rim
// face and the back.
void wheel(PartMesh& m, float radius, std::uint32_t rimTexture, int segments) {
    const std::uint32_t tread = nameHash(car_texture::kTyreTread), wall = nameHash(car_texture::kTyreSidewall);
    const float width = 0.184f, rim = 0.66f * radius, recess = 0.018f;
    const auto p = [](float angle, float r, float y) { return V3{r * std::cos(angle), y, r * std::sin(angle)}; };
    for (int i = 0; i < segments; ++i) {
        const float t0 = static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        const float a0 = 2 * kPi * t0, a1 = 2 * kPi * t1, am = (a0 + a1) / 2;
        const V3 radial{std::cos(am), 0, std::sin(am)};
        m.quad(tread, p(a0, radius, 0), p(a1, radius, 0), p(a1, radius, width), p(a0, radius, width), radial,
               {4 * t0, 0}, {4 * t1, 0}, {4 * t1, 1}, {4 * t0, 1});
        m.quad(wall, p(a0, rim, 0), p(a1, rim, 0), p(a1, radius, 0), p(a0, radius, 0), {0, -1, 0}, {4 * t0, 1},
               {4 * t1, 1}, {4 * t1, 0}, {4 * t0, 0});
        // Both ends of the step use v = 1, so it takes a single row of the sidewall texture, past
        // the lettering.
        m.quad(wall, p(a0, rim, 0), p(a1, rim, 0), p(a1, rim, recess), p(a0, rim, recess), {-radial[0], 0, -radial[2]},
               {4 * t0, 1}, {4 * t1, 1}, {4 * t1, 1}, {4 * t0, 1});
        // The rim's edge maps onto the circle of radius 0.5 round the texture's middle, the same
        // circle that rimFace fills. The sine is subtracted because v grows downwards.
        const auto rimUv = [](float a) { return UV{0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)}; };
        m.triangle(rimTexture, {0, recess, 0}, p(a0, rim, recess), p(a1, rim, recess), {0, -1, 0}, {0.5f, 0.5f},
                   rimUv(a0), rimUv(a1));
        m.triangle(wall, {0, width, 0}, p(a0, radius, width), p(a1, radius, width), {0, 1, 0}, {0, 1}, {t0, 0},
                   {t1, 0});
    }
}

// Centred on its origin and facing backwards, 0.52 by 0.12. From behind the car +y is on the left,
// so u starts there.
void plate(PartMesh& m, std::uint32_t texture) {
    m.quad(texture, {0, 0.26f, -0.06f}, {0, -0.26f, -0.06f}, {0, -0.26f, 0.06f}, {0, 0.26f, 0.06f}, {-1, 0, 0},
           {0, 1}, {1, 1}, {1, 0}, {0, 0});
}

// variant picks between two spellings of the marker names: for the dual exhaust, even values put
// the side first and odd values put it last. The single right and centre exhausts have one
// spelling.
std::vector<MarkerSpec> bodyMarkers(const CarShape& s, std::size_t variant) {
    std::vector<MarkerSpec> markers;
    const float back = s.xRear - 0.006f, plateZ = s.zBumperBottom + 0.22f;
    markers.push_back(marker(variant % 2 == 0 ? "REAR_LICENSE_PLATE" : "LICENSE_PLATE_REAR", {back, 0, plateZ}));
    // The marker lies 0.03 inside the rear end, so a tip 0.1 long sticks out by 0.07.
    const float pipeX = s.xRear + 0.03f, pipeZ = s.zBumperBottom + 0.03f, pipeY = s.halfWidth - 0.4f;
    switch (s.exhaust) {
    case ExhaustLayout::right: markers.push_back(marker("EXHAUST", {pipeX, -pipeY, pipeZ})); break;
    case ExhaustLayout::centre: markers.push_back(marker("CENTRE_EXHAUST", {pipeX, 0, pipeZ})); break;
    case ExhaustLayout::dual:
        markers.push_back(marker(variant % 2 == 0 ? "LEFT_EXHAUST" : "EXHAUST_LEFT", {pipeX, pipeY, pipeZ}));
        markers.push_back(marker(variant % 2 == 0 ? "RIGHT_EXHAUST" : "EXHAUST_RIGHT", {pipeX, -pipeY, pipeZ}));
        break;
    }
    return markers;
}

}  // namespace velk::gamegen::car_pieces
