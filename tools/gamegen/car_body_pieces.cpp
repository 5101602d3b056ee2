// The painted shell of a demo car: sides with wheel arches, boot, cabin,
// bonnet, bumpers, skirts and the garage's kits and wide body.
#include "engine/data/name_hash.h"
#include "tools/gamegen/car_model_pieces.h"
#include "tools/gamegen/car_part_models.h"

#include <algorithm>
#include <cmath>

namespace velk::gamegen::car_pieces {
namespace {

// Arch outlines run through half a turn, so angles go from 0 at the front end of an arch to kPi at
// its rear end.
constexpr float kPi = 3.14159265f;

// t is not clamped; cabin() passes 0 at the belt line and 1 at the roof.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Where the body sides begin behind the front bumper and end before the rear one.
float sideFront(const CarShape& s) { return s.xFront - s.bumperDepth; }
float sideRear(const CarShape& s) { return s.xRear + s.bumperDepth; }

// The lower edge of the side at x: the sill, or the arch over a wheel.
float archBottom(const CarShape& s, float axle, float x) {
    // The arch is a half circle about the wheel's centre, which lies at height tyreRadius. With r
    // = 0.5 and dx = 0.3 the edge is 0.4 above the centre. The max keeps rounding at the arch's
    // ends, where dx equals r, from taking the root of a negative number.
    const float dx = x - axle, r = s.archRadius();
    return s.tyreRadius + std::sqrt(std::max(0.0f, r * r - dx * dx));
}

// Collects every x at which the side's outline bends, so that sides() can join neighbouring
// stations with straight strips. Arch stations are spaced by equal angles, not equal x, which puts
// more of them near the steep ends: four segments give offsets of 1, 0.71, 0, -0.71 and -1 radii.
std::vector<float> sideStations(const CarShape& s, int archSegments) {
    const float x0 = sideRear(s), x1 = sideFront(s);
    std::vector<float> xs = {x0, x1, s.xRearWindow, s.xWindscreen, s.xPillar};
    for (float axle : {s.rearAxle(), s.frontAxle()})
        for (int i = 0; i <= archSegments; ++i)
            xs.push_back(axle + s.archRadius() * std::cos(kPi * static_cast<float>(i) / static_cast<float>(archSegments)));
    std::vector<float> inside;
    // An arch may reach past the side's ends into the bumper zone; its stations there are dropped.
    for (float x : xs)
        if (x >= x0 && x <= x1) inside.push_back(x);
    std::sort(inside.begin(), inside.end());
    // Needs the sorted order, as unique compares neighbours only. Merging stations closer than
    // 0.005 avoids sliver strips, for example where a pillar falls beside an arch station.
    inside.erase(std::unique(inside.begin(), inside.end(), [](float a, float b) { return std::fabs(a - b) < 0.005f; }),
                 inside.end());
    return inside;
}

// A crowned surface across the car between two stations, highest in the middle.
void crowned(PartMesh& m, float xA, float zA, float xB, float zB, float halfWidth, float crown) {
    // Each half slopes from its outer edge up to the centre line. Mirroring y reverses the winding
    // of the corners, so the last argument states which way the surface faces.
    for (float side : {-1.0f, 1.0f}) {
        m.skinQuad({xA, side * halfWidth, zA}, {xB, side * halfWidth, zB}, {xB, 0, zB + crown}, {xA, 0, zA + crown},
                   {0, 0, 1});
    }
}

// Builds each side as a row of strips between neighbouring stations, each reaching from the sill
// or arch up to the body line given by topAt().
void sides(PartMesh& m, int archSegments) {
    const CarShape& s = m.shape();
    const std::vector<float> xs = sideStations(s, archSegments);
    const std::uint32_t liner = texture(car_texture::kUnderbody);
    for (float side : {1.0f, -1.0f}) {
        const float y = side * s.halfWidth;
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            const float x0 = xs[i], x1 = xs[i + 1], mid = (x0 + x1) / 2;
            float axle = 0;
            bool arch = false;
            // The midpoint decides whether a strip belongs to an arch, because the arch's end
            // stations lie exactly one radius from the axle and also border the plain strips
            // beside it.
            for (float a : {s.rearAxle(), s.frontAxle()})
                if (std::fabs(mid - a) < s.archRadius()) arch = true, axle = a;
            // At an arch's end the lower edge steps straight from zSill to tyreRadius, since the
            // two strips meeting there choose their own bottom.
            const float b0 = arch ? archBottom(s, axle, x0) : s.zSill, b1 = arch ? archBottom(s, axle, x1) : s.zSill;
            // Keeps a strip at least 0.03 tall where the arch rises to the body line: an arch at
            // 0.72 under a top of 0.70 gives a top of 0.75.
            const float t0 = std::max(s.topAt(x0), b0 + 0.03f), t1 = std::max(s.topAt(x1), b1 + 0.03f);
            m.skinQuad({x0, y, b0}, {x1, y, b1}, {x1, y, t1}, {x0, y, t0}, {0, side, 0});
            if (arch) {
                // The wheel well, so the arch does not open into the body.
                const float inner = y - side * 0.3f;
                // Points from the strip's middle to the wheel's centre, so the liner faces the
                // wheel all round the arch.
                const V3 towardsWheel{axle - mid, 0, s.tyreRadius - (b0 + b1) / 2};
                m.quad(liner, {x0, y, b0}, {x1, y, b1}, {x1, inner, b1}, {x0, inner, b0}, towardsWheel);
            }
        }
    }
}

// Covers the body from the rear bumper to the rear window: a single crowned lid, or an open bed
// for pickups.
void bootOrBed(PartMesh& m) {
    const CarShape& s = m.shape();
    const float x0 = sideRear(s), x1 = s.xRearWindow;
    if (s.kind != BodyKind::pickup) {
        crowned(m, x0, s.topAt(x0), x1, s.topAt(x1), s.halfWidth, 0.015f);
        return;
    }
    // An open bed: floor, inner walls and the rails on top.
    const float hw = s.halfWidth, inner = hw - 0.04f, floor = s.zBelt - 0.35f, top = s.zBelt;
    const std::uint32_t bed = texture(car_texture::kInterior);
    m.quad(bed, {x0, -inner, floor}, {x1, -inner, floor}, {x1, inner, floor}, {x0, inner, floor}, {0, 0, 1});
    for (float side : {-1.0f, 1.0f}) {
        m.skinQuad({x0, side * inner, floor}, {x1, side * inner, floor}, {x1, side * inner, top},
                   {x0, side * inner, top}, {0, -side, 0});
        m.skinQuad({x0, side * inner, top}, {x1, side * inner, top}, {x1, side * hw, top}, {x0, side * hw, top},
                   {0, 0, 1});
    }
    // The end walls face each other into the bed: the one behind the cabin looks rearwards, the
    // one at the tail forwards.
    m.skinQuad({x1, -inner, floor}, {x1, inner, floor}, {x1, inner, top}, {x1, -inner, top}, {-1, 0, 0});
    m.skinQuad({x0, -inner, floor}, {x0, inner, floor}, {x0, inner, top}, {x0, -inner, top}, {1, 0, 0});
    m.skinQuad({x0 - 0.04f, -hw, top}, {x0, -hw, top}, {x0, hw, top}, {x0 - 0.04f, hw, top}, {0, 0, 1});
}

// The cabin narrows and its ends lean in towards the roof. The helpers below turn a height into a
// point on those slanted planes, so panels and glass that share a height and an edge meet without
// gaps.
void cabin(PartMesh& m) {
    const CarShape& s = m.shape();
    const float hw0 = s.halfWidth - s.cabinInset, hw1 = s.halfWidth - s.roofInset;
    const float height = s.zRoof - s.zBelt;
    // Runs from 0 at the belt to 1 at the roof, so zRoof must be above zBelt.
    const auto f = [&](float z) { return (z - s.zBelt) / height; };
    // A point on the side wall; with hw0 = 0.8 and hw1 = 0.6, halfway up it lies 0.7 from the
    // centre line.
    const auto at = [&](float x, float z, float side) { return V3{x, side * lerp(hw0, hw1, f(z)), z}; };
    // xA follows the windscreen's edge and xC, below, the rear window's, so side panels end on the
    // slanted glass.
    const auto xA = [&](float z) { return lerp(s.xWindscreen, s.xRoofFront, f(z)); };
    const auto xC = [&](float z) { return lerp(s.xRearWindow, s.xRoofRear, f(z)); };
    const std::uint32_t upper = s.softTop ? texture(car_texture::kSoftTop) : m.skin();
    // Everything above the glass's lower edge that is not glass goes through here, so a soft top
    // replaces paint on the roof, pillars and closed rear panels together.
    const auto upperQuad = [&](const V3& a, const V3& b, const V3& c, const V3& d, const V3& out) {
        if (s.softTop)
            m.quad(upper, a, b, c, d, out);
        else
            m.skinQuad(a, b, c, d, out);
    };

    // Shoulders between the cabin and the body's sides.
    for (float side : {-1.0f, 1.0f})
        m.skinQuad({s.xRearWindow, side * hw0, s.zBelt}, {s.xWindscreen, side * hw0, s.zBelt},
                   {s.xWindscreen, side * s.halfWidth, s.zBelt}, {s.xRearWindow, side * s.halfWidth, s.zBelt},
                   {0, 0, 1});
    m.quad(texture("WINDOW_FRONT"), at(s.xWindscreen, s.zBelt, 1), at(s.xWindscreen, s.zBelt, -1),
           at(s.xRoofFront, s.zRoof, -1), at(s.xRoofFront, s.zRoof, 1), {1, 0, 0.6f});
    m.quad(texture("WINDOW_REAR"), at(s.xRearWindow, s.zBelt, -1), at(s.xRearWindow, s.zBelt, 1),
           at(s.xRoofRear, s.zRoof, 1), at(s.xRoofRear, s.zRoof, -1), {-1, 0, 0.6f});
    for (float side : {-1.0f, 1.0f})
        upperQuad({s.xRoofRear, side * hw1, s.zRoof}, {s.xRoofFront, side * hw1, s.zRoof},
                  {s.xRoofFront, 0, s.zRoof + 0.02f}, {s.xRoofRear, 0, s.zRoof + 0.02f}, {0, 0, 1});

    // The side glass spans g0 to g1. The end pillars are a wide, and the middle one extends b to
    // each side of xPillar.
    const float g0 = s.zBelt + 0.03f, g1 = s.zRoof - 0.05f, a = 0.07f, b = 0.05f;
    for (float side : {-1.0f, 1.0f}) {
        const V3 out{0, side, 0};
        const bool left = side > 0;
        // This strip below the glass stays painted even under a soft top, as it belongs to the
        // body.
        m.skinQuad(at(xC(s.zBelt), s.zBelt, side), at(xA(s.zBelt), s.zBelt, side), at(xA(g0), g0, side),
                   at(xC(g0), g0, side), out);
        upperQuad(at(xC(g1), g1, side), at(xA(g1), g1, side), at(s.xRoofFront, s.zRoof, side),
                  at(s.xRoofRear, s.zRoof, side), out);
        upperQuad(at(xA(g0) - a, g0, side), at(xA(g0), g0, side), at(xA(g1), g1, side), at(xA(g1) - a, g1, side), out);
        m.quad(texture(left ? "WINDOW_LEFT_FRONT" : "WINDOW_RIGHT_FRONT"), at(s.xPillar + b, g0, side),
               at(xA(g0) - a, g0, side), at(xA(g1) - a, g1, side), at(s.xPillar + b, g1, side), out);
        upperQuad(at(s.xPillar - b, g0, side), at(s.xPillar + b, g0, side), at(s.xPillar + b, g1, side),
                  at(s.xPillar - b, g1, side), out);
        // The four corners of the rear opening. Glass and closed panel use the same ones, so
        // either choice fills the gap between middle and rear pillar.
        const V3 r0 = at(xC(g0) + a, g0, side), r1 = at(s.xPillar - b, g0, side), r2 = at(s.xPillar - b, g1, side),
                 r3 = at(xC(g1) + a, g1, side);
        if (s.rearSideWindows && !s.softTop)
            m.quad(texture(left ? "WINDOW_LEFT_REAR" : "WINDOW_RIGHT_REAR"), r0, r1, r2, r3, out);
        else
            upperQuad(r0, r1, r2, r3, out);
        upperQuad(at(xC(g0), g0, side), at(xC(g0) + a, g0, side), at(xC(g1) + a, g1, side), at(xC(g1), g1, side),
                  out);
    }
}

// One solid block stands in for the cabin's lower half. It ends short of the shell on all sides so
// that its faces do not coincide with the painted ones, and the seat backs rise from its top.
void interior(PartMesh& m) {
    const CarShape& s = m.shape();
    const float hw = s.halfWidth - s.cabinInset - 0.05f;
    m.box(texture(car_texture::kInterior), {s.xRearWindow + 0.05f, -hw, s.zSill + 0.1f},
          {s.xWindscreen - 0.05f, hw, s.zBelt - 0.04f});
    const float seatBack = s.xPillar - 0.2f;
    // The limits swap with the side because the box takes its lower corner first; a gap of 0.24
    // stays between the seats.
    for (float side : {-1.0f, 1.0f})
        m.box(texture(car_texture::kInterior), {seatBack, side > 0 ? 0.12f : -hw + 0.08f, s.zBelt - 0.04f},
              {seatBack + 0.1f, side > 0 ? hw - 0.08f : -0.12f, s.zBelt + 0.22f});
    // The driver sits on the left.
    const float y = std::min(0.38f, hw - 0.15f);
    m.box(texture("DRIVER"), {seatBack + 0.12f, y - 0.1f, s.zBelt + 0.06f}, {seatBack + 0.32f, y + 0.1f, s.zBelt + 0.3f});
}

}  // namespace

