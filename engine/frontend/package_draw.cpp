// The player's objects as quads: images with their texture and colours, texts
// as glyphs of their font, farthest first.
#include "engine/data/language_table.h"
#include "engine/frontend/package_player.h"
#include "engine/frontend/package_text.h"
#include "engine/render/font_set.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velk::frontend {
namespace {

using namespace feng;

float asFloat(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The negated test also sends a NaN to 0. Limiting before rounding keeps the result within 8 bits,
// so packed channels cannot spill into each other; 127.5 becomes 128.
std::uint32_t channel(float value) {
    if (!(value > 0)) return 0;
    return value >= 255 ? 255u : static_cast<std::uint32_t>(std::lround(value));
}

std::uint32_t packColour(float alpha, float red, float green, float blue) {
    return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

// From the 640 x 480 picture centred at (0, 0) to back-buffer pixels.
struct PictureMapping {
    // Only a reference: the rectangle must outlive the mapping.
    const RectF& rect;
    QuadVertex vertex(float px, float py, std::uint32_t colour, float u, float v) const {
        // The half pixel lines texels up with pixel centres, as Direct3D 9 needs for
        // pre-transformed vertices. With a 1280 x 960 rectangle at (0, 0), px = -320 lands on -0.5
        // and px = 0 on 639.5.
        return {(px + 320.0f) * rect.width / 640.0f + rect.x - 0.5f, (py + 240.0f) * rect.height / 480.0f + rect.y - 0.5f,
                colour, u, v};
    }
};

// Appends exactly one quad. Its texture comes from the package's resource if the index is valid
// and names a texture; a hash set at run time takes precedence.
void addImage(std::vector<Quad>& out, const FEngPackage& package, const FEngObject& object, const ObjectState& state,
              const ObjectTransform& t, const QuadTextures& textures, const PictureMapping& map) {
    Quad quad;
    const std::int32_t resource = object.resourceIndex;
    if (resource >= 0 && static_cast<std::size_t>(resource) < package.resources.size() &&
        package.resources[static_cast<std::size_t>(resource)].type == kResourceTexture)
        quad.texture = package.resources[static_cast<std::size_t>(resource)].hash;
    // A replacement the store does not hold is ignored, so the package's own texture stays in
    // place.
    if (state.textureHash != 0 && textures.contains(state.textureHash)) quad.texture = state.textureHash;

    const auto& d = state.data;
    // The stored size is the full extent and the position is the centre, hence the halves. The
    // corners run from (-hw, -hh) round by way of (hw, -hh), and the texture coordinates below
    // follow the same order.
    const float hw = asFloat(d[kSize]) / 2, hh = asFloat(d[kSize + 1]) / 2;
    const float u0 = asFloat(d[kTexCoords]), v0 = asFloat(d[kTexCoords + 1]);
    const float u1 = asFloat(d[kTexCoords + 2]), v1 = asFloat(d[kTexCoords + 3]);
    const float localX[4] = {-hw, hw, hw, -hw}, localY[4] = {-hh, -hh, hh, hh};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    const bool cornerColours = object.type == kTypeColouredImage && object.dataWords > 36;
    for (std::size_t k = 0; k < 4; ++k) {
        std::uint32_t colour = packColour(t.alpha, t.red, t.green, t.blue);
        if (cornerColours) {
            const std::size_t c = kCornerColours + 4 * k;  // blue, green, red, alpha
            // Corner and object colour multiply as fractions of 255: a corner alpha of 128 under
            // an object alpha of 127.5 gives 64. Fading the object therefore fades its corners
            // too.
            colour = packColour(static_cast<float>(d[c + 3]) * t.alpha / 255.0f,
                                static_cast<float>(d[c + 2]) * t.red / 255.0f,
                                static_cast<float>(d[c + 1]) * t.green / 255.0f,
                                static_cast<float>(d[c]) * t.blue / 255.0f);
        }
        // The axes in t carry the parents' sizes and the rotations, so the corner offsets are
        // scaled and turned here.
        const float x = t.x + t.xx * localX[k] + t.yx * localY[k];
        const float y = t.y + t.xy * localX[k] + t.yy * localY[k];
        quad.corners[k] = map.vertex(x, y, colour, us[k], vs[k]);
    }
    out.push_back(quad);
}

// Text set at run time wins, then the language string of the hash; with no table or no entry for
// the hash, the text stored in the package is shown.
std::u16string textOf(const FEngObject& object, const ObjectState& state, const LanguageTable* language) {
    if (state.useText) return state.text;
    if (state.stringHash != 0 && language)
        if (auto found = language->find(state.stringHash)) return *found;
    return object.text;
}

// Glyphs sit at the object's position in text units of the picture; the
// parents' sizes and rotations do not stretch or turn them.
void addText(std::vector<Quad>& out, const FEngPackage& package, const FEngObject& object, const ObjectState& state,
             const ObjectTransform& t, const QuadTextures& textures, const FontSet& fonts,
             const LanguageTable* language, const PictureMapping& map) {
    // An object without a valid resource index or a known font draws nothing.
    const std::int32_t resource = object.resourceIndex;
    if (resource < 0 || static_cast<std::size_t>(resource) >= package.resources.size()) return;
    const Font* font = fonts.find(package.resources[static_cast<std::size_t>(resource)].hash);
    if (!font) return;

    // Read as signed, so a word with the top bit set becomes a negative width rather than a huge
    // one.
    const float maxWidth = static_cast<float>(static_cast<std::int32_t>(object.maxWidth));
    std::vector<std::u16string> lines;
    // The text is first split into its display lines, then each is broken to the width; both kinds
    // of line count towards the height below.
    for (const std::u16string& line : displayLines(textOf(object, state, language)))
        for (std::u16string& part : breakLine(*font, line, maxWidth)) lines.push_back(std::move(part));

    const float leading = static_cast<float>(static_cast<std::int32_t>(object.leading));
    const float count = static_cast<float>(lines.size());
    // Leading lies only between lines: three lines of height 20 with leading 4 take 2 * 4 + 3 * 20
    // = 68. Bit 4 then moves the block up by 34 to centre it, bit 8 by 68 to end it at the
    // position.
    const float height = (count - 1) * leading + count * font->lineHeight;
    float top = t.y;
    if ((object.justification & 4) != 0)
        top -= height / 2;
    else if ((object.justification & 8) != 0)
        top -= height;

    const auto [textureWidth, textureHeight] = textures.size(font->textureHash);
    const std::uint32_t colour = packColour(t.alpha, t.red, t.green, t.blue);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::u16string& line = lines[n];
        // Each line is aligned by its own width: bit 1 centres it on the position, bit 2 ends it
        // there, neither starts it there. Bit 1 wins if both are set.
        float pen = t.x;
        if ((object.justification & 1) != 0)
            pen -= font->width(line) / 2;
        else if ((object.justification & 2) != 0)
            pen -= font->width(line);
        const float lineTop = top + static_cast<float>(n) * (font->lineHeight + leading);
        for (const char16_t c : line) {
            const Glyph* glyph = font->glyph(c);
            // A character the font lacks takes up no space.
            if (!glyph) continue;
            if (const auto g = glyphQuad(*glyph, pen, lineTop, textureWidth, textureHeight)) {
                Quad quad;
                quad.texture = font->textureHash;
                quad.corners = {map.vertex(g->left, g->top, colour, g->u0, g->v0),
                                map.vertex(g->right, g->top, colour, g->u1, g->v0),
                                map.vertex(g->right, g->bottom, colour, g->u1, g->v1),
                                map.vertex(g->left, g->bottom, colour, g->u0, g->v1)};
                out.push_back(quad);
            }
            // Outside the quad test, so a glyph with nothing to draw still moves the pen.
            pen += static_cast<float>(glyph->advance);
        }
    }
}

}  // namespace

std::vector<Quad> PackagePlayer::quads(const QuadTextures& textures, const FontSet& fonts,
                                       const LanguageTable* language, const RectF& picture) const {
    std::vector<Quad> out;
    // Written negated so that a NaN size also yields an empty list.
    if (!(picture.width > 0) || !(picture.height > 0)) return out;
    // Both lists are indexed by object and computed once, which spares a walk up the parents for
    // each object.
    const std::vector<ObjectTransform> all = transforms();
    const std::vector<bool> shown = shownAll();
    std::vector<std::int32_t> drawn;
    for (std::int32_t i = 0; i < objectCount(); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const std::uint32_t type = package_->objects[k].type;
        // An alpha below 0.5 would round to 0 in the vertex colour, so such objects are dropped
        // before the sort.
        if ((type == kTypeImage || type == kTypeText || type == kTypeColouredImage) && shown[k] && all[k].alpha > 0.5f)
            drawn.push_back(i);
    }
    // Farthest first; at equal depth the object listed first ends on top. A
    // depth that is not a number sorts as the nearest, keeping the order strict.
    const auto depth = [&](std::int32_t i) {
        const float z = all[static_cast<std::size_t>(i)].z;
        return std::isnan(z) ? -INFINITY : z;
    };
    std::sort(drawn.begin(), drawn.end(), [&](std::int32_t a, std::int32_t b) {
        const float za = depth(a), zb = depth(b);
        if (za != zb) return za > zb;
        // std::sort does not keep equal elements in order, so the index has to decide: objects 2
        // and 5 at the same depth are drawn as 5, then 2.
        return a > b;
    });
    const PictureMapping map{picture};
    for (const std::int32_t i : drawn) {
        const std::size_t k = static_cast<std::size_t>(i);
        const FEngObject& object = package_->objects[k];
        if (object.type == kTypeText)
            addText(out, *package_, object, states_[k], all[k], textures, fonts, language, map);
        else
            addImage(out, *package_, object, states_[k], all[k], textures, map);
    }
    return out;
}

void PackagePlayer::draw(QuadDevice& device, const QuadTextures& textures, const FontSet& fonts,
                         const LanguageTable* language, const RectF& picture) const {
    // The list is complete before the device's batch opens, so no layout work happens between
    // beginQuads and endQuads.
    const std::vector<Quad> list = quads(textures, fonts, language, picture);
    device.beginQuads();
    for (const Quad& quad : list) device.drawQuad(quad);
    device.endQuads();
}

}  // namespace velk::frontend
