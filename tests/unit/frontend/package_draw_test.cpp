/*
 * Checks what a PackagePlayer hands to the renderer: the quads of images and text, their order,
 * and which objects are left out. Small packages are built in memory and drawn against a fake
 * texture set and a one-font FontSet, so positions can be worked out by hand. Text runs through
 * displayLines and breakLine before its glyphs become quads, and both are also tested alone. The
 * last test covers PlayerFactory, which finds packages by name.
 */
#include "engine/data/language_table.h"
#include "engine/data/name_hash.h"
#include "engine/frontend/package_player.h"
#include "engine/frontend/package_text.h"
#include "engine/frontend/player_factory.h"
#include "engine/render/font_set.h"
#include "frontend/player_fixture.h"
#include "support/error_text.h"
#include "tools/gamegen/language_table_writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace velk::frontend {
namespace {

using namespace test;
using gamegen::ResourceSpec;

const std::uint32_t kFontTexture = nameHashUpper("FONT_T_TEX");
const std::uint32_t kLogo = nameHashUpper("LOGO");

// Reports 64 x 32 for any hash, so the texture coordinates in the tests divide by 64 and 32. The
// held set decides which hashes a player may switch to.
class FakeTextures final : public QuadTextures {
public:
    bool contains(std::uint32_t hash) const override { return held.count(hash) != 0; }
    std::pair<std::uint32_t, std::uint32_t> size(std::uint32_t) const override { return {64, 32}; }
    std::set<std::uint32_t> held = {kLogo, kFontTexture, 0xBEEF};
};

// Joins the calls into one string, so a single comparison covers both their order and their
// number.
class RecordingDevice final : public QuadDevice {
public:
    void beginQuads() override { calls += "begin "; }
    void drawQuad(const Quad&) override { calls += "quad "; }
    void endQuads() override { calls += "end"; }
    std::string calls;
};

// Glyphs 8 x 10 advancing by 10, a space advancing by 5; lines 10 high.
Font testFont() {
    Font f;
    f.name = "FONT_T";
    f.textureName = "FONT_T_TEX";
    f.nameHash = nameHashUpper(f.name);
    f.textureHash = kFontTexture;
    f.lineHeight = 10;
    // Each glyph gives its size first, then its place in the texture, and its advance last. 'A'
    // starts at 8 in the texture, which the texture coordinate check relies on.
    f.glyphs = {{u' ', 0, 0, 0, 0, 0, 0, 5}, {u'$', 8, 10, 0, 0, 0, 0, 10}, {u'A', 8, 10, 8, 0, 0, 0, 10},
                {u'B', 8, 10, 16, 0, 0, 0, 10}, {u'C', 8, 10, 24, 0, 0, 0, 10}};
    return f;
}

// These constants depend on the two hashes above. Objects in one source file are initialised in
// order of definition, so they must stay below them.
const FakeTextures kTextures;
const FontSet kFonts({testFont()});
const RectF kScreen{0, 0, 640, 480};

// The default rectangle is as large as the 640 x 480 picture, so the scale is 1 unless a test
// passes another one.
std::vector<Quad> quadsOf(const PackagePlayer& player, const RectF& rect = kScreen,
                          const LanguageTable* language = nullptr) {
    return player.quads(kTextures, kFonts, language, rect);
}

// ---- images -------------------------------------------------------------------

TEST(PackageDraw, ImageQuadCornersTextureAndColour) {
    ObjectSpec logo = image("Logo", 1);
    logo.resource = 0;
    logo.data = gamegen::dataBlock(0x80FF0000, 0, 0, 64, 32);
    PackagePlayer player(packageOf({logo}, {{"textures\\Logo.tga", 1}}));
    const std::vector<Quad> quads = quadsOf(player, RectF{10, 20, 1280, 960});
    ASSERT_EQ(quads.size(), 1u);
    const Quad& q = quads[0];
    EXPECT_EQ(q.texture, kLogo);
    // The picture's origin lies in its centre. A 1280 x 960 target doubles the scale, and the
    // target's offset and a half-pixel shift come after it: (-32 + 320) * 2 + 10 - 0.5 = 585.5.
    EXPECT_FLOAT_EQ(q.corners[0].x, (-32 + 320) * 2 + 10 - 0.5f);
    EXPECT_FLOAT_EQ(q.corners[0].y, (-16 + 240) * 2 + 20 - 0.5f);
    EXPECT_FLOAT_EQ(q.corners[2].x, (32 + 320) * 2 + 10 - 0.5f);
    EXPECT_FLOAT_EQ(q.corners[2].y, (16 + 240) * 2 + 20 - 0.5f);
    // The corners run clockwise from the top left, so corner 1 is the top right and corner 3 the
    // bottom left.
    EXPECT_EQ(q.corners[1].u, 1.0f);
    EXPECT_EQ(q.corners[1].v, 0.0f);
    EXPECT_EQ(q.corners[3].u, 0.0f);
    EXPECT_EQ(q.corners[3].v, 1.0f);
    for (const QuadVertex& v : q.corners) EXPECT_EQ(v.colour, 0x80FF0000u);

    player.setTexture(0, 0xD00D);  // not in the set: the object's own stays
    EXPECT_EQ(quadsOf(player)[0].texture, kLogo);
    player.setTexture(0, 0xBEEF);
    EXPECT_EQ(quadsOf(player)[0].texture, 0xBEEFu);
}

// A resource of another type, no resource at all and an index past the list all end in texture 0.
// The image is still drawn and does not vanish.
TEST(PackageDraw, ImageWithoutTextureResourceUsesTheDefaultEntry) {
    ObjectSpec sound = image("Sound", 1);
    sound.resource = 0;
    ObjectSpec none = image("None", 2);
    ObjectSpec beyond = image("Beyond", 3);
    beyond.resource = 5;
    const PackagePlayer player(packageOf({sound, none, beyond}, {{"click", 7}}));
    const std::vector<Quad> quads = quadsOf(player);
    ASSERT_EQ(quads.size(), 3u);
    for (const Quad& q : quads) EXPECT_EQ(q.texture, 0u);
}

// The colours are multiplied channel by channel. For the last corner the alpha is 0x40 * 0x80 /
// 0xFF, which is 0x20, while the white channels pass through unchanged.
TEST(PackageDraw, CornerColoursOfTypeNineAreTintedByTheComposedColour) {
    ObjectSpec o = image("Shade", 1);
    o.type = feng::kTypeColouredImage;
    o.data = gamegen::dataBlock(0x80FFFFFF, 0, 0, 10, 10);
    gamegen::setCornerColours(o.data, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x40FFFFFF});
    const std::vector<Quad> quads = quadsOf(PackagePlayer(packageOf({o})));
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].corners[0].colour, 0x800000FFu);
    EXPECT_EQ(quads[0].corners[1].colour, 0x8000FF00u);
    EXPECT_EQ(quads[0].corners[2].colour, 0x80FF0000u);
    EXPECT_EQ(quads[0].corners[3].colour, 0x20FFFFFFu);
}