// Meshes refer to textures by hash, and carTexture() stores the same hash of its name, so both
// sides must use matching names.
std::uint32_t texture(const char* name) { return nameHash(name); }

// Builds the fixed shell. For cars that are not traffic it stops before the bonnet, bumpers and
// lights, which then have to come from separate calls.
void body(PartMesh& m, const Detail& detail) {
    const CarShape& s = m.shape();
    sides(m, detail.arch);
    bootOrBed(m);
    cabin(m);
    interior(m);
    if (!s.traffic) return;
    // Traffic cars come in one piece.
    hood(m, 0);
    bumper(m, true, s.halfWidth, 0);
    bumper(m, false, s.halfWidth, 0);
    // Light textures are per car: a car named X uses X_HEADLIGHT and X_BRAKELIGHT.
    lights(m, true, nameHash(s.name + "_HEADLIGHT"));
    lights(m, false, nameHash(s.name + "_BRAKELIGHT"));
}

// Two spans that share the station xm follow a bend in the body line better than one would. Kits
// other than 1 and 2 leave the bonnet plain.
void hood(PartMesh& m, int kit) {
    const CarShape& s = m.shape();
    const float x0 = s.xWindscreen, x1 = sideFront(s), xm = (x0 + x1) / 2;
    crowned(m, x0, s.topAt(x0), xm, s.topAt(xm), s.halfWidth, 0.02f);
    crowned(m, xm, s.topAt(xm), x1, s.topAt(x1), s.halfWidth, 0.02f);
    if (kit == 1) {
        // A raised bulge down the middle.
        const float w = 0.25f, h = 0.045f, xa = x0 + 0.1f, xb = x1 - 0.2f;
        // The 0.02 matches the bonnet's crown, so the bulge starts at the height of the centre
        // line. It stands 0.045 high near the windscreen and tapers to 0.0135 at the front.
        const float za = s.topAt(xa) + 0.02f, zb = s.topAt(xb) + 0.02f;
        m.skinQuad({xa, -w, za + h}, {xb, -w, zb + h * 0.3f}, {xb, w, zb + h * 0.3f}, {xa, w, za + h}, {0, 0, 1});
        for (float side : {-1.0f, 1.0f})
            m.skinQuad({xa, side * w, za}, {xb, side * w, zb}, {xb, side * w, zb + h * 0.3f}, {xa, side * w, za + h},
                       {0, side, 0});
        m.quad(texture(car_texture::kGrille), {xa, -w, za}, {xa, w, za}, {xa, w, za + h}, {xa, -w, za + h}, {-1, 0, 0});
    } else if (kit == 2) {
        // Two vents.
        for (float side : {-1.0f, 1.0f}) {
            // The vents must clear the crowned surface, which falls towards the sides. At a half
            // width of 0.9 the crown adds about 0.015 at y = 0.22 and 0.009 at y = 0.5, just under
            // the offsets of 0.02 and 0.012 used here.
            const float ya = side * 0.22f, yb = side * 0.5f, xa = xm - 0.2f, xb = xm + 0.15f;
            m.quad(texture(car_texture::kGrille), {xa, ya, s.topAt(xa) + 0.02f}, {xb, ya, s.topAt(xb) + 0.02f},
                   {xb, yb, s.topAt(xb) + 0.012f}, {xa, yb, s.topAt(xa) + 0.012f}, {0, 0, 1});
        }
    }
}

