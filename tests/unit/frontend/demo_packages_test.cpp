/*
 * Builds the demo front end with the gamegen writers, loads it with the engine's own readers and
 * checks that the two fit together. One test looks up the packages by name, the others run the
 * main menu in a PackagePlayer: focus moves and time steps go in, notifications and quads come
 * out. Nothing is rendered, so what the menu shows is judged by texture hashes and corner
 * positions.
 */
#include "tools/gamegen/demo_packages.h"

#include "engine/data/name_hash.h"
#include "engine/frontend/package_player.h"
#include "engine/render/font_set.h"
#include "tools/gamegen/demo_fonts.h"
#include "tools/gamegen/font_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velk::frontend {
namespace {

std::vector<FEngPackage> demoFrontEnd() {
    gamegen::ChunkWriter w;
    gamegen::writeDemoPackages(w);
    return loadPackages(ChunkFile("FrontEnd\\FrontB.lzc", w.finish()));
}

// Claims that any texture exists at 128 x 128, so quads can be built without texture data.
class AnyTexture final : public QuadTextures {
public:
    bool contains(std::uint32_t) const override { return true; }
    std::pair<std::uint32_t, std::uint32_t> size(std::uint32_t) const override { return {128, 128}; }
};

FontSet demoFontSet() {
    gamegen::ChunkWriter w;
    for (const gamegen::FontWithTexture& f : gamegen::demoFonts()) gamegen::writeFont(w, f.font);
    return FontSet(loadFonts(ChunkFile("fonts", w.finish())));
}

TEST(DemoPackages, EveryPackageTheFrontEndNamesIsInTheFile) {
    const std::vector<FEngPackage> packages = demoFrontEnd();
    for (const char* name : {"MU_Main_PC.fng", "MU_QuickRaceModeSelect.fng", "MU_QuickRaceTrackSelect.fng",
                             "MU_HorizontalBrowserBack.fng", "MU_QuickRaceCarSelect.fng", "MU_PerformanceStats.fng",
                             "GenericOKDialogMedium.fng", "GenericDialog.fng"})
        EXPECT_NE(findPackage(packages, name), nullptr) << name;
    EXPECT_EQ(packages.front().name, "MU_Main_PC.fng");
    EXPECT_NE(packages.back().compressedValue, 0u);  // read from a compressed chunk
    const FEngPackage* modes = findPackage(packages, "MU_QuickRaceModeSelect.fng");
    // findObjectByNameHash gives an index or -1, so 0 is a hit as well.
    for (int k = 1; k <= 7; ++k)
        EXPECT_GE(findObjectByNameHash(*modes, nameHashUpper("Mode_" + std::to_string(k))), 0) << k;
}

TEST(DemoPackages, MainMenuFocusWalksItsFiveButtonsAndAcceptReportsTheButton) {
    const std::vector<FEngPackage> packages = demoFrontEnd();
    // The player shares ownership of a copy, so it does not depend on the packages vector.
    const auto menu = std::make_shared<const FEngPackage>(*findPackage(packages, "MU_Main_PC.fng"));
    PackagePlayer player(menu);
    std::vector<std::uint32_t> visited;
    // Six moves over five buttons: the last one wraps round, so the focus ends on the quick race
    // button that the press below reports.
    for (int k = 0; k < 6; ++k) {
        ASSERT_TRUE(player.moveFocus(0, 1));
        visited.push_back(player.package().objects[static_cast<std::size_t>(player.focus())].nameHash);
        player.update(50);
    }
    const std::vector<std::uint32_t> expected = {gamegen::kQuickRaceButtonHash, gamegen::kCareerButtonHash,
                                                 nameHashUpper("Customize"), nameHashUpper("Options"),
                                                 nameHashUpper("Online"), gamegen::kQuickRaceButtonHash};
    EXPECT_EQ(visited, expected);
    player.update(1000);  // highlight done, pulse looping
    const FEngScript* playing = player.state(player.focus())->script;
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->id, nameHashUpper("PULSE"));
    // Discards what the walk may have queued, so the comparison sees the press alone.
    player.takeNotifications();
    player.activateFocus();
    const std::vector<Notification> pressed = {{gamegen::kQuickRaceButtonHash, gamegen::kQuickRaceButtonHash}};
    EXPECT_EQ(player.takeNotifications(), pressed);
}

TEST(DemoPackages, MainMenuDrawsItsPanelButtonsAndLabels) {
    const std::vector<FEngPackage> packages = demoFrontEnd();
    PackagePlayer player(std::make_shared<const FEngPackage>(*findPackage(packages, "MU_Main_PC.fng")));
    // Gives a button the focus, so that its highlight is among the quads.
    player.moveFocus(0, 1);
    player.update(500);
    const FontSet fonts = demoFontSet();
    const std::vector<Quad> quads = player.quads(AnyTexture(), fonts, nullptr, RectF{0, 0, 640, 480});
    std::set<std::uint32_t> textures;
    for (const Quad& q : quads) textures.insert(q.texture);
    const Font* large = fonts.find(nameHashUpper(gamegen::kDemoLargeFont));
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(textures.count(large->textureHash));
    EXPECT_TRUE(textures.count(nameHashUpper("FE_HIGHLIGHT")));
    EXPECT_TRUE(textures.count(nameHashUpper("FE_PANEL_METAL")));
    EXPECT_FALSE(textures.count(0));  // every image names its texture
    // No backdrop: the panel is drawn first and nothing covers the whole
    // picture, so the road scene shows around the panel.
    EXPECT_EQ(quads.front().texture, nameHashUpper("FE_PANEL_METAL"));
    for (const Quad& q : quads) {
        // The bounds start at the opposite edges and widen to the corners found. A quad that stops
        // up to one unit short of the right or bottom edge still counts as covering the picture.
        float left = 640, right = 0, top = 480, bottom = 0;
        for (const auto& c : q.corners) {
            left = std::min(left, c.x), right = std::max(right, c.x);
            top = std::min(top, c.y), bottom = std::max(bottom, c.y);
        }
        EXPECT_FALSE(left <= 0 && right >= 639 && top <= 0 && bottom >= 479) << q.texture;
    }
    // QUICK RACE, CAREER, CUSTOMIZE, OPTIONS, ONLINE: 37 letters in the large font.
    const std::size_t largeGlyphs = static_cast<std::size_t>(
        std::count_if(quads.begin(), quads.end(), [&](const Quad& q) { return q.texture == large->textureHash; }));
    EXPECT_GE(largeGlyphs, 37u + 7u);  // and KALDORA
}

}  // namespace
}  // namespace velk::frontend
