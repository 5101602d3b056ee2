// Reads arbitrary bytes as a bundle of menu packages (plain, nested and
// compressed), then plays every package that loads: scripts, focus moves,
// messages and the quads of a frame. Failures must be the reader's standard
// errors; a loaded package must keep parents before their children.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/frontend/package_player.h"
#include "engine/render/font_set.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

volatile std::size_t sink;

// Odd hashes exist and even ones are missing, so a package's own hashes decide which case the
// player meets. Widths run from 0 to 299, which includes a texture without any width.
class AnyTexture final : public velk::frontend::QuadTextures {
public:
    bool contains(std::uint32_t hash) const override { return (hash & 1) != 0; }
    std::pair<std::uint32_t, std::uint32_t> size(std::uint32_t hash) const override { return {hash % 300, 64}; }
};

// Every font name a package may point at finds this font: glyphs for the
// characters the text rules produce.
velk::FontSet anyFontSet(const std::vector<velk::frontend::FEngPackage>& packages) {
    std::vector<velk::Font> fonts;
    for (const velk::frontend::FEngPackage& p : packages)
        for (const velk::frontend::FEngResource& r : p.resources) {
            velk::Font f;
            f.nameHash = r.hash;
            f.textureHash = r.hash;
            f.lineHeight = 9;
            // The glyphs are listed in ascending code order. The space has an advance but no area,
            // and 'A' has a negative offset, so both cases pass through the layout.
            f.glyphs = {{u' ', 0, 0, 0, 0, 0, 0, 3}, {u'$', 3, 9, 0, 0, 0, 0, 4}, {u'A', 5, 9, 1, 1, -1, 1, 6},
                        {0x0153, 5, 5, 8, 8, 0, 0, 6}};
            fonts.push_back(f);
            // Bounds the work for packages with very many resources: the set is returned as soon
            // as it holds 17 fonts.
            if (fonts.size() > 16) return velk::FontSet(std::move(fonts));
        }
    return velk::FontSet(std::move(fonts));
}

void checkOrder(const velk::frontend::FEngPackage& package) {
    const std::size_t n = package.objects.size();
    if (package.parentsFirst.size() != n) std::abort();
    // -1 marks an object not yet seen. Since the list has exactly n entries, and each must be in
    // range and new, passing this loop proves that it is a permutation of the objects.
    std::vector<int> position(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t i = package.parentsFirst[k];
        if (i < 0 || static_cast<std::size_t>(i) >= n || position[static_cast<std::size_t>(i)] >= 0) std::abort();
        position[static_cast<std::size_t>(i)] = static_cast<int>(k);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t parent = package.objects[i].parentIndex;
        // A negative parentIndex marks a root and has nothing to compare. Otherwise the parent
        // must come strictly earlier, which also rules out an object that is its own parent.
        if (parent >= 0 && position[static_cast<std::size_t>(parent)] >= position[i]) std::abort();
    }
}

void play(const std::shared_ptr<const velk::frontend::FEngPackage>& package, const velk::FontSet& fonts) {
    velk::frontend::PackagePlayer player(package);
    const AnyTexture textures;
    const std::int32_t n = player.objectCount();
    for (int frame = 0; frame < 4; ++frame) {
        // The third of the four updates is a long jump of 2500 between short ones of 40, so
        // scripts are also advanced far in a single call.
        player.update(frame == 2 ? 2500.0f : 40.0f);
        player.moveFocus(frame % 2 == 0 ? 0 : 1, frame % 2 == 0 ? 1 : 0);
        player.activateFocus();
    }
    // Only the first 64 objects receive their own messages, which keeps the cost of a large
    // package bounded.
    for (std::int32_t i = 0; i < n && i < 64; ++i)
        for (const velk::frontend::MessageResponse& r : package->objects[static_cast<std::size_t>(i)].responses)
            player.sendMessage(i, r.message);
    player.setText(0, u"A$$A^A$A");
    // For a package without objects this passes -1, and the setText call above passes 0, so both
    // must tolerate an index that names no object.
    player.disable(n - 1);
    player.takeNotifications();
    const std::vector<velk::frontend::ObjectTransform> all = player.transforms();
    if (n > 0 && all.size() != static_cast<std::size_t>(n)) std::abort();
    // Nothing is drawn without objects.
    const std::vector<velk::frontend::Quad> quads = player.quads(textures, fonts, nullptr, velk::RectF{0, 0, 640, 480});
    if (n == 0 && !quads.empty()) std::abort();
    sink = sink + quads.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::makeChunkFile("fuzz", std::vector<std::uint8_t>(data, data + size));
        const std::vector<velk::frontend::FEngPackage> packages = velk::frontend::loadPackages(file);
        const velk::FontSet fonts = anyFontSet(packages);
        for (const velk::frontend::FEngPackage& package : packages) {
            // The order is checked before playing, so a broken parent order aborts here and not as
            // a later symptom inside the player.
            checkOrder(package);
            play(std::make_shared<const velk::frontend::FEngPackage>(package), fonts);
        }
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
