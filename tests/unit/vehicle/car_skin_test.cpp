// The painted skin: layers over the paint's colour, byte for byte, and the
// vinyls and door lines a car brings to it.
#include "engine/vehicle/car_skin.h"

#include "engine/vehicle/car_assembly.h"
#include "vehicle/car_assembly_fixture.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

using test::argbTexture;
using test::carPart;
using test::CarWorld;
using test::h;
using Bytes = std::vector<std::uint8_t>;

// The byte count is not checked against the size or format, so tests can build images that claim
// more than they hold. Layers keep plain pointers to these images, which must therefore outlive
// the compositing call.
TextureImage image(std::uint16_t w, std::uint16_t hgt, Bytes pixels, TextureFormat format = TextureFormat::argb) {
    TextureImage i;
    i.width = w;
    i.height = hgt;
    i.format = format;
    i.pixels = std::move(pixels);
    return i;
}

// A mask whose first byte per pixel is given.
Bytes mask(std::initializer_list<std::uint8_t> values) {
    // The other three bytes stay 0, so code that took the strength from one of them would see an
    // empty mask and miss the expected pixels.
    Bytes out;
    for (std::uint8_t v : values) out.insert(out.end(), {v, 0, 0, 0});
    return out;
}

struct BlendCase {
    std::uint8_t mask;
    Bytes expected;
};

class SkinPixel : public ::testing::TestWithParam<BlendCase> {};

// Every case starts from the same two pixels, so only the mask value decides the result. The
// blended pixel is written back over the lower one.
TEST_P(SkinPixel, MaskBlendsOrReplaces) {
    Bytes below = {100, 100, 100, 100};
    const Bytes vinyl = {200, 0, 50, 255};
    blendSkinPixel(below.data(), vinyl.data(), GetParam().mask, SkinLayer{});
    EXPECT_EQ(below, GetParam().expected);
}

// Below 128 the mask is a weight out of 128, rounded by adding 64 before the division: mask 1
// gives (200·1 + 100·127 + 64) / 128 = 101 in the first byte and (0 + 100·127 + 64) / 128 = 99 in
// the second. From 128 on, the vinyl replaces all four bytes, alpha included.
INSTANTIATE_TEST_SUITE_P(Masks, SkinPixel,
                         ::testing::Values(BlendCase{0, {100, 100, 100, 100}},
                                           // t = 64/128: (200·64 + 100·64 + 64) / 128 = 150
                                           BlendCase{64, {150, 50, 75, 178}},
                                           BlendCase{1, {101, 99, 100, 101}},
                                           BlendCase{127, {199, 1, 50, 254}},
                                           BlendCase{128, {200, 0, 50, 255}},
                                           BlendCase{255, {200, 0, 50, 255}}));

TEST(SkinPixel, RecolouringMixesTheThreeColoursByRedGreenAndBlue) {
    SkinLayer layer;
    layer.recolour = true;
    // Colours are ARGB words while pixels are stored blue, green, red, alpha, so 0x80402010
    // contributes the bytes 0x10, 0x20, 0x40, 0x80. The third colour has alpha 0, which leaves the
    // first one alone to supply the expected alpha.
    layer.colours = {0x80402010, 0xFF00FF00, 0x000000FF};
    Bytes below = {0, 0, 0, 0};
    // Vinyl blue 255 (colour 2), green 0 (colour 1), red 128 (colour 0).
    const Bytes vinyl = {255, 0, 128, 0};
    // Mask 255 replaces the pixel below completely, so the result shows the recolouring alone. The
    // blue sum exceeds a byte and has to be clamped, not wrapped.
    blendSkinPixel(below.data(), vinyl.data(), 255, layer);
    // Blue: (0x10·128 + 0xFF·255 + 127) / 255 = 263 → 255; green (0x20·128 + 127) / 255 = 16;
    // red (0x40·128 + 127) / 255 = 32; alpha (0x80·128 + 127) / 255 = 64.
    EXPECT_EQ(below, (Bytes{255, 16, 32, 64}));
}

