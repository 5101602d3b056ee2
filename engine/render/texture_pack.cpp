/*
 * Reads texture packages from a chunk file and turns their records into images with ready pixel
 * data. readTexturePackages gathers each package's records, formats, compressed ranges and pixel
 * block in one walk; loadTextureImages then pairs record and format by index and lets buildImage
 * fetch, decompress or expand the pixels. Alpha flags come from a separate walk that needs no
 * pixels. The size functions at the end work out the bytes of a mip level and of a whole chain.
 */
#include "engine/render/texture_pack.h"

#include "engine/data/jdlz.h"

#include <algorithm>
#include <stdexcept>

namespace velk {
namespace {

TextureRecord parseRecord(ByteView r) {
    TextureRecord record;
    record.name = fixedText(r, 0, 24);
    record.nameHash = r.u32(36);
    record.pixelOffset = r.u32(48);
    record.paletteOffset = r.u32(52);
    record.pixelSize = r.u32(56);
    record.paletteSize = r.u32(60);
    record.width = r.u16(68);
    record.height = r.u16(70);
    // A stored count of 0 is taken as one level, the base image.
    record.mipCount = std::max<uint8_t>(1, r.u8(78));
    return record;
}

TextureFormat formatOf(uint32_t code, const std::string& name) {
    switch (code) {
    case tpk::kCodeArgb:
    // Palette textures count as argb because expandPalette turns each index into a four-byte
    // colour before the image is handed out.
    case tpk::kCodePalette: return TextureFormat::argb;
    case tpk::kCodeXrgb: return TextureFormat::xrgb;
    case tpk::kCodeDxt1: return TextureFormat::dxt1;
    case tpk::kCodeDxt3: return TextureFormat::dxt3;
    case tpk::kCodeDxt5: return TextureFormat::dxt5;
    default: throw std::runtime_error("unbekanntes Texturformat in " + name);
    }
}

std::vector<uint8_t> expandPalette(ByteView indices, ByteView palette) {
    std::vector<uint8_t> out(static_cast<size_t>(indices.length()) * 4);
    for (uint32_t i = 0; i < indices.length(); ++i) {
        const uint64_t entry = uint64_t{indices.data()[i]} * 4;
        // Checked per pixel, so a short palette is fine as long as no pixel points past it. With
        // 256 bytes, index 63 reads bytes 252 to 255 and 64 throws.
        if (entry + 4 > palette.length()) throw std::runtime_error("Palettenindex außerhalb der Palette");
        const uint8_t* p = palette.data() + entry;
        uint8_t* o = out.data() + size_t{i} * 4;
        o[0] = p[2];  // stored red, green, blue, alpha; drawn blue, green, red, alpha
        o[1] = p[1];
        o[2] = p[0];
        o[3] = p[3];
    }
    return out;
}

TextureImage buildImage(const ChunkFile& file, const TexturePackage& package, const TextureRecord& record,
                        uint32_t code) {
    TextureImage image;
    image.format = formatOf(code, record.name);
    image.name = record.name;
    image.packageName = package.name;
    image.nameHash = record.nameHash;
    image.width = record.width;
    image.height = record.height;
    image.mipCount = record.mipCount;

    ByteView pixels, palette;
    // Declared out here because the pixel and palette views point into it until the copy at the
    // end.
    std::vector<uint8_t> decompressed;
    // The directory is asked first, so a package without a pixel block still works for textures
    // that have their own compressed stream.
    if (auto it = package.compressed.find(record.nameHash); it != package.compressed.end()) {
        const ByteView stream = file.view().sub(it->second.offset, it->second.length);
        decompressed = decompressJdlz(stream.data(), stream.length());
        const ByteView all(decompressed.data(), static_cast<uint32_t>(decompressed.size()));
        pixels = all.sub(0, record.pixelSize);
        // The record's offsets refer to the package's pixel block, but the stream starts with this
        // texture's pixels. With pixels at 4096 and the palette at 20480, the palette lies at
        // 16384 here.
        if (record.paletteSize != 0)
            palette = all.sub(static_cast<uint64_t>(record.paletteOffset) - record.pixelOffset, record.paletteSize);
    } else {
        if (!package.hasPixels) throw std::runtime_error("Texturpaket " + package.name + " ohne Pixeldaten");
        pixels = package.pixels.sub(record.pixelOffset, record.pixelSize);
        if (record.paletteSize != 0) palette = package.pixels.sub(record.paletteOffset, record.paletteSize);
    }

    // Either branch leaves the image with its own bytes, independent of the file and the
    // decompressed buffer.
    if (code == tpk::kCodePalette)
        image.pixels = expandPalette(pixels, palette);
    else
        image.pixels.assign(pixels.data(), pixels.data() + pixels.length());
    return image;
}

}  // namespace

std::vector<TexturePackage> readTexturePackages(const ChunkFile& file) {
    std::vector<TexturePackage> packages;
    // Carries the package hash from a pixel header to the pixel data that follows it.
    uint32_t pixelOwner = 0;
    const ByteView fileView = file.view();
    walk(file, [&](const Chunk& chunk, int) {
        const ByteView raw(chunk.data, chunk.size);
        switch (chunk.id) {
        case tpk::kRoot:
            // The root's position is kept because the compressed directory counts its offsets from
            // there. The chunks that follow belong to this package until the next root.
            packages.emplace_back().rootOffset = chunk.offset;
            break;
        case tpk::kHeader:
            if (packages.empty()) throw std::runtime_error("TPK-Kopf ohne Paket");
            packages.back().name = fixedText(raw, 4, 28);
            packages.back().hash = raw.u32(96);
            break;
        case tpk::kCompressedDirectory:
            // Records before any package have nowhere to go and are passed over.
            if (packages.empty()) break;
            for (uint32_t at = 0; raw.length() - at >= tpk::kDirectoryEntrySize; at += tpk::kDirectoryEntrySize) {
                // With the root at 2048, an entry offset of 512 means byte 2560 of the file.
                const CompressedRange range{uint64_t{packages.back().rootOffset} + raw.u32(at + 4), raw.u32(at + 8)};
                packages.back().compressed.emplace(raw.u32(at), range);  // the first entry of a hash wins
            }
            break;
        case tpk::kTextureRecords:
            if (packages.empty()) break;
            for (uint32_t at = 0; raw.length() - at >= tpk::kTextureRecordSize; at += tpk::kTextureRecordSize)
                packages.back().records.push_back(parseRecord(raw.sub(at, tpk::kTextureRecordSize)));
            break;
        case tpk::kFormatRecords:
            if (packages.empty()) break;
            // One format per record, in the same order as the texture records; loadTextureImages
            // depends on that pairing.
            for (uint32_t at = 0; raw.length() - at >= tpk::kFormatRecordSize; at += tpk::kFormatRecordSize)
                packages.back().formats.push_back(raw.u32(at + 20));
            break;
        case tpk::kPixelHeader:
            pixelOwner = raw.u32(12);  // the payload must hold 16 bytes
            break;
        case tpk::kPixelData:
            // Pixel data is matched by hash and not by position. The search runs backwards so that
            // the latest package wins when two share a hash; data without a matching package is
            // dropped.
            for (auto it = packages.rbegin(); it != packages.rend(); ++it)
                if (it->hash == pixelOwner) {
                    it->pixels = payload(chunk, fileView, tpk::kPixelAlignment);
                    it->hasPixels = true;
                    break;
                }
            break;
        default:
            break;
        }
    });
    return packages;
}

std::vector<TextureImage> loadTextureImages(const ChunkFile& file, const std::unordered_set<uint32_t>* wanted) {
    std::vector<TextureImage> images;
    for (const TexturePackage& package : readTexturePackages(file)) {
        // Records and formats are joined by index alone, so a differing count would give textures
        // a wrong format or read past the list.
        if (package.records.size() != package.formats.size())
            throw std::runtime_error("Texturpaket " + package.name + ": Records und GPU-Einträge ungleich");
        for (size_t i = 0; i < package.records.size(); ++i) {
            const TextureRecord& record = package.records[i];
            // Skipped before the format is looked at, so an unknown format code in an empty record
            // does no harm.
            if (record.pixelSize == 0) continue;
            // A null set means every texture. A hash found in several packages gives one image for
            // each, in package order.
            if (wanted && !wanted->count(record.nameHash)) continue;
            images.push_back(buildImage(file, package, record, package.formats[i]));
        }
    }
    return images;
}

std::unordered_map<uint32_t, AlphaFlags> textureAlphaFlags(const ChunkFile& file) {
    std::unordered_map<uint32_t, AlphaFlags> flags;
    walk(file, [&](const Chunk& chunk, int) {
        if (chunk.id != tpk::kTextureRecords) return;
        const ByteView raw(chunk.data, chunk.size);
        // The last record of a hash wins here, unlike in the compressed directory. Records count
        // even when no package precedes them.
        for (uint32_t at = 0; raw.length() - at >= tpk::kTextureRecordSize; at += tpk::kTextureRecordSize)
            flags[raw.u32(at + 36)] = AlphaFlags{raw.u8(at + 85) == 1, raw.u8(at + 86) != 0};
    });
    return flags;
}

uint64_t textureLevelSize(TextureFormat format, uint32_t width, uint32_t height) {
    // Compressed formats store 4 x 4 blocks and round up, so even 1 x 1 takes a whole block. A 5 x
    // 5 level has 4 blocks: 32 bytes as dxt1, 64 as dxt3 or dxt5, and 100 uncompressed.
    const uint64_t blocks = (uint64_t{width} + 3) / 4 * ((uint64_t{height} + 3) / 4);
    switch (format) {
    case TextureFormat::dxt1: return blocks * 8;
    case TextureFormat::dxt3:
    case TextureFormat::dxt5: return blocks * 16;
    default: return uint64_t{width} * height * 4;
    }
}

uint64_t textureChainSize(TextureFormat format, uint32_t width, uint32_t height, uint32_t mipCount) {
    uint64_t total = 0;
    // Three dxt1 levels from 8 x 4 take 16, 8 and 8 bytes, 32 in all. A count of 0 is treated as
    // 1.
    for (uint32_t level = 0; level < std::max<uint32_t>(1, mipCount); ++level) {
        total += textureLevelSize(format, width, height);
        // Halving rounds down but stops at 1, so a long narrow texture keeps a valid size down to
        // its last level.
        width = std::max<uint32_t>(1, width / 2);
        height = std::max<uint32_t>(1, height / 2);
    }
    return total;
}

}  // namespace velk
