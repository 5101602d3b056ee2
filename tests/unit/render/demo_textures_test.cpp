/*
 * Checks the texture files of the generated demo game. The suite writes the whole game into a
 * temporary folder once, before the first test, and deletes it after the last; the tests only read
 * from it, so they share one copy without influencing each other. Each one loads texture files by
 * their relative path and looks at the decoded images: data size, name hash, colours or expected
 * names.
 */
#include "engine/data/file_access.h"
#include "engine/data/name_hash.h"
#include "engine/render/texture_pack.h"
#include "support/temp_folder.h"
#include "tools/gamegen/game_folder.h"

#include <gtest/gtest.h>

#include <set>

namespace velk {
namespace {

class DemoTextures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new test::TempFolder();
        gamegen::writeDemoGame(root_->path());
    }
    static void TearDownTestSuite() { delete root_; }

    static std::vector<TextureImage> images(const char* relative) {
        return loadTextureImages(loadChunkFile(root_->path() + "/" + relative));
    }

    static test::TempFolder* root_;
};

test::TempFolder* DemoTextures::root_ = nullptr;

TEST_F(DemoTextures, EveryTextureFileOfTheMenusLoads) {
    for (const char* file : {"Global/GLOBALA.BUN", "Languages/LanguageTextures.bin", "Global/GLOBALB.BUN",
                             "FrontEnd/FrontB.lzc", "Global/DYNTEX.BIN", "Global/INGAMEB.BUN"}) {
        const auto loaded = images(file);
        EXPECT_FALSE(loaded.empty()) << file;
        for (const TextureImage& image : loaded) {
            // The pixel data has to cover the full mipmap chain; more than that is accepted.
            EXPECT_GE(image.pixels.size(), textureChainSize(image.format, image.width, image.height, image.mipCount))
                << image.name;
            // The headlight cone is looked up by a hash the renderer fixes, not by a name.
            if (image.nameHash != 0x28EEFA9C) EXPECT_EQ(image.nameHash, nameHash(image.name)) << image.name;
        }
    }
}

TEST_F(DemoTextures, PicturesAreNotSingleColours) {
    const std::set<std::string> pictures{"ASPHALT", "ROAD_STRAIGHT", "BRICK_WALL", "WINDOW_GLASS",
                                         "SKY_DOME", "SIGN_GREEN", "CONCRETE", "GRASS"};
    size_t checked = 0;
    for (const TextureImage& image : images("Global/GLOBALA.BUN")) {
        if (!pictures.count(image.name)) continue;
        ++checked;
        std::set<uint32_t> colours;
        // Counts colours in the first level only, 4 bytes a pixel, and leaves the fourth byte out,
        // so neither further levels nor that byte can pass off a flat picture as varied.
        const size_t level0 = size_t{image.width} * image.height * 4;
        for (size_t i = 0; i < level0; i += 4)
            colours.insert(uint32_t(image.pixels[i]) | uint32_t(image.pixels[i + 1]) << 8 | uint32_t(image.pixels[i + 2]) << 16);
        EXPECT_GT(colours.size(), 8u) << image.name;
    }
    // The loop skips names it does not know, so a missing picture shows only in this count.
    EXPECT_EQ(checked, pictures.size());
}

TEST_F(DemoTextures, TrackMapsAreAmongTheDynamicTextures) {
    std::set<std::string> names;
    for (const TextureImage& image : images("Global/DYNTEX.BIN")) names.insert(image.name);
    EXPECT_TRUE(names.count("TRACK_1001"));
    EXPECT_TRUE(names.count("SPRINT_TRACKS_BACK"));
    EXPECT_TRUE(names.count("DRIFT_TRACKS_BACK"));
}

}  // namespace
}  // namespace velk