TEST(SkinCompositing, BaseColourLayersInOrderAndMipLevels) {
    const TextureImage first = image(2, 2, {10, 20, 30, 40, 11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43});
    const TextureImage firstMask = image(2, 2, mask({0, 64, 200, 200}));
    const TextureImage second = image(2, 2, Bytes(16, 7));
    const TextureImage secondMask = image(2, 2, mask({0, 0, 0, 255}));
    SkinLayer a{"A", &first, &firstMask, false, {}}, b{"B", &second, &secondMask, false, {}};
    int skipped = 0;
    // Two levels of a 2 × 2 skin. The base colour 0xFF3C2814 becomes the bytes 20, 40, 60, 255,
    // and the layers go on in list order: the last pixel is first replaced by layer A and then by
    // B. The 1 × 1 level averages the finished pixels, for example blue (20 + 16 + 12 + 7 + 2) / 4
    // = 14.
    const Bytes chain = compositeSkin(2, 2, 2, 0xFF3C2814, {a, b}, skipped);
    EXPECT_EQ(skipped, 0);
    const Bytes expected = {20, 40, 60, 255,                   // base only
                            (11 * 64 + 20 * 64 + 64) / 128, (21 * 64 + 40 * 64 + 64) / 128,
                            (31 * 64 + 60 * 64 + 64) / 128, (41 * 64 + 255 * 64 + 64) / 128,
                            12, 22, 32, 42,                     // first layer replaces
                            7, 7, 7, 7,                         // second layer on top
                            // the 1 × 1 level: rounded means of the four
                            (20 + 16 + 12 + 7 + 2) / 4, (40 + 31 + 22 + 7 + 2) / 4, (60 + 46 + 32 + 7 + 2) / 4,
                            (255 + 148 + 42 + 7 + 2) / 4};
    EXPECT_EQ(chain, expected);
}

TEST(SkinCompositing, EveryLevelFollowsTheOneAboveDownToOnePixel) {
    // 4 × 2 with five levels: 4 × 2, 2 × 1, 1 × 1, then 1 × 1 twice more.
    Bytes pixels(32);
    // The cast wraps the values at 256 (i = 7 gives 264, stored as 8), which yields a varied
    // pattern, so misplaced pixels do not go unnoticed.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(37 * i + 5);
    const TextureImage vinyl = image(4, 2, pixels);
    const TextureImage full = image(4, 2, mask({255, 255, 255, 255, 255, 255, 255, 255}));
    int skipped = 0;
    const Bytes chain = compositeSkin(4, 2, 5, 0, {{"V", &vinyl, &full, false, {}}}, skipped);

    Bytes expected = pixels;
    // The expected levels come from halveSkinLevel itself, so this test checks how levels are
    // chained and sized; the averaging has its own test with fixed numbers.
    const Bytes half = halveSkinLevel(pixels.data(), 4, 2);
    const Bytes quarter = halveSkinLevel(half.data(), 2, 1);
    expected.insert(expected.end(), half.begin(), half.end());
    // Once a level is 1 × 1, halving it averages one pixel with itself: (4·v + 2) / 4 = v. The
    // last three levels are therefore equal.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), quarter.begin(), quarter.end());
    ASSERT_EQ(expected.size(), 32u + 8 + 4 + 4 + 4);
    EXPECT_EQ(chain, expected);
    // A skin without width gives an empty chain, whatever number of levels is asked for.
    EXPECT_TRUE(compositeSkin(0, 4, 3, 0xFFFFFFFF, {}, skipped).empty());
}

TEST(SkinCompositing, LayersThatDoNotFitAreSkippedAndCounted) {
    const TextureImage small = image(1, 1, {1, 2, 3, 4});
    const TextureImage fits = image(2, 1, Bytes(8, 9));
    const TextureImage dxt = image(2, 1, Bytes(8, 9), TextureFormat::dxt1);
    const TextureImage shortPixels = image(2, 1, Bytes(4, 9));
    const TextureImage xrgb = image(2, 1, {5, 5, 5, 5, 6, 6, 6, 6}, TextureFormat::xrgb);
    const TextureImage full = image(2, 1, mask({255, 255}));
    // Four of the five layers cannot be used, but only three are counted: wrong size, compressed
    // mask and too few bytes. The null vinyl is passed over without a count. The xrgb layer is
    // applied, and its fourth byte is copied as it stands, not forced to 255.
    std::vector<SkinLayer> layers = {{"small", &small, &full, false, {}}, {"dxt", &fits, &dxt, false, {}},
                                     {"short", &shortPixels, &full, false, {}}, {"missing", nullptr, &full, false, {}},
                                     {"xrgb", &xrgb, &full, false, {}}};
    int skipped = 0;
    const Bytes chain = compositeSkin(2, 1, 1, 0, layers, skipped);
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(chain, (Bytes{5, 5, 5, 5, 6, 6, 6, 6}));
    EXPECT_TRUE(fitsSkin(xrgb, 2, 1));
    // Swapped sides need the same number of bytes, so width and height have to be compared one by
    // one.
    EXPECT_FALSE(fitsSkin(xrgb, 1, 2));
}