// The last argument of dataBlock is the depth: 5 is drawn before 1. At equal depth the list is
// drawn backwards, so of the two far images the one listed first covers the other.
TEST(PackageDraw, FarthestFirstAndTheFirstListedOnTop) {
    ObjectSpec near = image("Near", 1, -100);
    near.data = gamegen::dataBlock(0xFFFFFFFF, -100, 0, 10, 10, 1);
    ObjectSpec far1 = image("Far1", 2);
    far1.data = gamegen::dataBlock(0xFFFFFFFF, 0, 0, 10, 10, 5);
    ObjectSpec far2 = far1;
    far2.name = "Far2";
    far2.id = 3;
    far2.data = gamegen::dataBlock(0xFFFFFFFF, 100, 0, 10, 10, 5);
    const std::vector<Quad> quads = quadsOf(PackagePlayer(packageOf({near, far1, far2})));
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, 100 - 5 + 320 - 0.5f);  // far, listed last
    EXPECT_FLOAT_EQ(quads[1].corners[0].x, 0 - 5 + 320 - 0.5f);
    EXPECT_FLOAT_EQ(quads[2].corners[0].x, -100 - 5 + 320 - 0.5f);  // near
}

// At first just Shown is drawn. Once Hidden and the group are made visible there are three quads:
// Hidden, Inside and Shown. Faint stays out because its alpha is 0.
TEST(PackageDraw, OnlyShownDrawableAndVisibleEnoughObjects) {
    ObjectSpec hidden = image("Hidden", 1);
    hidden.flags = feng::kFlagHiddenHigh;
    ObjectSpec faint = image("Faint", 2);
    faint.data = gamegen::dataBlock(0x00FFFFFF, 0, 0, 10, 10);
    ObjectSpec group = image("Group", 3);
    group.type = 0;
    group.flags = feng::kFlagHidden;
    ObjectSpec inHiddenGroup = image("Inside", 4, 0, 0, 3);
    ObjectSpec shown = image("Shown", 5);
    PackagePlayer player(packageOf({hidden, faint, group, inHiddenGroup, shown}));
    EXPECT_EQ(quadsOf(player).size(), 1u);
    player.setVisible(0, true);
    player.setVisible(2, true);  // the group itself is not drawn, its child is
    EXPECT_EQ(quadsOf(player).size(), 3u);

    RecordingDevice device;
    // A target without height gives no quads, yet begin and end must still come as a pair.
    player.draw(device, kTextures, kFonts, nullptr, RectF{0, 0, 640, 0});  // no picture, no quads
    EXPECT_EQ(device.calls, "begin end");
    device.calls.clear();
    player.draw(device, kTextures, kFonts, nullptr, kScreen);
    EXPECT_EQ(device.calls, "begin quad quad quad end");
}

