// The pack every car shares (Cars\TEXTURES.BIN): glass, driver, trim, tyres,
// rims, number plates, decals and the unpainted skin.
#include "tools/gamegen/car_image.h"
#include "tools/gamegen/car_part_models.h"
#include "tools/gamegen/car_textures.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velk::gamegen {
namespace {

constexpr float kPi = 3.14159265f;

TextureSpec solidCarTexture(const std::string& name, std::uint32_t argb, std::uint32_t size, bool blend = false) {
    CarImage image(size, size, argb);
    TextureSpec t = carTexture(name, image);
    t.blend = blend;
    return t;
}

struct RimStyle {
    const char* name;
    int spokes;
    float spokeWidth;  // share of the angle between two spokes
    // A twin spoke is two thin bars: the middle 30 percent of the spoke's width is left open.
    bool twin;
    float lip;         // width of the polished lip, share of the radius
    std::uint32_t colour;
};

constexpr RimStyle kRimStyles[] = {
    {"BBS_STYLE01_17_23", 10, 0.35f, true, 0.08f, 0xFFC8CCD0},
    {"KALDO_STAR_17_21", 5, 0.45f, false, 0.06f, 0xFF505458},
    {"MESH_CLASSIC_16_20", 16, 0.3f, false, 0.1f, 0xFFC8A850},
    {"SPOKE5_18_25", 5, 0.3f, false, 0.05f, 0xFFE0E4E8},
    {"TWIN7_18_22", 7, 0.4f, true, 0.06f, 0xFF202224},
    {"DEEPDISH_17_24", 6, 0.28f, false, 0.22f, 0xFFF0F0F4},
};

// A rim seen face on, filling the texture: lip, spokes over the dark brake
// behind them, and the hub.
CarImage rimFace(const RimStyle& style) {
    CarImage image(64, 64);
    image.paint([&](float u, float v) {
        // Doubling the distance puts r = 1 on the circle that touches the texture's edges. The
        // corners reach about 1.41 and take the dark tone of the first test below.
        const float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) * 2;
        const float angle = std::atan2(dy, dx);
        if (r > 1) return 0xFF181818u;
        if (r > 1 - style.lip) return mixArgb(style.colour, 0xFFFFFFFF, 0.25f);
        if (r < 0.12f) return r < 0.06f ? 0xFF303030u : style.colour;
        // atan2 gives -pi to pi, so angle times spokes can be negative, and fmod keeps the sign.
        // Adding the whole number 16 makes the value positive without moving the pattern. With 5
        // spokes at -pi/2 it is -1.25 + 16 = 14.75, phase 0.75; without the offset the phase would
        // be -0.25 and d would come out at 1.5. The offset covers up to 32 spokes.
        const float phase = std::fmod(angle / (2 * kPi) * static_cast<float>(style.spokes) + 16.0f, 1.0f);
        const float d = std::fabs(phase - 0.5f) * 2;  // 0 in a spoke's middle
        const bool spoke = style.twin ? (d < style.spokeWidth && d > style.spokeWidth * 0.3f) : d < style.spokeWidth;
        return spoke ? mixArgb(style.colour, 0xFF000000, r * 0.25f) : 0xFF262626u;
    });
    return image;
}

CarImage steelRim() {
    CarImage image(64, 64);
    image.paint([](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f, r = std::hypot(dx, dy) * 2;
        const float angle = std::atan2(dy, dx);
        if (r > 1) return 0xFF181818u;
        if (r > 0.85f) return 0xFF8A8E92u;
        const float phase = std::fmod(angle / (2 * kPi) * 5 + 16.0f, 1.0f);
        if (r > 0.45f && r < 0.65f && std::fabs(phase - 0.5f) < 0.18f) return 0xFF202020u;
        return r < 0.2f ? 0xFF606468u : 0xFF7C8084u;
    });
    return image;
}