TEST(SkinCompositing, LowerLevelsClampAtTheEdges) {
    // 1 × 4: each pixel below averages two rows of the one column.
    const Bytes column = {0, 0, 0, 0, 10, 10, 10, 10, 21, 21, 21, 21, 40, 40, 40, 40};
    // The missing second column is replaced by the first, so every row counts twice: (0 + 0 + 10 +
    // 10 + 2) / 4 = 5 and (21 + 21 + 40 + 40 + 2) / 4 = 31.
    EXPECT_EQ(halveSkinLevel(column.data(), 1, 4), (Bytes{5, 5, 5, 5, 31, 31, 31, 31}));
    // 3 × 3 gives 1 × 1 from the top-left 2 × 2.
    Bytes square(36, 0);
    // Only the blue byte is set. Pixels 0, 1, 3 and 4 hold 0, 10, 30 and 40, giving 82 / 4 = 20;
    // the third row and column drop out.
    for (std::size_t i = 0; i < 9; ++i) square[4 * i] = static_cast<std::uint8_t>(10 * i);
    EXPECT_EQ(halveSkinLevel(square.data(), 3, 3), (Bytes{(0 + 10 + 30 + 40 + 2) / 4, 0, 0, 0}));
}

// --- the skin of a built car -------------------------------------------------

// The default paint is 25, 70, 190 with gloss 190: bytes blue, green, red, alpha.
const Bytes kPaint = {190, 70, 25, 190};

Bytes repeat(const Bytes& pixel, std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// A car with visible door lines, one recoloured and one plain vinyl, and a white paint to colour
// with. Tests reach into the part and vinyl lists by position, so keep the order of the entries or
// adjust those indices.
struct SkinWorld : CarWorld {
    SkinWorld() {
        // A 2 × 2 door line with its 1 × 1 level; only the last pixel shows.
        textures["CAR"] = {argbTexture("CAR_DOORLINE", 2, 2, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 9, 9, 9, 9}, 2),
                           argbTexture("CAR_DOORLINE_MASK", 2, 2, mask({0, 0, 0, 255}))};
        // The options select a vinyl by its TEXTURE_NAME number, here 500. The TEXTURE text gets
        // the car's name in front, and "_MASK" behind for the mask, which leads to the names
        // listed in the vinyls below. REMAP 1 turns recolouring on.
        gamegen::CarPartEntry vinyl = carPart("STRIPES", "", 31, false, true);
        vinyl.attributes = {{h("TEXTURE_NAME"), 500}, {h("REMAP"), 1}};
        vinyl.textAttributes = {{h("TEXTURE"), "VINYL_STRIPES"}};
        parts.push_back(vinyl);
        gamegen::CarPartEntry plain = carPart("PLAIN", "", 31, false, true);
        plain.attributes = {{h("TEXTURE_NAME"), 600}};
        plain.textAttributes = {{h("TEXTURE"), "VINYL_PLAIN"}};
        parts.push_back(plain);
        parts.push_back(test::paintPart("WHITE", 255, 255, 255, 8));
        // Weights: first pixel red (colour 0), second green (colour 1), third blue (colour 2).
        vinyls["CAR"] = {argbTexture("CAR_VINYL_STRIPES", 2, 2, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}),
                         argbTexture("CAR_VINYL_STRIPES_MASK", 2, 2, mask({255, 255, 255, 0})),
                         argbTexture("CAR_VINYL_PLAIN", 2, 2, repeat({50, 60, 70, 80}, 4)),
                         argbTexture("CAR_VINYL_PLAIN_MASK", 2, 2, mask({64, 0, 0, 0}))};
    }
};