// ---- text ---------------------------------------------------------------------

struct LinesCase {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> lines;
};

std::ostream& operator<<(std::ostream& out, const LinesCase& c) { return out << c.what; }

class DisplaysLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(DisplaysLines, AsShown) { EXPECT_EQ(displayLines(GetParam().text), GetParam().lines); }

// A lone dollar cuts the text in the second case, but after a doubled one, as in the first, it is
// kept. Bytes that were sign-extended, such as 0xFFC1, fold back to 0xC1 and then follow
// Windows-1252, where 0x9C is U+0153. 0xFF7F is not the sign extension of a byte and stays as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Rules, DisplaysLines,
    ::testing::Values(LinesCase{"double dollar escapes", u"A$$B$C", {u"A$B$C"}},
                      LinesCase{"single dollar ends the text", u"A$B", {u"A"}},
                      LinesCase{"line starts", u"a\r\nb^c", {u"a", u"b", u"c"}},
                      LinesCase{"code page characters",
                                std::u16string{0xFFC1, 156, 153, 0xFF9C, 0xFF7F},
                                {std::u16string{0xC1, 0x0153, 0x2122, 0x0153, 0xFF7F}}},
                      LinesCase{"empty", u"", {u""}}));

// maxWidth uses the font's units, and 0 means that the line is not broken at all.
struct BreakCase {
    const char* what;
    std::u16string line;
    float maxWidth;
    std::vector<std::u16string> parts;
};

std::ostream& operator<<(std::ostream& out, const BreakCase& c) { return out << c.what; }

class BreaksLine : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreaksLine, AtSpaces) { EXPECT_EQ(breakLine(testFont(), GetParam().line, GetParam().maxWidth), GetParam().parts); }

// "AB AB" measures 20 + 5 + 20 = 45, so a line of exactly the maximum still fits. The space at a
// break disappears, and a word wider than the limit is not split.
INSTANTIATE_TEST_SUITE_P(
    Widths, BreaksLine,
    ::testing::Values(BreakCase{"no width keeps the line", u"AB AB AB", 0, {u"AB AB AB"}},
                      BreakCase{"fits exactly", u"AB AB", 45, {u"AB AB"}},
                      BreakCase{"one word per line", u"AB AB AB", 30, {u"AB", u"AB", u"AB"}},
                      BreakCase{"two words fit", u"A B CC", 25, {u"A B", u"CC"}},
                      BreakCase{"a wide word stands alone", u"ABCABC A", 15, {u"ABCABC", u"A"}},
                      BreakCase{"a wide first word", u"ABCABC", 1, {u"ABCABC"}}));

// The object has zero size and sits at the centre of the picture, so glyph positions depend on
// justification, width and leading alone. Resource 0 is the font that textQuads puts in the
// package.
ObjectSpec textObject(std::u16string text, std::uint32_t justification = 0, std::uint32_t maxWidth = 0,
                      std::uint32_t leading = 0) {
    ObjectSpec o = image("Label", 1);
    o.type = feng::kTypeText;
    o.resource = 0;
    o.data = gamegen::dataBlock(0xFF00FF00, 0, 0, 0, 0);
    o.text = std::move(text);
    o.justification = justification;
    o.maxWidth = maxWidth;
    o.leading = leading;
    return o;
}

std::vector<Quad> textQuads(const ObjectSpec& o, const LanguageTable* language = nullptr) {
    return quadsOf(PackagePlayer(packageOf({o}, {{"FONT_T", 1}})), kScreen, language);
}

// Left and top of a glyph in picture units.
std::pair<float, float> place(const Quad& q) { return {q.corners[0].x - 319.5f, q.corners[0].y - 239.5f}; }

