/*
 * Works out a demo car's outline from its wheels and a style looked up by name. demoCarShape sets
 * the axles first, then the body ends, then the cabin, whose positions are shares of the finished
 * length; each step reads what the one before has set. The remaining methods answer questions
 * about the outline: the height of the body's upper edge at a given x, and the mapping between
 * points on the body and the skin texture, in both directions.
 */
#include "tools/gamegen/car_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velk::gamegen {
namespace {

// What sets one car apart from others of its kind. The overhangs are measured from the axles to
// the body ends, so the total length is the wheelbase plus both.
struct Style {
    const char* name;
    BodyKind kind;
    float frontOverhang, rearOverhang;
    float roofDelta;  // added to the kind's roof height
    ExhaustLayout exhaust;
    Accent accent;
    std::uint32_t accentColour;
};

// The demo garage's cars by name; a car missing here is a coupe.
constexpr Style kStyles[] = {
    {"RX7", BodyKind::coupe, 0.95f, 0.80f, 0.0f, ExhaustLayout::centre, Accent::none, 0},
    {"WIESEL", BodyKind::hatch, 0.72f, 0.55f, 0.02f, ExhaustLayout::right, Accent::lowerTwoTone, 0xFF404448},
    {"PIKO", BodyKind::hatch, 0.75f, 0.60f, 0.0f, ExhaustLayout::right, Accent::sideStripe, 0xFFF0F0F0},
    {"KESTREL", BodyKind::hatch, 0.80f, 0.62f, -0.03f, ExhaustLayout::dual, Accent::sideStripe, 0xFFD02020},
    {"MARDER", BodyKind::coupe, 0.88f, 0.78f, 0.04f, ExhaustLayout::right, Accent::blackRoof, 0xFF141414},
    {"ORKAN", BodyKind::sedan, 0.90f, 0.85f, 0.0f, ExhaustLayout::dual, Accent::carbonHood, 0xFF1C1C1E},
    {"TAIFUN", BodyKind::sedan, 0.88f, 0.82f, -0.02f, ExhaustLayout::right, Accent::blackRoof, 0xFF101010},
    {"FALKE", BodyKind::coupe, 0.92f, 0.86f, 0.03f, ExhaustLayout::dual, Accent::none, 0},
    {"LUCHS", BodyKind::roadster, 0.80f, 0.70f, 0.0f, ExhaustLayout::dual, Accent::none, 0},
    {"HABICHT", BodyKind::roadster, 0.85f, 0.75f, 0.02f, ExhaustLayout::dual, Accent::sideStripe, 0xFF202020},
    {"SPERBER", BodyKind::coupe, 0.90f, 0.72f, 0.06f, ExhaustLayout::right, Accent::blackRoof, 0xFF0C0C0C},
    {"BUSSARD", BodyKind::supercar, 1.00f, 0.95f, 0.0f, ExhaustLayout::dual, Accent::carbonHood, 0xFF1A1A1C},
    {"KOMET", BodyKind::coupe, 0.95f, 0.82f, -0.02f, ExhaustLayout::dual, Accent::lowerTwoTone, 0xFF303438},
    {"NOVA_GT", BodyKind::muscle, 1.00f, 0.90f, -0.04f, ExhaustLayout::dual, Accent::topStripes, 0xFFF4F4F4},
    {"QUASAR", BodyKind::sedan, 0.95f, 0.95f, 0.02f, ExhaustLayout::right, Accent::none, 0},
    {"VORTEX", BodyKind::wagon, 0.92f, 0.88f, 0.0f, ExhaustLayout::dual, Accent::blackRoof, 0xFF121212},
    {"ZEPHYRA", BodyKind::hatch, 0.78f, 0.62f, -0.02f, ExhaustLayout::centre, Accent::topStripes, 0xFFF0F0F0},
    {"NIMBUS", BodyKind::sedan, 0.90f, 0.90f, 0.0f, ExhaustLayout::right, Accent::lowerTwoTone, 0xFF505458},
    {"CIRRUS", BodyKind::coupe, 0.88f, 0.80f, 0.05f, ExhaustLayout::right, Accent::sideStripe, 0xFF2040C0},
    {"BOREAS", BodyKind::muscle, 1.05f, 0.95f, 0.0f, ExhaustLayout::dual, Accent::topStripes, 0xFF101010},
    {"MISTRA", BodyKind::hatch, 0.68f, 0.52f, 0.03f, ExhaustLayout::right, Accent::none, 0},
    {"SOLANO", BodyKind::sedan, 0.92f, 0.88f, -0.01f, ExhaustLayout::dual, Accent::blackRoof, 0xFF181818},
    {"PAMPERO", BodyKind::wagon, 0.85f, 0.85f, 0.06f, ExhaustLayout::right, Accent::lowerTwoTone, 0xFF383C34},
    {"CHINOOK", BodyKind::coupe, 0.90f, 0.78f, -0.03f, ExhaustLayout::dual, Accent::carbonHood, 0xFF1C1C1C},
    {"HARMATTAN", BodyKind::supercar, 0.95f, 0.90f, 0.03f, ExhaustLayout::dual, Accent::sideStripe, 0xFFE0B020},
    {"FOEHN", BodyKind::roadster, 0.78f, 0.72f, -0.04f, ExhaustLayout::centre, Accent::topStripes, 0xFFE8E8E8},
    {"BRISA", BodyKind::hatch, 0.74f, 0.58f, 0.0f, ExhaustLayout::right, Accent::blackRoof, 0xFF202020},
    {"ALIZE", BodyKind::roadster, 0.86f, 0.82f, 0.04f, ExhaustLayout::right, Accent::lowerTwoTone, 0xFF606468},
    {"GALE_R", BodyKind::coupe, 0.92f, 0.80f, 0.0f, ExhaustLayout::dual, Accent::carbonHood, 0xFF161616},
    {"SQUALL", BodyKind::coupe, 0.90f, 0.84f, -0.02f, ExhaustLayout::centre, Accent::sideStripe, 0xFFF08010},
    {"TEMPEST", BodyKind::supercar, 1.02f, 0.92f, 0.05f, ExhaustLayout::dual, Accent::carbonHood, 0xFF18181A},
    {"DRACHE", BodyKind::muscle, 1.02f, 0.98f, -0.06f, ExhaustLayout::dual, Accent::blackRoof, 0xFF0E0E0E},
    {"TAXI", BodyKind::sedan, 0.95f, 0.95f, 0.04f, ExhaustLayout::right, Accent::none, 0},
    {"KLEINBUS", BodyKind::bus, 0.55f, 0.70f, 0.0f, ExhaustLayout::right, Accent::none, 0},
    {"POSTVAN", BodyKind::van, 0.70f, 0.85f, 0.0f, ExhaustLayout::right, Accent::none, 0},
    {"LIMOUSINE", BodyKind::sedan, 0.98f, 1.00f, 0.02f, ExhaustLayout::right, Accent::none, 0},
    {"KOMPAKT", BodyKind::hatch, 0.70f, 0.55f, 0.04f, ExhaustLayout::right, Accent::none, 0},
    {"PRITSCHE", BodyKind::pickup, 0.85f, 1.10f, 0.0f, ExhaustLayout::right, Accent::none, 0},
};

// Per kind: rear window base, roof rear, roof front and windscreen base as
// shares of the length from the rear; roof and belt heights.
struct KindProportions {
    // The four shares rise in this order for every kind, which keeps the cabin's corners in
    // sequence from rear to front.
    float rearWindow, roofRear, roofFront, windscreen;
    float roof, belt;
};

KindProportions proportions(BodyKind kind) {
    switch (kind) {
    case BodyKind::coupe: return {0.24f, 0.41f, 0.60f, 0.69f, 1.25f, 0.78f};
    case BodyKind::hatch: return {0.05f, 0.12f, 0.60f, 0.70f, 1.42f, 0.86f};
    case BodyKind::sedan: return {0.22f, 0.33f, 0.62f, 0.71f, 1.40f, 0.84f};
    case BodyKind::wagon: return {0.04f, 0.08f, 0.62f, 0.71f, 1.44f, 0.85f};
    case BodyKind::roadster: return {0.30f, 0.38f, 0.55f, 0.63f, 1.18f, 0.76f};
    case BodyKind::supercar: return {0.24f, 0.40f, 0.56f, 0.67f, 1.12f, 0.72f};
    case BodyKind::muscle: return {0.26f, 0.37f, 0.55f, 0.62f, 1.32f, 0.86f};
    case BodyKind::van: return {0.02f, 0.04f, 0.78f, 0.86f, 1.95f, 1.0f};
    case BodyKind::bus: return {0.02f, 0.03f, 0.86f, 0.92f, 2.15f, 1.0f};
    case BodyKind::pickup: return {0.44f, 0.47f, 0.66f, 0.74f, 1.72f, 1.02f};
    }
    // Reached only by a value outside the enum; it repeats the coupe's figures.
    return {0.24f, 0.41f, 0.60f, 0.69f, 1.25f, 0.78f};
}

// Not clamped: t below 0 or above 1 carries on along the same line.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Three stretches: sloping from belt to nose ahead of the windscreen, level along the cabin,
// sloping from belt to tail behind the rear window. With a belt of 0.78 and a nose of 0.61, the
// middle of the bonnet is at 0.695. The lower bound of 0.01 keeps a bonnet or boot of no length
// from dividing by zero.
float CarShape::topAt(float x) const {
    if (x >= xWindscreen) return lerp(zBelt, zNose, (x - xWindscreen) / std::max(0.01f, xFront - xWindscreen));
    if (x >= xRearWindow) return zBelt;
    return lerp(zBelt, zTail, (xRearWindow - x) / std::max(0.01f, xRearWindow - xRear));
}

// u runs from 0 at the rear end to 1 at the front. On the sides v goes from 0 at roof height to
// 0.5 at the ground, and as only the size of the sideways normal counts, left and right share the
// same texels. Otherwise v goes from 0.5 at the right edge to 1 at the left.
UV CarShape::skinUv(const V3& p, const V3& n) const {
    const float u = (p[0] - xRear) / length();
    if (std::fabs(n[1]) > 0.7f) return {u, 0.5f * std::clamp((zRoof - p[2]) / zRoof, 0.0f, 1.0f)};
    // Room for the wide body's flares plus 2 cm. With a half width of 0.79 and a flare of 0.06 the
    // span is 0.87. texelPlace must use the same sum, or drawn details would shift against the
    // panels.
    const float span = halfWidth + flare + 0.02f;
    return {u, 0.5f + 0.5f * std::clamp((p[1] + span) / (2 * span), 0.0f, 1.0f)};
}

// The inverse of skinUv within its clamped ranges. v = 0.25 is half the roof height on the side
// view, v = 0.75 is y = 0 on the top view, and v = 0.5 itself counts as top view.
void CarShape::texelPlace(float u, float v, bool& side, float& x, float& yOrZ) const {
    x = xRear + u * length();
    side = v < 0.5f;
    const float span = halfWidth + flare + 0.02f;
    yOrZ = side ? zRoof * (1 - 2 * v) : (2 * (v - 0.5f)) * 2 * span - span;
}

CarShape demoCarShape(const VehicleParams& type, std::size_t index) {
    CarShape s;
    s.name = type.name;
    s.traffic = type.usage == 2;
    // Wheel 0 has to be a front wheel and wheel 2 a rear one for this to come out positive.
    s.wheelbase = type.wheels[0].position.x - type.wheels[2].position.x;
    s.track = 2 * std::fabs(type.wheels[0].offsetStock);
    s.tyreRadius = type.wheels[0].tyreRadius;
    // A width of 0 in the car type means none is given.
    s.tyreWidth = type.wheels[0].tyreWidth == 0 ? 0.184f : type.wheels[0].tyreWidth;

    // Used when no name in the table matches.
    Style style{"", BodyKind::coupe, 0.9f, 0.8f, 0.0f, ExhaustLayout::right, Accent::none, 0};
    for (const Style& candidate : kStyles)
        if (type.name == candidate.name) style = candidate;
    s.kind = style.kind;
    s.exhaust = style.exhaust;
    s.accent = style.accent;
    s.accentColour = style.accentColour;

    // The ends come before everything that depends on length(). A wheelbase of 2.5 with overhangs
    // of 0.95 and 0.80 gives 2.2 and -2.05, a length of 4.25.
    s.xFront = s.frontAxle() + style.frontOverhang;
    s.xRear = s.rearAxle() - style.rearOverhang;
    s.halfWidth = s.track / 2 + 0.04f;
    const KindProportions k = proportions(s.kind);
    s.zRoof = k.roof + style.roofDelta;
    s.zBelt = k.belt;
    const bool low = s.kind == BodyKind::coupe || s.kind == BodyKind::supercar || s.kind == BodyKind::roadster;
    // Low kinds get a steeper bonnet: a coupe's drops from 0.78 to 0.61.
    s.zNose = s.zBelt - (low ? 0.17f : 0.1f);
    // A pickup's bed has level sides.
    s.zTail = s.kind == BodyKind::pickup ? s.zBelt : s.zBelt - 0.06f;
    const float length = s.length();
    // The rear window must start at least 5 cm ahead of the bumper. On a hatch 3.77 long the share
    // gives about 0.19 from the rear end, so the minimum of 0.27 applies instead.
    s.xRearWindow = std::max(s.xRear + s.bumperDepth + 0.05f, s.xRear + k.rearWindow * length);
    // Keeps the rear window from leaning backwards where the line above has pushed its base
    // forward, as on a van, whose share of 0.04 can fall short of that minimum.
    s.xRoofRear = std::max(s.xRearWindow + 0.02f, s.xRear + k.roofRear * length);
    s.xRoofFront = s.xRear + k.roofFront * length;
    s.xWindscreen = s.xRear + k.windscreen * length;
    s.fourDoors = s.kind == BodyKind::sedan || s.kind == BodyKind::wagon || s.kind == BodyKind::pickup;
    // Halfway along the roof with four doors, nearer its rear end with two: for a coupe 0.41 + 0.3
    // * 0.19, about 0.47 of the length.
    s.xPillar = lerp(s.xRoofRear, s.xRoofFront, s.fourDoors ? 0.5f : 0.3f);
    s.softTop = s.kind == BodyKind::roadster;
    s.rearSideWindows = s.kind != BodyKind::van;
    // Other road cars get the light at every third index, so a coupe's look depends on its place
    // in the list: one at 3 has it, one at 4 does not.
    s.centreBrakeLight = s.kind == BodyKind::hatch || s.kind == BodyKind::sedan || s.kind == BodyKind::wagon ||
                         (index % 3 == 0 && !s.traffic);
    return s;
}

}  // namespace velk::gamegen
