/*
 * Checks how texture packs are read into images, from the package list through the pixel formats
 * to the alpha flags. texture() describes one texture, packFile() writes whole packs into an outer
 * chunk, and the loader's images are compared with the pixels that went in. Malformed packs are
 * built chunk by chunk, or written correctly and then altered in the finished bytes, and must fail
 * with their exact messages. The last test checks the size arithmetic on its own.
 */
#include "engine/render/texture_pack.h"

#include "engine/data/file_access.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/texture_pack_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace velk {
namespace {

using gamegen::ChunkWriter;
using gamegen::TexturePackSpec;
using gamegen::TextureSpec;

// Finishes the writer, so chunks opened with begin() have to be closed before the call.
ChunkFile fileOf(ChunkWriter& writer) { return makeChunkFile("test.bin", writer.finish()); }

ChunkFile packFile(const std::vector<TexturePackSpec>& packs) {
    ChunkWriter writer;
    writer.begin(0x80000010);  // packs sit at some depth inside the bundle
    for (const TexturePackSpec& pack : packs) gamegen::writeTexturePack(writer, pack);
    writer.end();
    return fileOf(writer);
}

TextureSpec texture(const char* name, uint32_t hash, uint32_t code, uint16_t w, uint16_t h, uint8_t mips,
                    std::vector<uint8_t> pixels) {
    TextureSpec t;
    t.name = name;
    t.nameHash = hash;
    t.formatCode = code;
    t.width = w;
    t.height = h;
    t.mipCount = mips;
    t.pixels = std::move(pixels);
    return t;
}

TEST(TexturePack, EveryFormatIsReadWithItsPixels) {
    TexturePackSpec pack{"ROAD_PACK", 0x1234, {}};
    // The formats are told apart by code: 21 gives argb, 22 xrgb, 41 a palette image, and the long
    // codes spell DXT1, DXT3 and DXT5 when their bytes are read from the lowest up.
    pack.textures.push_back(texture("ASPHALT", 1, 21, 4, 1, 3, gamegen::solidArgb(0x80102030, 4, 1, 3)));
    pack.textures.push_back(texture("SKY", 2, 22, 2, 2, 1, gamegen::solidArgb(0xFF8090A0, 2, 2)));
    pack.textures.push_back(texture("SIGN", 3, 0x31545844, 256, 128, 3, gamegen::solidDxt(0x31545844, 0xFFFF0000, 256, 128, 3)));
    pack.textures.push_back(texture("GLASS", 4, 0x33545844, 8, 8, 1, gamegen::solidDxt(0x33545844, 0x80FFFFFF, 8, 8)));
    pack.textures.push_back(texture("LAMP", 5, 0x35545844, 4, 4, 0, gamegen::solidDxt(0x35545844, 0x40FFFF00, 4, 4)));
    TextureSpec palette = texture("PAL", 6, 41, 2, 1, 1, {1, 0});
    // Index 1 comes first in the pixels, so the second entry 50, 60, 70, 80 becomes the first
    // pixel and is stored as 70, 60, 50, 80.
    palette.palette = {10, 20, 30, 40, 50, 60, 70, 80};  // red, green, blue, alpha per entry
    pack.textures.push_back(palette);
    pack.textures.push_back(texture("EMPTY", 7, 21, 0, 0, 1, {}));  // no pixels: no image

    const std::vector<TextureImage> images = loadTextureImages(packFile({pack}));
    // Seven textures go in and six come out, since the one of size 0 by 0 is left out without an
    // error.
    ASSERT_EQ(images.size(), 6u);
    EXPECT_EQ(images[0].name, "ASPHALT");
    EXPECT_EQ(images[0].packageName, "ROAD_PACK");
    EXPECT_EQ(images[0].format, TextureFormat::argb);
    // The three levels are 4x1, 2x1 and 1x1 at 4 bytes per pixel; the height stays at 1 instead of
    // being halved to 0.
    EXPECT_EQ(images[0].pixels.size(), 16u + 8u + 4u);
    EXPECT_EQ(images[0].pixels, gamegen::solidArgb(0x80102030, 4, 1, 3));
    EXPECT_EQ(images[1].format, TextureFormat::xrgb);
    EXPECT_EQ(images[2].format, TextureFormat::dxt1);
    // DXT1 stores 4x4 blocks of 8 bytes, so 256x128 is 64 * 32 * 8 = 16384, and each further level
    // is a quarter of that.
    EXPECT_EQ(images[2].pixels.size(), 16384u + 4096u + 1024u);
    EXPECT_EQ(images[2].mipCount, 3);
    EXPECT_EQ(images[3].format, TextureFormat::dxt3);
    EXPECT_EQ(images[4].format, TextureFormat::dxt5);
    EXPECT_EQ(images[4].mipCount, 1);  // 0 in the record
    EXPECT_EQ(images[5].format, TextureFormat::argb);
    // Palette entries are stored red first and come out blue first.
    EXPECT_EQ(images[5].pixels, (std::vector<uint8_t>{70, 60, 50, 80, 30, 20, 10, 40}));
}

TEST(TexturePack, WantedListAndAlphaFlags) {
    TexturePackSpec pack{"P", 9, {}};
    pack.textures.push_back(texture("A", 11, 21, 1, 1, 1, gamegen::solidArgb(0, 1, 1)));
    pack.textures.push_back(texture("B", 12, 21, 1, 1, 1, gamegen::solidArgb(0, 1, 1)));
    pack.textures[0].alphaTest = true;
    pack.textures[1].blend = true;
    const ChunkFile file = packFile({pack});
    // The list holds name hashes. Texture A with hash 11 is dropped from the images, but the flags
    // below are read without a list and contain both.
    const std::unordered_set<uint32_t> wanted{12};
    const auto images = loadTextureImages(file, &wanted);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].name, "B");
    const auto flags = textureAlphaFlags(file);
    EXPECT_TRUE(flags.at(11).alphaTest);
    EXPECT_FALSE(flags.at(11).blend);
    EXPECT_FALSE(flags.at(12).alphaTest);
    EXPECT_TRUE(flags.at(12).blend);
}

