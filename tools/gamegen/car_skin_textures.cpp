// The textures laid out like a car's skin: door lines, vinyls and the
// painted skins of traffic cars, each texel placed on the car by the shape's
// skin layout.
#include "engine/data/name_hash.h"
#include "tools/gamegen/car_image.h"
#include "tools/gamegen/car_textures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velk::gamegen {
namespace {

constexpr std::uint32_t kSeam = 0xFF141414;

struct Texel {
    std::uint32_t colour = 0;
    std::uint8_t mask = 0;  // 0 nothing, below 128 a share of the layer, from 128 the layer alone
};

// Where a texel lies on the car and how big it is there.
struct Place {
    // True on the flank, where yz is the height z; false on the top, where yz is the sideways y.
    bool side;
    float x, yz;
    float step;  // length of one texel along the car
};

Place place(const CarShape& s, float u, float v) {
    Place p{};
    s.texelPlace(u, v, p.side, p.x, p.yz);
    p.step = s.length() / static_cast<float>(kDemoSkinSize);
    return p;
}

// Soft edges: a texel on the border of a band takes the layer at one half.
Texel band(float value, float low, float high, float step, std::uint32_t colour) {
    // The band is widened by half a step on both sides, and a texel within half a step of a limit
    // gets mask 64, which is half of 128. For 0.08 to 0.22 with a step of 0.066, a value of 0.06
    // is an edge, 0.15 is full and 0.04 is empty.
    if (value < low - step / 2 || value > high + step / 2) return {};
    const bool edge = value < low + step / 2 || value > high - step / 2;
    return {colour, static_cast<std::uint8_t>(edge ? 64 : 255)};
}

// A texel holds one colour and one mask, so later steps replace earlier ones instead of mixing
// with them: the accent comes first, then seams and arch lines overwrite it. A seam that crosses
// the accent stripe therefore has the paint showing through it, not the accent.
Texel doorLine(const CarShape& s, bool wide, float u, float v) {
    const Place p = place(s, u, v);
    const float half = p.step / 2;
    Texel t;
    if (p.side) {
        const float z = p.yz;
        // zRoof / 32 serves as the step here because p.step is measured along the car and this
        // band is measured in height.
        if (s.accent == Accent::sideStripe) t = band(z, 0.46f, 0.53f, s.zRoof / 32, s.accentColour);
        if (s.accent == Accent::lowerTwoTone && z < s.zSill + 0.16f) t = {s.accentColour, 255};
        if (s.accent == Accent::blackRoof && z > s.zRoof - 0.06f) t = {s.accentColour, 255};
        // Door seams from the sill to the window line, and the door handle.
        const float doorFront = std::min(s.xWindscreen, s.frontAxle() - s.archRadius()) - 0.02f;
        // x grows towards the nose, so max picks the more forward limit and keeps the rear seam at
        // least 0.05 ahead of the rear wheel arch. A two-door car ends its door by the pillar
        // instead.
        const float doorRear = s.fourDoors ? std::max(s.xRearWindow, s.rearAxle() + s.archRadius() + 0.05f)
                                           : s.xPillar + 0.05f;
        // A two-door car has two seams. The rear one is stored twice to fill the array, and
        // drawing it again changes nothing.
        const float seams[3] = {doorFront, doorRear, s.fourDoors ? s.xPillar : doorRear};
        if (z > s.zSill + 0.03f && z < s.zBelt)
            for (float seam : seams)
                if (std::fabs(p.x - seam) < half) t = {kSeam, 100};
        if (std::fabs(p.x - (seams[2] - 0.18f)) < half && std::fabs(z - (s.zBelt - 0.1f)) < 0.03f) t = {kSeam, 255};
        if (wide)
            for (float axle : {s.rearAxle(), s.frontAxle()}) {
                // The line is an arc about the axle, 0.08 outside the wheel arch. The test on z
                // keeps the part above the axle's height.
                const float r = std::hypot(p.x - axle, z - s.tyreRadius), edge = s.archRadius() + 0.08f;
                if (z > s.tyreRadius && std::fabs(r - edge) < half) t = {kSeam, 120};
            }
        return t;
    }
    const float y = p.yz;
    if (s.accent == Accent::topStripes) {
        t = band(std::fabs(y), 0.08f, 0.22f, p.step, s.accentColour);
    } else if (s.accent == Accent::carbonHood && p.x > s.xWindscreen + 0.02f && p.x < s.xFront - s.bumperDepth) {
        const auto cell = static_cast<int>(std::floor(u * 64)) + static_cast<int>(std::floor(v * 64));
        t = {cell % 2 == 0 ? s.accentColour : mixArgb(s.accentColour, 0xFF404040, 0.3f), 255};
    } else if (s.accent == Accent::blackRoof && p.x > s.xRoofRear && p.x < s.xRoofFront &&
               std::fabs(y) < s.halfWidth - s.roofInset) {
        t = {s.accentColour, 255};
    }
    // The boot lid's front edge.
    if (std::fabs(p.x - (s.xRearWindow - 0.03f)) < half && std::fabs(y) < s.halfWidth - 0.05f) t = {kSeam, 100};
    return t;
}

std::uint32_t greyOf(std::uint8_t m) { return 0xFF000000u | std::uint32_t{m} * 0x010101u; }

// Turns one function of u and v into two textures, the picture and its _MASK partner. Both come
// from the same call for each texel, so they cannot drift apart. The function runs before addLayer
// returns, which is why callers may pass lambdas that capture by reference.
template <class TexelOf>
void addLayer(std::vector<TextureSpec>& out, const std::string& name, TexelOf&& texelOf, std::uint32_t mips) {
    CarImage colour(kDemoSkinSize, kDemoSkinSize), mask(kDemoSkinSize, kDemoSkinSize);
    for (std::uint32_t y = 0; y < kDemoSkinSize; ++y)
        for (std::uint32_t x = 0; x < kDemoSkinSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kDemoSkinSize, v = (static_cast<float>(y) + 0.5f) / kDemoSkinSize;
            const Texel t = texelOf(u, v);
            colour.at(x, y) = t.colour;
            mask.at(x, y) = greyOf(t.mask);
        }
    out.push_back(carTexture(name, colour, mips));
    out.push_back(carTexture(name + "_MASK", mask, 1));
}

// The same pictures under another car's names.
std::vector<TextureSpec> renamed(std::vector<TextureSpec> textures, const std::string& from, const std::string& to) {
    for (TextureSpec& t : textures) {
        // The prefix is cut off by its length, so each name passed in has to begin with it.
        // CAR_SHADOWIG becomes TAXI_SHADOWIG.
        t.name = to + t.name.substr(from.size());
        // The hash was made from the old name and has to follow the new one.
        t.nameHash = nameHash(t.name);
    }
    return textures;
}

// Vinyls that recolour keep their weights in red (colour 0), green (colour 1)
// and blue (colour 2).
Texel flames(const CarShape& s, float u, float v) {
    const Place p = place(s, u, v);
    if (!p.side) return {};
    const float t = (s.xFront - p.x) / s.length();  // from the nose back
    if (t > 0.55f) return {};
    // Half the height of the flame at this point. The slope thins it from 0.17 at the nose, and
    // the sine cuts it into tongues. At t = 0.5 it is 0.17 - 0.14 - 0.024, about 0.006; further
    // back it can drop below zero, which counts as no flame.
    const float reach = 0.17f - 0.28f * t + 0.05f * std::sin(t * 45.0f);
    const float d = std::fabs(p.yz - 0.45f);
    if (reach <= 0 || d > reach) return {};
    // The outline is tested first, so a tongue thinner than the outline is wholly colour 2. On the
    // vinyls' shape, zRoof 1.3 gives an outline of 0.041: at the nose red reaches 0.085 from the
    // centre line, green 0.129 and blue 0.17.
    if (d > reach - s.zRoof / 32) return {0xFF0000FF, 255};
    return {d < reach * 0.5f ? 0xFFFF0000u : 0xFF00FF00u, 255};
}

Texel stripes(const CarShape& s, float u, float v) {
    const Place p = place(s, u, v);
    if (p.side) return {};
    const float y = std::fabs(p.yz);
    if (y >= 0.1f && y <= 0.28f) return {0xFFFF0000, 255};
    if ((y >= 0.07f && y < 0.1f) || (y > 0.28f && y <= 0.31f)) return {0xFF00FF00, 255};
    return {};
}

Texel tribal(const CarShape& s, float u, float v) {
    const Place p = place(s, u, v);
    if (!p.side) return {};
    const float wave = std::pow(std::fabs(std::sin(p.x * 5.0f)), 3.0f);
    const float top = 0.32f + 0.2f * wave, step = s.zRoof / 32;
    if (p.yz < 0.28f || p.yz > top) return {};
    return {0xFF0A0A0A, static_cast<std::uint8_t>(p.yz > top - step ? 64 : 255)};
}

Texel checker(const CarShape& s, float u, float v) {
    const Place p = place(s, u, v);
    if (!p.side || p.yz < 0.24f || p.yz > 0.38f) return {};
    const int cell = static_cast<int>(std::floor(u * 32)) + static_cast<int>(std::floor(v * 32));
    return {cell % 2 == 0 ? 0xFFF0F0F0u : 0xFF101010u, 255};
}

// A traffic car's painted skin: its colour, the door lines over it and a
// livery band for the cars that carry one.
CarImage trafficSkin(const CarShape& s, std::uint32_t colour) {
    CarImage image(kDemoSkinSize, kDemoSkinSize);
    image.paint([&](float u, float v) {
        std::uint32_t c = colour;
        const Texel line = doorLine(s, false, u, v);
        // Mask 100 gives a share of 0.78. Mask 255 gives 1.99, which the clamp turns into 1, in
        // line with the rule that from 128 the layer stands alone.
        if (line.mask != 0) c = mixArgb(c, line.colour, std::min(1.0f, line.mask / 128.0f));
        const Place p = place(s, u, v);
        // The livery comes after the door lines and replaces the colour, so a band covers the
        // seams it crosses.
        if (p.side && s.name == "TAXI" && p.yz > 0.5f && p.yz < 0.58f)
            c = (static_cast<int>(u * 32) + static_cast<int>(v * 64)) % 2 ? 0xFF101010u : 0xFFF0F0F0u;
        if (p.side && s.name == "KLEINBUS" && p.yz > 0.55f && p.yz < 0.7f) c = 0xFF1040A0;
        if (p.side && s.name == "POSTVAN" && p.yz > 0.45f && p.yz < 0.5f) c = 0xFF101010;
        return c;
    });
    return image;
}

std::vector<std::uint32_t> trafficColours(const std::string& name) {
    if (name == "TAXI") return {0x30F0D020, 0x30F4E8B0, 0x30E8C010};
    if (name == "KLEINBUS") return {0x30F0F0F0, 0x30D8E0E8, 0x30B0B8C0};
    if (name == "POSTVAN") return {0x30F8C800, 0x30F0F0F0};
    if (name == "LIMOUSINE") return {0x60B0B4B8, 0x60182040, 0x60601018};
    if (name == "KOMPAKT") return {0x50C02020, 0x50208040, 0x50E8E8E8};
    return {0x30E8E8E8, 0x30E07020, 0x302050A0};
}

// A dark blot under the car that fades out at its edges.
TextureSpec shadow(const std::string& name, float softness) {
    CarImage image(32, 32);
    image.paint([&](float u, float v) {
        const float d = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)) * 2;
        // softness is the share of the way from edge to centre over which the shadow fades in; it
        // divides, so it must not be zero. With 0.35, d = 0.825 gives 0.5 * 0.75 and alpha 95, and
        // from d = 0.65 inwards alpha stays at 191.
        const float a = std::clamp((1 - d) / softness, 0.0f, 1.0f) * 0.75f;
        return static_cast<std::uint32_t>(a * 255) << 24;
    });
    TextureSpec t = carTexture(name, image);
    t.blend = true;
    return t;
}

