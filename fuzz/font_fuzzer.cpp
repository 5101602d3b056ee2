// Reads arbitrary bytes as a file of fonts, then looks up, measures and
// places every glyph as the drawers do.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/render/font_set.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

static volatile float sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz", std::vector<std::uint8_t>(data, data + size));
        const velk::FontSet set(velk::loadFonts(file));
        float sum = 0;
        for (const velk::Font& font : set.fonts()) {
            // Only presence is checked, not identity, so two fonts that share a name hash do not
            // abort the run.
            if (set.find(font.nameHash) == nullptr) std::abort();
            std::u16string text;
            for (std::size_t k = 0; k < font.glyphs.size(); ++k) {
                const velk::Glyph& g = font.glyphs[k];
                if (k > 0 && font.glyphs[k - 1].code > g.code) std::abort();  // sorted
                const velk::Glyph* found = font.glyph(g.code);
                // Equal neighbouring codes pass the sort check, so the lookup may return another
                // glyph than g; the codes are compared, not the addresses.
                if (found == nullptr || found->code != g.code) std::abort();
                text.push_back(static_cast<char16_t>(g.code));
                if (const auto q = velk::glyphQuad(g, 0.0f, 0.0f, 0, 256)) {
                    // Even with a 0 among the arguments the texture coordinates must stay finite,
                    // and a quad that is returned must be at least 4 wide.
                    if (!std::isfinite(q->u1) || !std::isfinite(q->v1) || q->right - q->left < 4.0f) std::abort();
                    sum += q->right + q->u1;
                }
            }
            // The first text holds just the font's own codes, while the fixed one may contain
            // characters the font lacks.
            sum += font.width(text) + font.width(u"Kaldora \u00C4\u2122") + font.lineHeight;
        }
        (void)set.find(velk::fnt::kPreferredFontHash);
        sink = sum;
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