// Builds either end from one set of quads, with dir mirroring it along x. The half width is a
// parameter because wideBody() needs bumpers wider than the shape's own.
void bumper(PartMesh& m, bool front, float hw, int kit) {
    const CarShape& s = m.shape();
    const float dir = front ? 1.0f : -1.0f;
    const float xIn = front ? sideFront(s) : sideRear(s), xOut = front ? s.xFront : s.xRear;
    // The corner is cut by the same amount in x and y, giving a 45 degree face. For xOut = 2 it
    // starts at 1.93, for a rear xOut of -2 at -1.93.
    const float chamfer = 0.07f, xCorner = xOut - dir * chamfer;
    // The inner edge takes its height from topAt(), as the sides and bonnet do, so the surfaces
    // meet there; the outer edge ends at the nose or tail height.
    const float zIn = s.topAt(xIn), zCorner = s.topAt(xCorner), zOut = front ? s.zNose : s.zTail;
    const float zb = s.zBumperBottom;
    // Top, in two bands so the corners can be cut off.
    m.skinQuad({xIn, -hw, zIn}, {xCorner, -hw, zCorner}, {xCorner, hw, zCorner}, {xIn, hw, zIn}, {0, 0, 1});
    m.skinQuad({xCorner, -hw, zCorner}, {xOut, -(hw - chamfer), zOut}, {xOut, hw - chamfer, zOut}, {xCorner, hw, zCorner},
               {0, 0, 1});
    m.skinQuad({xOut, -(hw - chamfer), zb}, {xOut, hw - chamfer, zb}, {xOut, hw - chamfer, zOut},
               {xOut, -(hw - chamfer), zOut}, {dir, 0, 0});
    for (float side : {-1.0f, 1.0f}) {
        m.skinQuad({xIn, side * hw, zb}, {xCorner, side * hw, zb}, {xCorner, side * hw, zCorner},
                   {xIn, side * hw, zIn}, {0, side, 0});
        m.skinQuad({xCorner, side * hw, zb}, {xOut, side * (hw - chamfer), zb}, {xOut, side * (hw - chamfer), zOut},
                   {xCorner, side * hw, zCorner}, {dir, side, 0});
    }
    const std::uint32_t dark = texture(car_texture::kUnderbody), grille = texture(car_texture::kGrille);
    m.quad(dark, {xIn, -hw, zb}, {xOut, -(hw - chamfer), zb}, {xOut, hw - chamfer, zb}, {xIn, hw, zb}, {0, 0, -1});
    // Grilles float 0.003 in front of the bumper, as coplanar surfaces would flicker.
    const float face = xOut + dir * 0.003f;
    if (front)
        m.quad(grille, {face, -0.32f, zb + 0.1f}, {face, 0.32f, zb + 0.1f}, {face, 0.32f, zb + 0.26f},
               {face, -0.32f, zb + 0.26f}, {1, 0, 0});
    if (kit >= 1) {
        // A lip or diffuser under the bumper.
        const float depth = 0.05f * static_cast<float>(kit);
        // Min and max keep the box's limits ordered at both ends. With kit 2, xOut = 2 gives 1.8
        // to 2.1, and xOut = -2 gives -2.1 to -1.8.
        const float x0 = std::min(xOut - dir * 0.2f, xOut + dir * depth), x1 = std::max(xOut - dir * 0.2f, xOut + dir * depth);
        m.box(dark, {x0, -(hw - 0.1f), zb - 0.05f}, {x1, hw - 0.1f, zb});
    }
    if (kit == 2) {
        for (float side : {-1.0f, 1.0f})
            m.quad(grille, {face, side * (hw - 0.3f), zb + 0.04f}, {face, side * (hw - 0.12f), zb + 0.04f},
                   {face, side * (hw - 0.12f), zb + 0.16f}, {face, side * (hw - 0.3f), zb + 0.16f}, {dir, 0, 0});
    }
}