TEST(CarSkin, PaintWithDoorLinesTakesTheDoorLinesSizeAndLevels) {
    SkinWorld world;
    const CarAssembly car = world.build();
    EXPECT_TRUE(car.warnings.empty());
    ASSERT_TRUE(car.skin.has_value());
    EXPECT_EQ(car.skin->width, 2);
    EXPECT_EQ(car.skin->height, 2);
    EXPECT_EQ(car.skin->mipCount, 2);
    EXPECT_EQ(car.skin->format, TextureFormat::argb);
    Bytes expected = repeat(kPaint, 3);
    expected.insert(expected.end(), {4, 4, 4, 4});
    // The lower level is the mean of the three paint pixels and the door line's pixel. The door
    // line's own 1 × 1 level, filled with 9, must not show up here.
    expected.insert(expected.end(), {(190 * 3 + 4 + 2) / 4, (70 * 3 + 4 + 2) / 4, (25 * 3 + 4 + 2) / 4, (190 * 3 + 4 + 2) / 4});
    EXPECT_EQ(car.skin->pixels, expected);
}

TEST(CarSkin, VinylLayersRecolourWithTheirColoursAndPureOnesWhereMissing) {
    SkinWorld world;
    CarOptions options;
    options.visualParts = {{31, 500}, {42, h("WHITE")}, {32, 600}};  // colours 1 and 2 missing
    const CarAssembly car = world.build(options);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(car.warnings.empty()) << car.warnings.front();
    ASSERT_EQ(car.parts.vinyls.size(), 2u);
    EXPECT_EQ(car.parts.vinyls[0].textureName, "CAR_VINYL_STRIPES");
    EXPECT_TRUE(car.parts.vinyls[0].recolour);
    EXPECT_FALSE(car.parts.vinyls[1].recolour);
    // Only the 2 × 2 top level is compared, 16 bytes.
    const Bytes top(car.skin->pixels.begin(), car.skin->pixels.begin() + 16);
    // Pixel 0: white with gloss 8, then the plain vinyl at one half over it.
    // Pixel 1: pure green; pixel 2: pure blue (alpha 255 both); pixel 3: the door line.
    EXPECT_EQ(top, (Bytes{(50 * 64 + 255 * 64 + 64) / 128, (60 * 64 + 255 * 64 + 64) / 128,
                          (70 * 64 + 255 * 64 + 64) / 128, (80 * 64 + 8 * 64 + 64) / 128, 0, 255, 0, 255, 255, 0, 0, 255,
                          4, 4, 4, 4}));
}

TEST(CarSkin, AVinylPartServesOneLayerOnly) {
    SkinWorld world;
    // STRIPES is third from the end because SkinWorld adds PLAIN and WHITE after it. The twin is a
    // copy that keeps the number 500, so two parts answer to the same request.
    gamegen::CarPartEntry twin = world.parts[world.parts.size() - 3];  // STRIPES
    twin.name = "STRIPES_TWIN";
    twin.textAttributes = {{h("TEXTURE"), "VINYL_TWIN"}};
    world.parts.push_back(twin);
    world.vinyls["CAR"].push_back(argbTexture("CAR_VINYL_TWIN", 2, 2, Bytes(16, 0)));
    world.vinyls["CAR"].push_back(argbTexture("CAR_VINYL_TWIN_MASK", 2, 2, Bytes(16, 0)));
    CarOptions options;
    // Three slots ask for number 500 but only two parts carry it. Each part is used once, in list
    // order, and the third slot gets no layer.
    options.visualParts = {{31, 500}, {32, 500}, {33, 500}};
    const CarAssembly car = world.build(options);
    ASSERT_EQ(car.parts.vinyls.size(), 2u);
    EXPECT_EQ(car.parts.vinyls[0].part->name, "STRIPES");
    EXPECT_EQ(car.parts.vinyls[1].part->name, "STRIPES_TWIN");
    EXPECT_EQ(car.parts.vinyls[1].layer, 1);
}

TEST(CarSkin, MissingVinylOrMaskIsWarnedAbout) {
    SkinWorld world;
    world.vinyls["CAR"].erase(world.vinyls["CAR"].begin() + 3);  // the plain vinyl's mask
    CarOptions options;
    options.visualParts = {{31, 600}};
    EXPECT_EQ(world.build(options).warnings, std::vector<std::string>{"CAR_VINYL_PLAIN: Vinyl oder Maske fehlt"});
    // With no vinyls listed, VINYLS.BIN is not written at all. The absent file leads to the same
    // warning as an absent mask. Each build writes the files anew, so changes to the world take
    // effect at the next call.
    world.vinyls.clear();
    EXPECT_EQ(world.build(options).warnings, std::vector<std::string>{"CAR_VINYL_PLAIN: Vinyl oder Maske fehlt"});
}