TEST(TexturePack, PixelDataGoesToThePackageItNames) {
    TexturePackSpec first{"FIRST", 100, {texture("X", 1, 21, 1, 1, 1, gamegen::solidArgb(0xFF0000FF, 1, 1))}};
    TexturePackSpec second{"SECOND", 200, {texture("Y", 2, 21, 1, 1, 1, gamegen::solidArgb(0xFFFF0000, 1, 1))}};
    // The file is kept in a variable because the packages point into it and would dangle if it
    // were a temporary.
    const ChunkFile file = packFile({first, second});
    const auto packages = readTexturePackages(file);  // views into the file
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].name, "FIRST");
    EXPECT_EQ(packages[1].hash, 200u);
    ASSERT_TRUE(packages[0].hasPixels && packages[1].hasPixels);
    // The two colours differ in this byte: with the pixel data swapped, the first package would
    // show 0 here.
    EXPECT_EQ(packages[0].pixels.data()[0], 0xFF);  // blue of 0xFF0000FF
    EXPECT_EQ(packages[1].pixels.data()[2], 0xFF);  // red of 0xFFFF0000
}

TEST(TexturePack, CompressedStreamWinsOverThePixelData) {
    TexturePackSpec pack{"Z", 5, {}};
    TextureSpec t = texture("PACKED", 77, 41, 4, 1, 1, {0, 1, 1, 0});
    t.palette = {1, 2, 3, 4, 5, 6, 7, 8};
    t.compressed = true;
    pack.textures.push_back(t);
    const auto images = loadTextureImages(packFile({pack}));
    ASSERT_EQ(images.size(), 1u);
    // Indices 0, 1, 1, 0 pick 1, 2, 3, 4 at both ends and 5, 6, 7, 8 in between, each with red and
    // blue exchanged.
    EXPECT_EQ(images[0].pixels, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 7, 6, 5, 8, 3, 2, 1, 4}));
}