// The advance of A and the space put B at 10 + 5 = 15. The right edge of A in the texture is 8 + 8
// plus half a texel.
TEST(PackageDrawText, GlyphsFromThePositionInTheComposedColour) {
    const std::vector<Quad> quads = textQuads(textObject(u"A B"));
    ASSERT_EQ(quads.size(), 2u);  // the space has no glyph rectangle
    EXPECT_EQ(place(quads[0]), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(place(quads[1]), std::make_pair(15.0f, 0.0f));
    EXPECT_EQ(quads[0].texture, kFontTexture);
    EXPECT_EQ(quads[0].corners[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(quads[0].corners[1].u, (8 + 8 + 0.5f) / 64);
}

struct JustifyCase {
    std::uint32_t justification;
    float left, top;
};

class JustifiesText : public ::testing::TestWithParam<JustifyCase> {};

TEST_P(JustifiesText, TwoLinesWithLeading) {
    // "AB" over "A": the block is 10 + 4 + 10 high; the first line 20 wide.
    const std::vector<Quad> quads = textQuads(textObject(u"AB^A", GetParam().justification, 0, 4));
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(place(quads[0]), std::make_pair(GetParam().left, GetParam().top));
}

// Bit 1 centres horizontally, 2 aligns right, 4 centres vertically and 8 aligns to the bottom. For
// 5, which is 4 | 1, half of the width 20 and half of the height 24 give -10 and -12.
INSTANTIATE_TEST_SUITE_P(Bits, JustifiesText,
                         ::testing::Values(JustifyCase{0, 0, 0}, JustifyCase{5, -10, -12}, JustifyCase{2, -20, 0},
                                           JustifyCase{8 | 1, -10, -24}, JustifyCase{4 | 2, -20, -12}));

// The width of 30 leaves one word per line, two quads each. A line step is 10 + 2 = 12, so the
// third line lies at 24, and its second glyph at 10.
TEST(PackageDrawText, BrokenLinesFollowEachOtherWithTheLeading) {
    const std::vector<Quad> quads = textQuads(textObject(u"AB AB AB", 0, 30, 2));
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(place(quads[2]), std::make_pair(0.0f, 12.0f));
    EXPECT_EQ(place(quads[5]), std::make_pair(10.0f, 24.0f));
}

// The number of quads tells which source won: one for the object's "A", two for the game's "BB",
// three for the language's "CCC". A missing table or an unknown hash falls back to the object's
// own text.
TEST(PackageDrawText, TextComesFromTheGameThenTheLanguageThenTheObject) {
    gamegen::LanguageFileContent content;
    content.entries = {{0x5151, "CCC"}};
    const std::vector<std::uint8_t> bytes = gamegen::languageFile(content);
    const LanguageTable language = LanguageTable::load(ChunkFile("English.bin", bytes));

    ObjectSpec o = textObject(u"A");
    EXPECT_EQ(textQuads(o, &language).size(), 1u);
    o.stringHash = 0x5151;
    EXPECT_EQ(textQuads(o, &language).size(), 3u);
    EXPECT_EQ(textQuads(o, nullptr).size(), 1u);
    o.stringHash = 0x5152;  // not in the table
    EXPECT_EQ(textQuads(o, &language).size(), 1u);

    o.stringHash = 0x5151;
    PackagePlayer player(packageOf({o}, {{"FONT_T", 1}}));
    player.setText(0, u"BB");
    EXPECT_EQ(quadsOf(player, kScreen, &language).size(), 2u);
    // Setting the hash also discards the text set by the game. Hash 0 names no string, so the
    // object's "A" is back.
    player.setStringHash(0, 0);
    EXPECT_EQ(quadsOf(player, kScreen, &language).size(), 1u);
}

// A font name that the FontSet does not hold and a missing font resource both give no quads and no
// error.
TEST(PackageDrawText, NothingWithoutAFont) {
    ObjectSpec o = textObject(u"AB");
    EXPECT_TRUE(quadsOf(PackagePlayer(packageOf({o}, {{"OTHER_FONT", 1}}))).empty());
    o.resource = -1;
    EXPECT_TRUE(quadsOf(PackagePlayer(packageOf({o}))).empty());
}

// ---- factory ------------------------------------------------------------------

TEST(PlayerFactory, MakesPlayersOfInGamePackagesByName) {
    // The factory shares ownership of the package list, so dropping this pointer must not
    // invalidate it. Names match regardless of case, an empty name gives a null player, and an
    // unknown one throws with the name in the message.
    auto packages = std::make_shared<std::vector<FEngPackage>>();
    packages->push_back(*packageOf({image("Needle", 1)}));
    PlayerFactory factory(packages);
    packages.reset();  // the factory keeps them
    EXPECT_EQ(factory.make(""), nullptr);
    PackagePlayer* player = factory.make("mu_test.FNG");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->package().name, "MU_Test.fng");
    EXPECT_EQ(player->objectCount(), 1);
    EXPECT_EQ(velk::test::errorOf([&] { factory.make("HUD_Missing.fng"); }), "INGAMEB.BUN: HUD_Missing.fng fehlt");
}

}  // namespace
}  // namespace velk::frontend