CarImage plate(std::uint32_t background, std::uint32_t band, const std::string& text) {
    CarImage image(64, 16, background);
    for (std::uint32_t x = 0; x < 64; ++x) image.at(x, 0) = image.at(x, 15) = 0xFF101010;
    for (std::uint32_t y = 0; y < 16; ++y) image.at(0, y) = image.at(63, y) = 0xFF101010;
    // A band of 0 means none. The loops start at 1 so that the dark border stays whole.
    if (band != 0)
        for (std::uint32_t y = 1; y < 15; ++y)
            for (std::uint32_t x = 1; x < 7; ++x) image.at(x, y) = band;
    // With a band in columns 1 to 6 the free field runs from 7 to 62, whose middle is 34.5, so the
    // text moves from 32 to 35.
    drawText(image, text, band != 0 ? 35 : 32, 8, 1, 0xFF101010);
    return image;
}

// A decal: its picture on a transparent ground, alpha-tested and blended.
TextureSpec decal(const std::string& name, const std::string& kind, std::uint32_t width, std::uint32_t height) {
    // The kind picks the picture, while the name just labels the result. A kind that matches none
    // of the three tests gets the three-colour flag, which is how DECAL_FLAG is drawn.
    CarImage image(width, height);
    const int cx = static_cast<int>(width) / 2, cy = static_cast<int>(height) / 2;
    const int scale = height >= 32 && width >= 64 ? 2 : 1;
    if (kind == "DECAL_KALDORA") {
        image.paint([&](float u, float v) {
            // The factor is 0.5 for 64 by 32 and 0.25 for 64 by 16, so the v term stays at 0.25 or
            // less there and the panel runs to the top and bottom edges. On the square picture it
            // is framed on four sides.
            const float d = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f) * static_cast<float>(height) / width);
            return d < 0.48f ? 0xE0102060u : 0u;
        });
        drawText(image, width > height ? "KALDORA" : "KAL", cx, cy, 1, 0xFFF0F0F0);
    } else if (kind == "DECAL_TURBO") {
        image.paint([](float u, float v) {
            const bool stripe = static_cast<int>((u + v) * 8) % 2 == 0;
            return stripe ? 0xF0D02020u : 0xF0F0F0F0u;
        });
        drawText(image, width > height ? "TURBO" : "T", cx, cy, scale, 0xFF101010);
    } else if (kind == "DECAL_NUMBER_7") {
        image.paint([&](float u, float v) {
            // Scaling u by width over height measures both axes in texture heights, which keeps
            // the disc round. At 64 by 16 the factor is 4 and the radius 0.46 * 16, about 7.4
            // texels.
            const float d = std::hypot((u - 0.5f) * static_cast<float>(width) / height, v - 0.5f);
            return d < 0.46f ? 0xFFF8F8F8u : 0u;
        });
        drawText(image, "7", cx, cy, std::max(1, static_cast<int>(height) / 12), 0xFF101010);
    } else {
        image.paint([](float u, float) { return u < 1.0f / 3 ? 0xF0202020u : u < 2.0f / 3 ? 0xF0D01818u : 0xF0F0C010u; });
    }
    TextureSpec t = carTexture(name, image);
    t.alphaTest = true;
    t.blend = true;
    return t;
}

}  // namespace