// The skirts fill the sill between the two arches, stopping 0.02 short of each.
void skirts(PartMesh& m, float hw, int kit) {
    const CarShape& s = m.shape();
    const float x0 = s.rearAxle() + s.archRadius() + 0.02f, x1 = s.frontAxle() - s.archRadius() - 0.02f;
    // Each kit step makes the skirt stand out 0.015 further and hang 0.025 lower: kit 2 is 0.05
    // thick and reaches 0.05 below the sill.
    const float out = 0.02f + 0.015f * static_cast<float>(kit);
    const float low = s.zSill - 0.025f * static_cast<float>(kit);
    for (float side : {-1.0f, 1.0f}) {
        // Both boxes lie outside hw with the lower y first: hw = 0.9 and out = 0.035 give 0.9 to
        // 0.935 and -0.935 to -0.9.
        const float ya = side > 0 ? hw : -hw - out, yb = side > 0 ? hw + out : -hw;
        m.box(m.skin(), {x0, ya, low}, {x1, yb, s.zSill + 0.08f}, true);
    }
}

void spoiler(PartMesh& m, int kit) {
    const CarShape& s = m.shape();
    const float x0 = sideRear(s);
    // With less than 0.4 of deck behind the rear window, as on a hatchback, the spoiler moves to
    // the roof's rear edge.
    const bool onRoof = s.xRearWindow - x0 < 0.4f;
    const float base = onRoof ? s.xRoofRear : x0 + 0.02f;
    const float z = onRoof ? s.zRoof + 0.02f : s.topAt(base);
    const float hw = onRoof ? s.halfWidth - s.roofInset : s.halfWidth - 0.04f;
    if (kit == 1) {
        // A lip that kicks up at the rear edge.
        const float xa = base, xb = base + 0.22f;
        m.skinQuad({xa, -hw, z + 0.06f}, {xb, -hw, z + 0.005f}, {xb, hw, z + 0.005f}, {xa, hw, z + 0.06f}, {0, 0, 1});
        m.skinQuad({xa, -hw, z}, {xa, hw, z}, {xa, hw, z + 0.06f}, {xa, -hw, z + 0.06f}, {-1, 0, 0});
        return;
    }
    // Every kit but 1 gets a wing on two posts, lower on the roof than on the boot. The posts end
    // at z + h, exactly where the blade begins.
    const float h = onRoof ? 0.06f : 0.2f;
    for (float side : {-1.0f, 1.0f})
        m.box(m.skin(), {base + 0.05f, side * 0.45f - 0.03f, z}, {base + 0.12f, side * 0.45f + 0.03f, z + h}, true);
    m.box(m.skin(), {base - 0.06f, -hw, z + h}, {base + 0.22f, hw, z + h + 0.035f}, true);
}

