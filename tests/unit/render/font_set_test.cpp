/*
 * Checks how fonts are read from chunk files, looked up, measured and turned into quads. The
 * parsing tests describe a font in a FontSpec, let the generator write its payload, damage some
 * bytes if needed and give the result to loadFonts as a chunk file in memory. The folder tests
 * write a language file and a global bundle to disk and load both as one set through loadFontSet.
 * The last tests load the fonts of a complete demo game, written once for the suite, and compare
 * glyph rectangles with the pixels of the textures.
 */
#include "engine/render/font_set.h"

#include "common/paths.h"
#include "data/database_test_support.h"
#include "engine/data/file_access.h"
#include "engine/data/language_table.h"
#include "engine/data/name_hash.h"
#include "engine/render/texture_pack.h"
#include "support/error_text.h"
#include "support/temp_folder.h"
#include "tools/gamegen/demo_fonts.h"
#include "tools/gamegen/font_writer.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "tools/gamegen/language_table_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <stdexcept>

namespace velk {
namespace {

using gamegen::ChunkWriter;
using gamegen::FontSpec;
using gamegen::GlyphSpec;
using test::Bytes;
using test::errorOf;

const std::string kPath = "Languages\\English.bin";
// Carries no path, unlike the font loader's own messages, so it is compared without kPath in
// front.
const std::string kSubOutside = "ByteView::sub außerhalb des Bereichs";

FontSpec fontSpec(const std::string& name, std::vector<GlyphSpec> glyphs = {}) {
    FontSpec f;
    f.name = name;
    f.textureName = name + "_tex";
    f.lineHeightFirst = 9;
    f.lineHeightSecond = 4;
    f.glyphs = std::move(glyphs);
    return f;
}

ChunkFile fileWithPayload(const Bytes& payload) { return test::singleChunk(kPath, fnt::kChunkId, payload); }

// Throws on any other count, so a test cannot go on with a font it did not mean. The font is
// returned as a copy, since the vector ends here.
Font onlyFont(const ChunkFile& file) {
    const std::vector<Font> fonts = loadFonts(file);
    if (fonts.size() != 1) throw std::logic_error("expected one font");
    return fonts.front();
}

Font fontOf(const FontSpec& described) { return onlyFont(fileWithPayload(gamegen::fontPayload(described))); }

// The third glyph holds the ends of the ranges, such as width 255, texture x 65535 and advance
// -32768, so a field read too narrow or with the wrong sign shows.
TEST(FontSet, ReadsEveryFieldThroughTheWriter) {
    // Written out of order; the reader sorts by code.
    const Font font = fontOf(fontSpec("Menu_Font", {{u'b', 6, 10, 300, 70, -3, -2, 7},
                                                    {u'A', 5, 9, 1, 2, 0, 1, 6},
                                                    {0xFFFF, 255, 255, 65535, 65535, 127, -128, -32768}}));
    EXPECT_EQ(font.name, "Menu_Font");
    EXPECT_EQ(font.textureName, "Menu_Font_tex");
    // Both hashes are taken from the upper-case name although the names themselves keep their
    // case, so names differing only in case share a hash.
    EXPECT_EQ(font.nameHash, nameHashUpper("MENU_FONT"));
    EXPECT_EQ(font.textureHash, nameHash("MENU_FONT_TEX"));
    EXPECT_EQ(font.lineHeight, 13.0f);
    ASSERT_EQ(font.glyphs.size(), 3u);
    EXPECT_EQ(font.glyphs[0].code, u'A');
    EXPECT_EQ(font.glyphs[1].code, u'b');
    EXPECT_EQ(font.glyphs[2].code, 0xFFFF);

    const Glyph& b = font.glyphs[1];
    EXPECT_EQ(b.width, 6);
    EXPECT_EQ(b.height, 10);
    EXPECT_EQ(b.textureX, 300);
    EXPECT_EQ(b.textureY, 70);
    EXPECT_EQ(b.xOffset, -3);
    EXPECT_EQ(b.yOffset, -2);
    EXPECT_EQ(b.advance, 7);
    const Glyph& last = font.glyphs[2];
    EXPECT_EQ(last.width, 255);
    EXPECT_EQ(last.textureX, 65535);
    EXPECT_EQ(last.xOffset, 127);
    EXPECT_EQ(last.yOffset, -128);
    EXPECT_EQ(last.advance, -32768);
}

TEST(FontSet, BytesOutsideTheFieldsAreNotRead) {
    const FontSpec described = fontSpec("F", {{u'x', 5, 9, 10, 20, 1, 2, 6}});
    Bytes payload = gamegen::fontPayload(described);
    // Header bytes between the fields and bytes 8, 11, 12 and 13 of the record.
    for (std::size_t at : {516u, 517u, 520u, 521u, 528u, 529u, 536u + 8, 536u + 11, 536u + 12, 536u + 13})
        payload[at] = 0xA5;
    const Font font = onlyFont(fileWithPayload(payload));
    ASSERT_EQ(font.glyphs.size(), 1u);
    const Glyph& g = font.glyphs[0];
    EXPECT_EQ(g.code, u'x');
    EXPECT_EQ(g.textureX, 10);
    EXPECT_EQ(g.textureY, 20);
    EXPECT_EQ(g.xOffset, 1);
    EXPECT_EQ(g.yOffset, 2);
    EXPECT_EQ(g.advance, 6);
}

TEST(FontSet, NamesFillingTheirFieldsHaveNoTerminator) {
    // 256 characters fill the field to its last byte, so the reader has to stop at the end of the
    // field and not look for a zero, which would run on into the next one.
    FontSpec described = fontSpec(std::string(256, 'N'));
    described.textureName = std::string(256, 't');
    const Font font = fontOf(described);
    EXPECT_EQ(font.name, std::string(256, 'N'));
    EXPECT_EQ(font.textureName, std::string(256, 't'));
    EXPECT_EQ(font.textureHash, nameHash(std::string(256, 'T')));
}

TEST(FontSet, TableOffsetIsCountedFromTheMagic) {
    // 40 bytes of padding after the header; the table starts at 512 + 64.
    FontSpec described = fontSpec("F");
    described.tableOffset = 64;
    described.glyphCount = 1;
    Bytes payload = gamegen::fontPayload(described);
    payload.resize(576, 0xEE);
    // Written by hand so that the reader's field positions are checked without the generator; the
    // signed offsets 0xFF and 0xFE have to come out as -1 and -2.
    const Bytes record = {0x41, 0, 3, 4, 5, 0, 6, 0, 0, 0xFF, 0xFE, 0, 0, 0, 9, 0};
    payload.insert(payload.end(), record.begin(), record.end());
    const Font font = onlyFont(fileWithPayload(payload));
    ASSERT_EQ(font.glyphs.size(), 1u);
    EXPECT_EQ(font.glyphs[0].code, u'A');
    EXPECT_EQ(font.glyphs[0].width, 3);
    EXPECT_EQ(font.glyphs[0].height, 4);
    EXPECT_EQ(font.glyphs[0].textureX, 5);
    EXPECT_EQ(font.glyphs[0].textureY, 6);
    EXPECT_EQ(font.glyphs[0].xOffset, -1);
    EXPECT_EQ(font.glyphs[0].yOffset, -2);
    EXPECT_EQ(font.glyphs[0].advance, 9);
}

TEST(FontSet, HeaderOfExactly536BytesWithoutGlyphsIsAnEmptyFont) {
    const Bytes payload = gamegen::fontPayload(fontSpec("LEER"));
    // Makes sure this is the smallest font there can be; one byte less, 535, is refused as too
    // short.
    ASSERT_EQ(payload.size(), 536u);
    const Font font = onlyFont(fileWithPayload(payload));
    EXPECT_EQ(font.name, "LEER");
    EXPECT_TRUE(font.glyphs.empty());
    EXPECT_EQ(font.glyph(u'A'), nullptr);
    EXPECT_EQ(font.width(u"AB"), 0.0f);

    // Without records the table offset is never used, whatever it says.
    FontSpec farTable = fontSpec("LEER");
    farTable.tableOffset = 0xFFFFFFF0u;
    EXPECT_TRUE(fontOf(farTable).glyphs.empty());
}

struct BadFont {
    // Becomes the name of the test case, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* what;
    Bytes payload;
    std::string error;
};

// GoogleTest finds this through the type's namespace and prints the name of the case instead of
// the raw bytes of the struct.
void PrintTo(const BadFont& c, std::ostream* os) { *os << c.what; }

// This and the helpers below take their argument by value, so changes land in a copy: calls can be
// nested, and kTwoGlyphs stays as it is.
Bytes payloadOf(FontSpec described) { return gamegen::fontPayload(described); }

Bytes truncated(Bytes payload, std::size_t size) {
    payload.resize(size);
    return payload;
}

FontSpec withMagic(FontSpec described, const char* magic) {
    described.magic = magic;
    return described;
}

FontSpec withFlags(FontSpec described, std::uint32_t flags) {
    described.flags = flags;
    return described;
}

// Changes only the count in the header; the records written stay the same, so header and data can
// contradict each other.
FontSpec withCount(FontSpec described, std::uint16_t count) {
    described.glyphCount = count;
    return described;
}

FontSpec withTable(FontSpec described, std::uint32_t offset) {
    described.tableOffset = offset;
    return described;
}

// Its payload is 536 + 2 * 16 = 568 bytes, with the records right behind the header at table
// offset 24. The error cases below are measured against this size.
const FontSpec kTwoGlyphs = fontSpec("ZWEI", {{u'A', 5, 9, 1, 1, 0, 0, 6}, {u'B', 5, 9, 8, 1, 0, 0, 6}});

class FontErrors : public ::testing::TestWithParam<BadFont> {};

TEST_P(FontErrors, FailWithTheirMessage) {
    const ChunkFile file = fileWithPayload(GetParam().payload);
    EXPECT_EQ(errorOf([&] { loadFonts(file); }), GetParam().error);
}

// Several range errors sit right at the edge. A count of 3 needs 584 of 568 bytes, a last record
// cut at 536 + 31 lacks one byte, and table offset 25 ends at 512 + 25 + 32 = 569, one byte too
// far. A chunk that is too short is reported without a font name, as its header is not complete.
INSTANTIATE_TEST_SUITE_P(
    FontSet, FontErrors,
    ::testing::Values(
        BadFont{"ChunkOf535Bytes", truncated(payloadOf(fontSpec("KURZ")), 535), kPath + ": Schriftchunk zu kurz"},
        BadFont{"EmptyChunk", {}, kPath + ": Schriftchunk zu kurz"},
        BadFont{"WrongMagic", payloadOf(withMagic(fontSpec("Titel"), "FNTX")), kPath + ": Schrift Titel ohne FNTF"},
        // The magic is checked before the flags.
        BadFont{"WrongMagicAndFlags", payloadOf(withFlags(withMagic(fontSpec("T"), "ftnf"), 0)),
                kPath + ": Schrift T ohne FNTF"},
        BadFont{"NarrowRecordsWithoutGlyphs", payloadOf(withFlags(fontSpec("Alt"), 0x3FFFF)),
                kPath + ": Schrift Alt mit 12-Byte-Glyphen (nicht unterstützt)"},
        BadFont{"NarrowRecordsWithGlyphs", payloadOf(withFlags(kTwoGlyphs, 0x80000)),
                kPath + ": Schrift ZWEI mit 12-Byte-Glyphen (nicht unterstützt)"},
        BadFont{"CountBeyondTheRecords", payloadOf(withCount(kTwoGlyphs, 3)), kSubOutside},
        BadFont{"LargestCount", payloadOf(withCount(kTwoGlyphs, 0xFFFF)), kSubOutside},
        BadFont{"LastRecordCutShort", truncated(payloadOf(kTwoGlyphs), 536 + 31), kSubOutside},
        BadFont{"TableBehindThePayload", payloadOf(withTable(kTwoGlyphs, 25)), kSubOutside},
        // 512 + offset would wrap to 8 in 32 bits, inside the payload.
        BadFont{"TableOffsetWrapping", payloadOf(withTable(kTwoGlyphs, 0xFFFFFE08u)), kSubOutside}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FontSet, FlagsBesideTheRecordFlagAreAccepted) {
    EXPECT_EQ(fontOf(withFlags(kTwoGlyphs, 0xFFFFFFFFu)).glyphs.size(), 2u);
}

TEST(FontSet, OnlyTopLevelFontChunksAreReadInOrder) {
    const ChunkFile file = test::fileOf(kPath, [](ChunkWriter& w) {
        w.chunk(kLanguageChunkId, Bytes(16, 0));
        gamegen::writeFont(w, fontSpec("ERSTE"));
        // A font chunk inside another chunk is not found, since the loader does not go into
        // containers; nor is one with a different id.
        w.begin(0x80030200);
        gamegen::writeFont(w, fontSpec("VERSTECKT"));
        w.end();
        w.chunk(0x30202, gamegen::fontPayload(fontSpec("FALSCHE_ID")));
        gamegen::writeFont(w, fontSpec("ZWEITE"));
    });
    const std::vector<Font> fonts = loadFonts(file);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].name, "ERSTE");
    EXPECT_EQ(fonts[1].name, "ZWEITE");
}

TEST(FontSet, FileWithoutFontsGivesNone) {
    const ChunkFile file = test::singleChunk(kPath, kLanguageChunkId, Bytes(16, 0));
    EXPECT_TRUE(loadFonts(file).empty());
}

TEST(FontSet, GlyphLookupFindsOnlyExactCodes) {
    // The two records for C keep their order when sorted, and the first one, advance 2, is the one
    // found. Code 0 is a normal code and not an end mark.
    const Font font = fontOf(fontSpec("F", {{u'm', 5, 9, 0, 0, 0, 0, 1},
                                            {u'C', 5, 9, 0, 0, 0, 0, 2},
                                            {0x2122, 5, 9, 0, 0, 0, 0, 3},
                                            {u'C', 5, 9, 0, 0, 0, 0, 4},  // a second record of one code
                                            {0, 5, 9, 0, 0, 0, 0, 5}}));
    struct Case {
        char16_t code;
        int advance;  // 0: no glyph
    };
    for (const Case& c : {Case{0, 5}, Case{u'B', 0}, Case{u'C', 2}, Case{u'D', 0}, Case{u'm', 1},
                          Case{0x2122, 3}, Case{0x2123, 0}, Case{0xFFFF, 0}}) {
        const Glyph* g = font.glyph(c.code);
        if (c.advance == 0) {
            EXPECT_EQ(g, nullptr) << int(c.code);
        } else {
            ASSERT_NE(g, nullptr) << int(c.code);
            EXPECT_EQ(g->advance, c.advance) << int(c.code);
        }
    }
}

TEST(FontSet, WidthCountsOnlyCharactersWithGlyphs) {
    // Advances alone make the width: the -1 offset of i does not count, and a negative advance
    // takes away. AiA is 6 + 4 + 6 = 16 and A< is 6 - 2 = 4.
    const Font font = fontOf(fontSpec("F", {{u'A', 5, 9, 0, 0, 0, 0, 6},
                                            {u' ', 0, 0, 0, 0, 0, 0, 3},
                                            {u'i', 5, 9, 0, 0, -1, 0, 4},
                                            {u'<', 5, 9, 0, 0, 0, 0, -2}}));
    struct Case {
        std::u16string text;
        float width;
    };
    for (const Case& c : {Case{u"", 0}, Case{u"A", 6}, Case{u"AiA", 16}, Case{u"A i", 13},
                          // Characters without a glyph add nothing.
                          Case{u"A\u00E9A\u2122", 12}, Case{u"xyz", 0},
                          Case{u"A<", 4}})
        EXPECT_EQ(font.width(c.text), c.width) << toUtf8(c.text);
}

TEST(FontSet, GlyphQuadCoversItsTexelsWithHalfTexelMargins) {
    const Glyph g{u'A', 6, 9, 10, 20, -1, 2, 7};
    // The pen at (100, 50) moves by the offsets (-1, 2) to 99 and 52, and size 6 x 9 gives 105 and
    // 61. The texture range reaches half a texel further on each side, from 10 - 0.5 to 10 + 6 +
    // 0.5, while the quad itself does not grow.
    const std::optional<GlyphQuad> q = glyphQuad(g, 100.0f, 50.0f, 128, 64);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->left, 99.0f);
    EXPECT_EQ(q->right, 105.0f);
    EXPECT_EQ(q->top, 52.0f);
    EXPECT_EQ(q->bottom, 61.0f);
    EXPECT_FLOAT_EQ(q->u0, 9.5f / 128);
    EXPECT_FLOAT_EQ(q->u1, 16.5f / 128);
    EXPECT_FLOAT_EQ(q->v0, 19.5f / 64);
    EXPECT_FLOAT_EQ(q->v1, 29.5f / 64);
}

