#pragma once
// Texture packs inside the game's chunked bundles, read into device-independent
// images. Uploading them is the device layer's business.
#include "engine/data/chunk.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velk {

namespace tpk {
inline constexpr uint32_t kRoot = 0xB3300000;
inline constexpr uint32_t kHeader = 0x33310001;
inline constexpr uint32_t kCompressedDirectory = 0x33310003;
inline constexpr uint32_t kTextureRecords = 0x33310004;
inline constexpr uint32_t kFormatRecords = 0x33310005;
inline constexpr uint32_t kPixelHeader = 0x33320001;
inline constexpr uint32_t kPixelData = 0x33320002;

inline constexpr uint32_t kTextureRecordSize = 124;
inline constexpr uint32_t kFormatRecordSize = 32;
inline constexpr uint32_t kDirectoryEntrySize = 20;
inline constexpr uint32_t kPixelAlignment = 128;

// Format codes of the format records.
inline constexpr uint32_t kCodeArgb = 21;
inline constexpr uint32_t kCodeXrgb = 22;
inline constexpr uint32_t kCodePalette = 41;
inline constexpr uint32_t kCodeDxt1 = 0x31545844;
inline constexpr uint32_t kCodeDxt3 = 0x33545844;
inline constexpr uint32_t kCodeDxt5 = 0x35545844;
}  // namespace tpk

enum class TextureFormat : uint8_t { argb = 0, xrgb = 1, dxt1 = 2, dxt3 = 3, dxt5 = 4 };

struct TextureRecord {
    std::string name;
    uint32_t nameHash = 0;
    uint32_t pixelOffset = 0;
    uint32_t paletteOffset = 0;
    uint32_t pixelSize = 0;
    uint32_t paletteSize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t mipCount = 1;
};

struct CompressedRange {
    uint64_t offset = 0;  // from the start of the file
    uint32_t length = 0;
};

struct TexturePackage {
    uint32_t rootOffset = 0;
    std::string name;
    uint32_t hash = 0;
    std::vector<TextureRecord> records;
    std::vector<uint32_t> formats;
    std::map<uint32_t, CompressedRange> compressed;
    ByteView pixels;
    bool hasPixels = false;
};

struct TextureImage {
    std::string name;
    std::string packageName;
    uint32_t nameHash = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t mipCount = 1;
    TextureFormat format = TextureFormat::argb;
    std::vector<uint8_t> pixels;  // every level, largest first
};

struct AlphaFlags {
    bool alphaTest = false;
    bool blend = false;
};

std::vector<TexturePackage> readTexturePackages(const ChunkFile& file);
// Every image with pixels, or only those whose hash is wanted.
std::vector<TextureImage> loadTextureImages(const ChunkFile& file,
                                            const std::unordered_set<uint32_t>* wanted = nullptr);
std::unordered_map<uint32_t, AlphaFlags> textureAlphaFlags(const ChunkFile& file);

// Bytes of one level and of a whole chain, in 64 bits so that no header value
// can overflow them.
uint64_t textureLevelSize(TextureFormat format, uint32_t width, uint32_t height);
uint64_t textureChainSize(TextureFormat format, uint32_t width, uint32_t height, uint32_t mipCount);

}  // namespace velk