// A wedge that rises from nothing at the rear to an opening 0.07 high at the front. Its base is
// level with the crest of the cabin's roof.
void roofScoop(PartMesh& m) {
    const CarShape& s = m.shape();
    const float xb = s.xRoofFront - 0.12f, xa = xb - 0.35f, z = s.zRoof + 0.02f;
    m.skinQuad({xa, -0.2f, z}, {xb, -0.2f, z + 0.07f}, {xb, 0.2f, z + 0.07f}, {xa, 0.2f, z}, {0, 0, 1});
    // The flanks are triangles, passed as quads whose first and last corners coincide.
    for (float side : {-1.0f, 1.0f})
        m.skinQuad({xa, side * 0.2f, z}, {xb, side * 0.2f, z}, {xb, side * 0.2f, z + 0.07f}, {xa, side * 0.2f, z},
                   {0, side, 0});
    m.quad(texture(car_texture::kGrille), {xb, -0.2f, z}, {xb, 0.2f, z}, {xb, 0.2f, z + 0.07f}, {xb, -0.2f, z + 0.07f},
           {1, 0, 0});
}

// Adds a flared ring around each wheel, then bumpers and skirts wide enough to meet it. Pass the
// detail used for body(): equal segment counts put the ring's inner edge on the same points as the
// arch cut by sides().
void wideBody(PartMesh& m, const Detail& detail) {
    const CarShape& s = m.shape();
    const float hw = s.halfWidth, out = s.halfWidth + s.flare;
    const float ri = s.archRadius(), ro = ri + 0.08f, zc = s.tyreRadius;
    const std::uint32_t dark = texture(car_texture::kUnderbody);
    for (float axle : {s.rearAxle(), s.frontAxle()})
        for (float side : {-1.0f, 1.0f}) {
            // Polar coordinates about the wheel's centre: angle 0 points forwards, a quarter turn
            // up. Mirroring y here lets one loop body serve both sides.
            const auto p = [&](float angle, float r, float y) {
                return V3{axle + r * std::cos(angle), side * y, zc + r * std::sin(angle)};
            };
            for (int i = 0; i < detail.arch; ++i) {
                const float a0 = kPi * static_cast<float>(i) / static_cast<float>(detail.arch);
                const float a1 = kPi * static_cast<float>(i + 1) / static_cast<float>(detail.arch);
                // Three quads per segment make up the flare: the outward face, the painted rim
                // back to the body, and the dark lining towards the wheel.
                m.skinQuad(p(a0, ri, out), p(a1, ri, out), p(a1, ro, out), p(a0, ro, out), {0, side, 0});
                const float am = (a0 + a1) / 2;
                m.skinQuad(p(a0, ro, hw), p(a1, ro, hw), p(a1, ro, out), p(a0, ro, out),
                           {std::cos(am), 0, std::sin(am)});
                m.quad(dark, p(a0, ri, hw), p(a1, ri, hw), p(a1, ri, out), p(a0, ri, out),
                       {-std::cos(am), 0, -std::sin(am)});
            }
            // The flare runs down to the sill at both ends.
            for (float end : {1.0f, -1.0f}) {
                // The ring stops at axle height, so a box continues it down to the sill. An axle
                // at 1.3 with radii 0.38 and 0.46 gives 1.68 to 1.76 in front and 0.84 to 0.92
                // behind.
                const float xa = axle + end * ri, xb = axle + end * ro;
                const float y0 = side > 0 ? hw : -out, y1 = side > 0 ? out : -hw;
                m.box(m.skin(), {std::min(xa, xb), y0, s.zSill}, {std::max(xa, xb), y1, zc}, true);
            }
        }
    bumper(m, true, out, 1);
    bumper(m, false, out, 1);
    // Starting 0.02 inside the flare, a kit 1 skirt of 0.035 ends 0.015 beyond it and leaves no
    // gap.
    skirts(m, out - 0.02f, 1);
}

}  // namespace velk::gamegen::car_pieces