// The part models refer to these textures by the hash of their name, as the wheel does with
// kTyreTread and the decal quads with DUMMY_DECAL1, so a name changed here must change there too.
std::vector<TextureSpec> demoSharedCarTextures() {
    std::vector<TextureSpec> out;
    // The skin of a car without paint: grey primer.
    out.push_back(solidCarTexture("DUMMY_SKIN1", 0x20808488, kDemoSkinSize));
    out.push_back(solidCarTexture("WINDOW", 0xB0182430, 16, true));
    out.push_back(solidCarTexture("WINDOW2", 0x90202C38, 16, true));
    CarImage driver(16, 16);
    driver.paint([](float, float v) { return v < 0.3f ? 0xFF2A2018u : v < 0.45f ? 0xFF303840u : 0xFFD8A888u; });
    out.push_back(carTexture("DRIVER_MALE", driver));

    CarImage grille(32, 32);
    grille.paint([](float u, float v) {
        return (static_cast<int>(v * 16) % 2 == 0 || static_cast<int>(u * 16) % 4 == 0) ? 0xFF2A2C2Eu : 0xFF080808u;
    });
    out.push_back(carTexture(car_texture::kGrille, grille));
    out.push_back(solidCarTexture(car_texture::kUnderbody, 0xFF1A1A1A, 8));
    CarImage interior(16, 16);
    interior.paint([](float u, float v) { return static_cast<int>((u + v) * 8) % 2 ? 0xFF2C2A28u : 0xFF242220u; });
    out.push_back(carTexture(car_texture::kInterior, interior));
    CarImage softTop(32, 32);
    softTop.paint([](float u, float v) {
        return (static_cast<int>(u * 32) + static_cast<int>(v * 32)) % 2 ? 0xFF1C1C1Eu : 0xFF141416u;
    });
    out.push_back(carTexture(car_texture::kSoftTop, softTop));
    CarImage tip(16, 16);
    tip.paint([](float, float v) { return mixArgb(0xFFF0F0F0, 0xFF606060, v); });
    out.push_back(carTexture(car_texture::kExhaustTip, tip));
    out.push_back(solidCarTexture(car_texture::kExhaustInner, 0xFF050505, 8));
    CarImage tread(32, 32);
    tread.paint([](float u, float v) {
        // v runs across the tread and u round it. The wheel repeats u four times per turn, so the
        // four cross grooves here become sixteen on a tyre.
        const bool groove = std::fabs(v - 0.5f) < 0.05f || std::fabs(v - 0.2f) < 0.03f || std::fabs(v - 0.8f) < 0.03f ||
                            static_cast<int>(u * 16) % 4 == 0;
        return groove ? 0xFF0C0C0Cu : 0xFF242424u;
    });
    out.push_back(carTexture(car_texture::kTyreTread, tread));
    CarImage sidewall(32, 32);
    sidewall.paint([](float u, float v) {
        // Of every three cells one stays dark, which leaves eight pale blocks in a ring between v
        // 0.35 and 0.6. The wheel puts v = 1 at the rim and v = 0 at the tread.
        const bool letters = v > 0.35f && v < 0.6f && static_cast<int>(u * 24) % 3 != 0;
        return letters ? 0xFF585858u : 0xFF1E1E1Eu;
    });
    out.push_back(carTexture(car_texture::kTyreSidewall, sidewall));
    out.push_back(carTexture(car_texture::kSteelRim, steelRim()));
    for (const RimStyle& rim : kRimStyles) out.push_back(carTexture(std::string(rim.name) + "_FACE", rimFace(rim)));

    out.push_back(carTexture("PLATES_STOCK_TEXTURE", plate(0xFFF4F4F0, 0, "KD 2003")));
    out.push_back(carTexture("PLATES_TUNER_TEXTURE", plate(0xFFF0D020, 0, "TUNER")));
    out.push_back(carTexture("PLATES_EURO_TEXTURE", plate(0xFFF8F8F8, 0xFF1030A0, "K VL 77")));

    for (int n = 1; n <= 8; ++n) {
        // The hood, door and arch quads are built with DUMMY_DECAL1 and DUMMY_DECAL2. Alpha 0 with
        // blending and the alpha test makes a quad with such a texture show nothing.
        TextureSpec none = solidCarTexture("DUMMY_DECAL" + std::to_string(n), 0x00000000, 8, true);
        none.alphaTest = true;
        out.push_back(none);
    }
    for (const char* kind : {"DECAL_KALDORA", "DECAL_TURBO", "DECAL_NUMBER_7", "DECAL_FLAG"}) {
        out.push_back(decal(std::string(kind) + "_SQUARE", kind, 32, 32));
        out.push_back(decal(std::string(kind) + "_RECT", kind, 64, 32));
        out.push_back(decal(std::string(kind) + "_WIDE", kind, 64, 16));
    }

    CarImage glow(32, 32);
    glow.paint([](float u, float v) {
        const float d = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)) * 2;
        // The picture is white throughout, with the strength in alpha: at u 0.75, v 0.5 the
        // distance d is 0.5 and alpha 127. The clamp keeps the value inside one byte before it is
        // shifted to the top.
        const auto a = static_cast<std::uint32_t>(std::clamp(1 - d, 0.0f, 1.0f) * 255);
        return a << 24 | 0xFFFFFF;
    });
    TextureSpec neon = carTexture(car_texture::kNeonGlow, glow);
    neon.blend = true;
    neon.additive = true;
    out.push_back(neon);
    return out;
}

}  // namespace velk::gamegen