// Broken packs, one per message.
TEST(TexturePack, MalformedPacksFailWithTheirMessages) {
    struct Case {
        const char* what;
        // The bytes are built inside the try block of the loop below, so each case gets a fresh
        // writer and an error while building is reported as a wrong message.
        std::function<std::vector<uint8_t>()> build;
        const char* message;
    };
    const Case cases[] = {
        {"header before any root",
         [] {
             ChunkWriter w;
             // The chunk is written at the top level, without an enclosing begin(), so there is no
             // package it could belong to.
             w.chunk(0x33310001, std::vector<uint8_t>(124, 0));
             return w.finish();
         },
         "TPK-Kopf ohne Paket"},
        {"one record more than formats",
         [] {
             ChunkWriter w;
             w.begin(0xB3300000);
             std::vector<uint8_t> header(124, 0);
             // The package name starts at byte 4 of the header; it is set so that the message can
             // be checked for it.
             header[4] = 'Q';
             w.chunk(0x33310001, header);
             // One 124-byte record is written and no chunk with formats, so the counts are 1 and
             // 0.
             w.chunk(0x33310004, std::vector<uint8_t>(124, 0));
             w.end();
             return w.finish();
         },
         "Texturpaket Q: Records und GPU-Einträge ungleich"},
        {"no pixel data",
         [] {
             TexturePackSpec pack{"NOPIX", 1, {texture("T", 1, 21, 1, 1, 1, gamegen::solidArgb(0, 1, 1))}};
             ChunkWriter w;
             gamegen::writeTexturePack(w, pack);
             std::vector<uint8_t> bytes = w.finish();
             // Name the pixel data after another package.
             for (size_t i = 0; i + 8 < bytes.size(); ++i)
                 if (bytes[i] == 0x01 && bytes[i + 1] == 0x00 && bytes[i + 2] == 0x32 && bytes[i + 3] == 0x33) {
                     // The four bytes searched for are the chunk number 0x33320001, lowest byte
                     // first. Adding 8 skips the number and the length, and the byte 12 further on
                     // belongs to the package hash. It changes from 1 to 0x55, so the data no
                     // longer matches NOPIX.
                     bytes[i + 8 + 12] = 0x55;
                     break;
                 }
             return bytes;
         },
         "Texturpaket NOPIX ohne Pixeldaten"},
        {"unknown format",
         [] {
             ChunkWriter w;
             // Format code 99 has no counterpart among the formats; the message names the texture,
             // not the package.
             gamegen::writeTexturePack(w, {"U", 1, {texture("ODD", 1, 99, 1, 1, 1, gamegen::solidArgb(0, 1, 1))}});
             return w.finish();
         },
         "unbekanntes Texturformat in ODD"},
        {"palette index past the palette",
         [] {
             TextureSpec t = texture("PAL16", 1, 41, 1, 1, 1, {16});
             // 64 bytes are 16 entries with valid indices 0 to 15, so index 16 is the first one
             // past the end.
             t.palette.assign(64, 0);
             ChunkWriter w;
             gamegen::writeTexturePack(w, {"P", 1, {t}});
             return w.finish();
         },
         "Palettenindex außerhalb der Palette"},
        {"pixels beyond the pixel data",
         [] {
             TextureSpec t = texture("BIG", 1, 21, 64, 64, 1, gamegen::solidArgb(0, 1, 1));
             ChunkWriter w;
             gamegen::writeTexturePack(w, {"P", 1, {t}});
             std::vector<uint8_t> bytes = w.finish();
             // Record pixel size (offset 56 of the record) far beyond the data.
             for (size_t i = 0; i + 8 < bytes.size(); ++i)
                 if (bytes[i] == 0x04 && bytes[i + 1] == 0x00 && bytes[i + 2] == 0x31 && bytes[i + 3] == 0x33) {
                     // Setting the third byte of the size adds 0x10 * 65536 = 1048576 bytes, while
                     // the pack holds the 4 bytes of a single pixel. The length check of
                     // ByteView::sub then stops the read.
                     bytes[i + 8 + 56 + 2] = 0x10;
                     break;
                 }
             return bytes;
         },
         "ByteView::sub außerhalb des Bereichs"},
    };
    for (const Case& c : cases) {
        try {
            loadTextureImages(makeChunkFile("t.bin", c.build()));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
}

TEST(TextureSizes, LevelsAndChains) {
    EXPECT_EQ(textureChainSize(TextureFormat::dxt1, 256, 128, 3), 16384u + 4096u + 1024u);
    EXPECT_EQ(textureChainSize(TextureFormat::argb, 4, 1, 3), 16u + 8u + 4u);
    // A 2x2 image still takes one full DXT5 block of 16 bytes, and a mip count of 0 is treated as
    // 1.
    EXPECT_EQ(textureChainSize(TextureFormat::dxt5, 2, 2, 0), 16u);
    // The result is about 17.2 billion, four times what 32 bits can hold, so the multiplication
    // itself has to be done in 64 bits.
    EXPECT_EQ(textureLevelSize(TextureFormat::xrgb, 65535, 65535), 65535ull * 65535 * 4);  // no 32-bit overflow
}

}  // namespace
}  // namespace velk