TextureSpec light(const std::string& name, std::uint32_t centre, std::uint32_t edge, bool glass) {
    CarImage image(16, 16);
    image.paint([&](float u, float v) {
        const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
        return mixArgb(centre, edge, std::clamp(d, 0.0f, 1.0f));
    });
    TextureSpec t = carTexture(name, image);
    t.blend = glass;
    return t;
}

// Lights and shadows look the same on every car; only their names differ.
const std::vector<TextureSpec>& lightsAndShadows() {
    // Built on the first call and kept for later ones. The prefix CAR must match the one that
    // demoCarOwnTextures passes to renamed.
    static const std::vector<TextureSpec> textures = [] {
        const std::string car = "CAR";
        std::vector<TextureSpec> out;
        out.push_back(light(car + "_HEADLIGHT_ON", 0xFFFFFFF4, 0xFFD8D0B0, false));
        out.push_back(light(car + "_HEADLIGHT_GLASS_ON", 0x50FFFFFF, 0x90D0E0F0, true));
        out.push_back(light(car + "_BRAKELIGHT_ON", 0xFFFF3018, 0xFFC01008, false));
        out.push_back(light(car + "_BRAKELIGHT_OFF", 0xFF801810, 0xFF500C08, false));
        out.push_back(light(car + "_BRAKELIGHT_GLASS_ON", 0x40FF6040, 0x80FF2010, true));
        out.push_back(light(car + "_BRAKELIGHT_GLASS_OFF", 0x40A03020, 0x80601010, true));
        out.push_back(shadow(car + "_SHADOWIG", 0.35f));
        out.push_back(shadow(car + "_SHADOWFE", 0.6f));
        return out;
    }();
    return textures;
}