TEST(FontSet, NarrowGlyphDrawsFourUnitsWideButSamplesOnlyItsTexels) {
    const Glyph g{u'!', 2, 7, 32, 0, 0, 0, 3};
    const std::optional<GlyphQuad> q = glyphQuad(g, 0.0f, 0.0f, 64, 16);
    ASSERT_TRUE(q.has_value());
    // The glyph is 2 texels wide but drawn 4 units wide, so its texels are stretched; the sampled
    // range must not be widened with it, or it would reach beyond the glyph into what lies beside
    // it.
    EXPECT_EQ(q->right - q->left, 4.0f);
    EXPECT_FLOAT_EQ(q->u0, 31.5f / 64);
    EXPECT_FLOAT_EQ(q->u1, 34.5f / 64);  // 2 texels plus half a texel on each side
    EXPECT_EQ(q->bottom - q->top, 7.0f);
}

TEST(FontSet, GlyphsWithoutWidthOrHeightDrawNothing) {
    // A glyph like the space still has an advance, so it takes up room in a line without giving a
    // quad; callers have to expect an empty result.
    EXPECT_FALSE(glyphQuad(Glyph{u' ', 0, 9, 0, 0, 0, 0, 3}, 0, 0, 64, 64).has_value());
    EXPECT_FALSE(glyphQuad(Glyph{u'_', 5, 0, 0, 0, 0, 0, 3}, 0, 0, 64, 64).has_value());
}