TEST(CarSkin, VinylsFileIsReadOnlyForTheWantedTextures) {
    SkinWorld world;
    gamegen::TextureSpec broken = argbTexture("CAR_VINYL_BROKEN", 1, 1, {9});
    broken.formatCode = 41;  // a palette index beyond its palette
    broken.palette = {1, 2, 3, 4};
    // The broken texture sits in the same pack as the wanted ones, but no option asks for it, so
    // the build must finish without a warning.
    world.vinyls["CAR"].push_back(broken);
    CarOptions options;
    options.visualParts = {{31, 600}};
    EXPECT_TRUE(world.build(options).warnings.empty());
}

TEST(CarSkin, LayerOfAnotherSizeIsSkippedWithOneWarning) {
    SkinWorld world;
    world.vinyls["CAR"][2] = argbTexture("CAR_VINYL_PLAIN", 1, 1, {1, 2, 3, 4});
    // 4 × 1 has as many pixels as the 2 × 2 skin, so a check of the byte count alone would let
    // this layer through. Both misfits together yield a single warning, and the first pixel keeps
    // the bare paint.
    world.vinyls["CAR"][0] = argbTexture("CAR_VINYL_STRIPES", 4, 1, Bytes(16, 0));
    CarOptions options;
    options.visualParts = {{31, 500}, {32, 600}};
    const CarAssembly car = world.build(options);
    EXPECT_EQ(car.warnings, std::vector<std::string>{car.skin->name + ": Ebene ohne passende Maske übersprungen"});
    EXPECT_EQ(Bytes(car.skin->pixels.begin(), car.skin->pixels.begin() + 4), kPaint);
}

TEST(CarSkin, WithoutDoorLinesTheSkinIs512SquareWithOneLevel) {
    CarWorld world;
    // Without an entry for the car its TEXTURES.BIN is not written. Door line and mask are then
    // both absent, yet they are reported once.
    world.textures.erase("CAR");
    const CarAssembly car = world.build();
    EXPECT_EQ(car.warnings, std::vector<std::string>{"CAR_DOORLINE: Vinyl oder Maske fehlt"});
    EXPECT_EQ(car.skin->width, 512);
    EXPECT_EQ(car.skin->height, 512);
    EXPECT_EQ(car.skin->mipCount, 1);
    EXPECT_EQ(car.skin->pixels, repeat(kPaint, 512 * 512));
}

TEST(CarSkin, WideBodyTakesTheWideDoorLines) {
    SkinWorld world;
    world.parts.push_back(carPart("CAR_WIDE", "CAR", 6, false, true));
    world.geometry["CAR"].push_back(test::triangleModel("CAR_WIDE_A", {1}));
    CarOptions options;
    options.visualParts = {{6, h("CAR_WIDE")}};
    // The ordinary door lines are still there but do not stand in for the wide ones; their absence
    // is reported instead.
    EXPECT_EQ(world.build(options).warnings,
              std::vector<std::string>{"CAR_DOORLINE_WIDEBODY: Vinyl oder Maske fehlt"});
    world.textures["CAR"].push_back(argbTexture("CAR_DOORLINE_WIDEBODY", 1, 1, {1, 1, 1, 1}));
    world.textures["CAR"].push_back(argbTexture("CAR_DOORLINE_WIDEBODY_MASK", 1, 1, mask({255})));
    const CarAssembly car = world.build(options);
    EXPECT_TRUE(car.warnings.empty());
    // The wide door line also sets the size: its single pixel with a full mask covers the paint,
    // so the whole skin is four bytes.
    EXPECT_EQ(car.skin->pixels, (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(car.skin->name, std::string("CAR_SKIN1_") + kDefaultCarPaint + "_WIDE");
}

TEST(CarSkin, DoorLineClaimingMorePixelsThanItHoldsDoesNotSizeTheSkin) {
    SkinWorld world;
    // The claimed size would need 6.4 billion bytes where 16 are stored. The skin falls back to
    // 512 square with one level, and the door line is then skipped as a layer that does not fit.
    world.textures["CAR"][0] = argbTexture("CAR_DOORLINE", 40000, 40000, Bytes(16, 1));
    const CarAssembly car = world.build();
    EXPECT_EQ(car.skin->width, 512);
    EXPECT_EQ(car.skin->mipCount, 1);
    EXPECT_EQ(car.warnings, std::vector<std::string>{car.skin->name + ": Ebene ohne passende Maske übersprungen"});
}

}  // namespace
}  // namespace velk