// The vinyls follow the skin's layout, which scales with each car, so one
// set drawn on a middling coupe serves every car.
const std::vector<TextureSpec>& vinyls() {
    static const std::vector<TextureSpec> textures = [] {
        CarShape s;
        s.name = "CAR";
        s.xFront = 2.15f;
        s.xRear = -2.05f;
        s.halfWidth = 0.77f;
        s.zRoof = 1.3f;
        std::vector<TextureSpec> out;
        const std::string prefix = s.name + "_";
        // The index ties each name to its picture, so a new order in kDemoVinyls needs the same
        // change here.
        addLayer(out, prefix + kDemoVinyls[0], [&](float u, float v) { return flames(s, u, v); }, 1);
        addLayer(out, prefix + kDemoVinyls[1], [&](float u, float v) { return stripes(s, u, v); }, 1);
        addLayer(out, prefix + kDemoVinyls[2], [&](float u, float v) { return tribal(s, u, v); }, 1);
        addLayer(out, prefix + kDemoVinyls[3], [&](float u, float v) { return checker(s, u, v); }, 1);
        return out;
    }();
    return textures;
}

}  // namespace

std::vector<TextureSpec> demoCarOwnTextures(const CarShape& s) {
    std::vector<TextureSpec> out;
    const std::string& car = s.name;
    // A traffic car has its door lines painted into its skins and gets no separate layers. Other
    // cars get the lines as layers with masks, in a plain and a wide-body form.
    if (s.traffic) {
        const std::vector<std::uint32_t> colours = trafficColours(car);
        for (std::size_t i = 0; i < colours.size(); ++i)
            out.push_back(carTexture(car + "_SKIN" + std::to_string(i + 1), trafficSkin(s, colours[i])));
    } else {
        addLayer(out, car + "_DOORLINE", [&](float u, float v) { return doorLine(s, false, u, v); }, 0);
        addLayer(out, car + "_DOORLINE_WIDEBODY", [&](float u, float v) { return doorLine(s, true, u, v); }, 0);
    }
    // renamed returns a copy, so moving out of it leaves the cached set whole for the next car.
    for (TextureSpec& t : renamed(lightsAndShadows(), "CAR", car)) out.push_back(std::move(t));
    return out;
}

std::vector<TextureSpec> demoCarVinyls(const CarShape& s) { return renamed(vinyls(), "CAR", s.name); }

}  // namespace velk::gamegen