TEST(FontSet, TextureOfNoSizeGivesFiniteCoordinates) {
    // A size of 0 counts as 1, which avoids a division by zero: u0 is (3 - 0.5) / 1 = 2.5.
    const std::optional<GlyphQuad> q = glyphQuad(Glyph{u'A', 5, 9, 3, 4, 0, 0, 6}, 0, 0, 0, 0);
    ASSERT_TRUE(q.has_value());
    for (float v : {q->u0, q->u1, q->v0, q->v1}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(q->u0, 2.5f);  // as if the texture were 1 x 1, the fallback's size
}

// The hash is given and not computed from the name, so two fonts can share one hash under names
// that tell them apart.
Font namedFont(std::uint32_t hash, const std::string& name) {
    Font f;
    f.name = name;
    f.nameHash = hash;
    return f;
}

TEST(FontSet, FindTakesTheFirstFontOfAHash) {
    const FontSet set({namedFont(1, "a"), namedFont(2, "b"), namedFont(1, "c")});
    ASSERT_NE(set.find(1), nullptr);
    EXPECT_EQ(set.find(1)->name, "a");
    EXPECT_EQ(set.find(2)->name, "b");
    EXPECT_EQ(set.find(3), nullptr);
    EXPECT_EQ(FontSet().find(1), nullptr);
}

TEST(FontSet, PreferredFontFallsBackToItsSubstituteOnly) {
    // 0x9583AA1A is replaced by 0x5B9D88B9, and only when it is not in the set itself.
    const FontSet withSubstitute({namedFont(7, "other"), namedFont(0x5B9D88B9, "substitute")});
    ASSERT_NE(withSubstitute.find(0x9583AA1A), nullptr);
    EXPECT_EQ(withSubstitute.find(0x9583AA1A)->name, "substitute");
    EXPECT_EQ(withSubstitute.find(8), nullptr);  // other hashes have no substitute

    // The substitute stands first here, so an exact match has to win whatever the order in the
    // set.
    const FontSet withBoth({namedFont(0x5B9D88B9, "substitute"), namedFont(0x9583AA1A, "preferred")});
    EXPECT_EQ(withBoth.find(0x9583AA1A)->name, "preferred");

    // The substitute itself does not fall back the other way.
    const FontSet preferredOnly({namedFont(0x9583AA1A, "preferred")});
    EXPECT_EQ(preferredOnly.find(0x5B9D88B9), nullptr);
}

class FontSetFolder : public ::testing::Test {
protected:
    // Writes a chunk file with a language chunk ahead of the fonts, so the loader has to step over
    // a chunk that is not a font. With compressed set, the same bytes are packed with JDLZ first.
    void write(const std::string& relative, const std::vector<FontSpec>& fonts, bool compressed = false) {
        ChunkWriter w;
        w.chunk(kLanguageChunkId, gamegen::languagePayload({{}, {gamegen::languageEntry("BUTTON_OK", "OK")}}));
        for (const FontSpec& f : fonts) gamegen::writeFont(w, f);
        const Bytes bytes = compressed ? gamegen::compressJdlz(w.finish()) : w.finish();
        gamegen::writeGameFile(folder.path(), relative, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }

    test::TempFolder folder;
};

TEST_F(FontSetFolder, LanguageFontsComeFirstAndWinOverGlobalOnes) {
    write("Languages\\English.bin",
          {fontSpec("Body", {{u'A', 5, 9, 0, 0, 0, 0, 6}}), fontSpec("Title", {{u'A', 5, 9, 0, 0, 0, 0, 12}})},
          true);
    write("Global\\GLOBALA.BUN", {fontSpec("BODY", {{u'A', 5, 9, 0, 0, 0, 0, 99}}), fontSpec("Digits")});

    const FontSet set = loadFontSet(folder.path(), "English");
    // The list keeps all four fonts, the double one included; only find decides between them by
    // taking the first.
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set.fonts()[0].name, "Body");
    EXPECT_EQ(set.fonts()[1].name, "Title");
    EXPECT_EQ(set.fonts()[2].name, "BODY");
    EXPECT_EQ(set.fonts()[3].name, "Digits");
    // Names are hashed upper case, so "BODY" of the global bundle has the
    // same hash and loses against the language file's "Body".
    const Font* body = set.find(nameHashUpper("body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->glyph(u'A')->advance, 6);
    ASSERT_NE(set.find(nameHashUpper("DIGITS")), nullptr);
}

TEST_F(FontSetFolder, ErrorsNameTheFileTheyComeFrom) {
    write("Languages\\English.bin", {fontSpec("Body")});
    write("Global\\GLOBALA.BUN", {withMagic(fontSpec("Kaputt"), "FONT")});
    EXPECT_EQ(errorOf([&] { loadFontSet(folder.path(), "English"); }),
              joinPath(folder.path(), "Global\\GLOBALA.BUN") + ": Schrift Kaputt ohne FNTF");

    // GLOBALA.BUN is still the broken one from above, so this error also shows that the language
    // file is read first.
    write("Languages\\German.bin", {withFlags(fontSpec("Alt"), 0)});
    EXPECT_EQ(errorOf([&] { loadFontSet(folder.path(), "German"); }),
              joinPath(folder.path(), "Languages\\German.bin") + ": Schrift Alt mit 12-Byte-Glyphen (nicht unterstützt)");
}

TEST_F(FontSetFolder, MissingGlobalBundleEndsTheLoading) {
    write("Languages\\English.bin", {fontSpec("Body")});
    const std::string error = errorOf([&] { loadFontSet(folder.path(), "English"); });
    EXPECT_NE(error.find("GLOBALA.BUN"), std::string::npos) << error;
}

class DemoFonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new test::TempFolder();
        gamegen::writeDemoGame(root_->path());
    }
    static void TearDownTestSuite() { delete root_; }

    static ChunkFile load(const std::string& relative) { return loadChunkFile(joinPath(root_->path(), relative)); }

    static test::TempFolder* root_;
};

test::TempFolder* DemoFonts::root_ = nullptr;

// The result points into images and is good only as long as that vector lives unchanged; null
// means no image has the hash.
const TextureImage* imageOf(const std::vector<TextureImage>& images, std::uint32_t hash) {
    for (const TextureImage& image : images)
        if (image.nameHash == hash) return &image;
    return nullptr;
}

// Reads the fourth of 4 bytes a pixel, so the image has to be argb, and the caller has to keep x
// and y inside it. On a 64 wide image (2, 1) is byte (64 + 2) * 4 + 3 = 267.
std::uint8_t alphaAt(const TextureImage& image, int x, int y) {
    return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

TEST_F(DemoFonts, BothFontsHaveEveryPrintableCharacter) {
    const FontSet set = loadFontSet(root_->path(), "English");
    for (const char* name : {gamegen::kDemoSmallFont, gamegen::kDemoLargeFont}) {
        const Font* font = set.find(nameHashUpper(name));
        ASSERT_NE(font, nullptr) << name;
        EXPECT_GT(font->lineHeight, 0.0f);
        for (char16_t c = 32; c <= 126; ++c) {
            const Glyph* g = font->glyph(c);
            ASSERT_NE(g, nullptr) << name << " " << char(c);
            EXPECT_GT(g->advance, 0) << name << " " << char(c);
            if (c != u' ') {
                EXPECT_GE(g->width, fnt::kMinimumQuadWidth) << name << " " << char(c);
                EXPECT_GT(g->height, 0) << name << " " << char(c);
                // Offset and height together stay inside the line height, so a line does not reach
                // into the one below.
                EXPECT_LE(g->yOffset + g->height, font->lineHeight) << name << " " << char(c);
            }
        }
        for (char16_t c : std::u16string(u"ÄÖÜäöüßé\u0153\u2122€©®°")) EXPECT_NE(font->glyph(c), nullptr) << name << " " << int(c);
        // Times written with digits keep their columns.
        EXPECT_EQ(font->width(u"0:00:00"), font->width(u"1:11:11"));
        EXPECT_LT(font->width(u"iii"), font->width(u"MMM"));
    }
    EXPECT_EQ(set.find(nameHashUpper(gamegen::kDemoLargeFont))->lineHeight,
              2 * set.find(nameHashUpper(gamegen::kDemoSmallFont))->lineHeight);
}

TEST_F(DemoFonts, GlyphRectanglesLieOnTheirTexturesInBothLanguageFiles) {
    const FontSet set = loadFontSet(root_->path(), "English");
    // The menus' texture set takes the language textures, the race display
    // the language file's own.
    for (const char* file : {"Languages\\LanguageTextures.bin", "Languages\\English.bin"}) {
        const std::vector<TextureImage> images = loadTextureImages(load(file));
        for (const Font& font : set.fonts()) {
            const TextureImage* texture = imageOf(images, font.textureHash);
            ASSERT_NE(texture, nullptr) << file << " " << font.textureName;
            ASSERT_EQ(texture->format, TextureFormat::argb);
            for (const Glyph& g : font.glyphs) {
                if (g.width == 0) continue;
                EXPECT_LE(g.textureX + g.width, texture->width) << font.name << " " << int(g.code);
                EXPECT_LE(g.textureY + g.height, texture->height) << font.name << " " << int(g.code);
                // The half-texel margins sample only transparent texels.
                ASSERT_GE(g.textureX, 1);
                ASSERT_GE(g.textureY, 1);
                // Runs from the row above the glyph to the row below it, in the columns just left
                // and right. For x 10 and width 6 these are columns 9 and 16, which the half-texel
                // margins touch. The two asserts above keep row and column from going below 0.
                for (int y = g.textureY - 1; y <= g.textureY + g.height; ++y) {
                    EXPECT_EQ(alphaAt(*texture, g.textureX - 1, y), 0) << font.name << " " << int(g.code);
                    EXPECT_EQ(alphaAt(*texture, g.textureX + g.width, y), 0) << font.name << " " << int(g.code);
                }
            }
        }
    }
}

TEST_F(DemoFonts, LetterPixelsAreInsideTheirRectangles) {
    const FontSet set = loadFontSet(root_->path(), "English");
    const Font* small = set.find(nameHashUpper(gamegen::kDemoSmallFont));
    ASSERT_NE(small, nullptr);
    const std::vector<TextureImage> images = loadTextureImages(load("Languages\\LanguageTextures.bin"));
    const TextureImage* texture = imageOf(images, small->textureHash);
    ASSERT_NE(texture, nullptr);
    struct Probe {
        char16_t code;
        int x, y;
        bool lit;
    };
    // "T": a full top bar and a stem in the middle column; "." only at the bottom.
    for (const Probe& p : {Probe{u'T', 0, 0, true}, Probe{u'T', 4, 0, true}, Probe{u'T', 2, 6, true},
                           Probe{u'T', 0, 6, false}, Probe{u'.', 1, 0, false}, Probe{u'.', 1, 6, true},
                           Probe{u'g', 1, 8, true}, Probe{u'\u00C4', 1, 0, true}, Probe{u'\u00C4', 2, 0, false}}) {
        const Glyph* g = small->glyph(p.code);
        ASSERT_NE(g, nullptr);
        // A probed texel is either fully lit or fully clear, 255 or 0, with no smoothed edge in
        // between.
        EXPECT_EQ(alphaAt(*texture, g->textureX + p.x, g->textureY + p.y), p.lit ? 255 : 0) << int(p.code);
    }
}

TEST_F(DemoFonts, LanguageFileStillReadsItsTexts) {
    // The fonts share this file with the texts, so this guards against font chunks getting in the
    // way of the language chunk.
    const LanguageTable texts = LanguageTable::load(load("Languages\\English.bin"));
    EXPECT_EQ(texts.text("BUTTON_OK"), u"OK");
}

}  // namespace
}  // namespace velk
