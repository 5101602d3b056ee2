/*
 * Serialises a texture pack into nested chunks and makes single-colour images. writeTexturePack
 * writes the compressed images first, then the pack header, directory and per-texture records, and
 * last the shared pixel data. Offset vectors with one entry per texture carry the layout from the
 * first passes to the records, so their order must stay that of pack.textures. solidArgb and
 * solidDxt stand apart and return the bytes of a whole mip chain, largest level first.
 */
#include "tools/gamegen/texture_pack_writer.h"

#include "tools/gamegen/jdlz_encoder.h"

#include <algorithm>
#include <cstring>

namespace velk::gamegen {
namespace {

// Record layout of the game's texture records (124 bytes) and format records
// (32 bytes).
constexpr size_t kRecordSize = 124;
constexpr size_t kFormatSize = 32;

// Overwrites four bytes in place, low byte first; the vector must already reach at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Text shorter than the field leaves the zeros already there, while text of the full width or more
// is cut and gets no terminator.
void putText(std::vector<uint8_t>& b, size_t at, const std::string& text, size_t width) {
    std::memcpy(&b[at], text.data(), std::min(text.size(), width));
}

// The palette follows the pixels directly, which is why a compressed texture's palette offset is
// its pixel size.
std::vector<uint8_t> imageBytes(const TextureSpec& t) {
    std::vector<uint8_t> bytes = t.pixels;
    bytes.insert(bytes.end(), t.palette.begin(), t.palette.end());
    return bytes;
}

}  // namespace

void writeTexturePack(ChunkWriter& out, const TexturePackSpec& pack) {
    // Taken before the root chunk begins, so that stream offsets include the root's header.
    const size_t rootOffset = out.offset();
    out.begin(0xB3300000);

    // Compressed streams first, so the directory written after them knows
    // their offsets (counted from the root chunk's header). The reader looks
    // for them only through the directory; the chunk id is not one it reads.
    struct Stream {
        uint32_t hash;
        size_t offset;
        size_t length;
    };
    std::vector<Stream> streams;
    for (const TextureSpec& t : pack.textures) {
        if (!t.compressed) continue;
        const std::vector<uint8_t> stream = compressJdlz(imageBytes(t));
        out.begin(0x33330002);
        // Read between begin and write, so the directory points at the compressed bytes and not at
        // the chunk around them. The length is the compressed one.
        streams.push_back({t.nameHash, out.offset() - rootOffset, stream.size()});
        out.write(stream);
        out.end();
    }

    // Pixel offsets of the textures stored in the pack's own pixel data.
    std::vector<uint8_t> pixelData;
    std::vector<uint32_t> pixelOffsets, paletteOffsets;
    for (const TextureSpec& t : pack.textures) {
        // Offsets of a compressed texture refer to its own unpacked image: pixels at 0, palette
        // right after them. Both branches push one entry to each vector to keep the indices in
        // step.
        if (t.compressed) {
            pixelOffsets.push_back(0);
            paletteOffsets.push_back(static_cast<uint32_t>(t.pixels.size()));
            continue;
        }
        pixelOffsets.push_back(static_cast<uint32_t>(pixelData.size()));
        pixelData.insert(pixelData.end(), t.pixels.begin(), t.pixels.end());
        paletteOffsets.push_back(static_cast<uint32_t>(pixelData.size()));
        pixelData.insert(pixelData.end(), t.palette.begin(), t.palette.end());
        // Padding follows the palette, so each stored texture starts at a multiple of 128: 100
        // bytes grow to 128, and 256 stay.
        pixelData.resize((pixelData.size() + 127) & ~size_t{127});
    }

    out.begin(0xB3310000);
    std::vector<uint8_t> header(124, 0);
    putText(header, 4, pack.name, 28);
    put32(header, 96, pack.hash);
    out.chunk(0x33310001, header);

    // A pack without compressed textures gets no directory chunk at all. An entry is 20 bytes, of
    // which the last 8 stay zero.
    if (!streams.empty()) {
        std::vector<uint8_t> directory(streams.size() * 20, 0);
        for (size_t i = 0; i < streams.size(); ++i) {
            put32(directory, i * 20, streams[i].hash);
            put32(directory, i * 20 + 4, static_cast<uint32_t>(streams[i].offset));
            put32(directory, i * 20 + 8, static_cast<uint32_t>(streams[i].length));
        }
        out.chunk(0x33310003, directory);
    }

    std::vector<uint8_t> records(pack.textures.size() * kRecordSize, 0);
    std::vector<uint8_t> formats(pack.textures.size() * kFormatSize, 0);
    for (size_t i = 0; i < pack.textures.size(); ++i) {
        const TextureSpec& t = pack.textures[i];
        const size_t r = i * kRecordSize;
        putText(records, r, t.name, 24);
        put32(records, r + 36, t.nameHash);
        put32(records, r + 48, pixelOffsets[i]);
        put32(records, r + 52, paletteOffsets[i]);
        // Both sizes are those of the unpacked data, for compressed textures too.
        put32(records, r + 56, static_cast<uint32_t>(t.pixels.size()));
        put32(records, r + 60, static_cast<uint32_t>(t.palette.size()));
        put16(records, r + 68, t.width);
        put16(records, r + 70, t.height);
        records[r + 78] = t.mipCount;
        records[r + 85] = t.alphaTest ? 1 : 0;
        // Additive wins over blend: a texture with both set gets 2.
        records[r + 86] = t.additive ? 2 : t.blend ? 1 : 0;
        records[r + 82] = t.scroll.kind;
        put16(records, r + 88, static_cast<uint16_t>(t.scroll.stepTime));
        put16(records, r + 90, static_cast<uint16_t>(t.scroll.uSpeed));
        put16(records, r + 92, static_cast<uint16_t>(t.scroll.vSpeed));
        put16(records, r + 94, static_cast<uint16_t>(t.scroll.uOffset));
        put16(records, r + 96, static_cast<uint16_t>(t.scroll.vOffset));
        // Formats are a separate array with the same index as the records, so texture 2 has its
        // code at byte 2 * 32 + 20 = 84.
        put32(formats, i * kFormatSize + 20, t.formatCode);
    }
    out.chunk(0x33310004, records);
    out.chunk(0x33310005, formats);
    out.end();

    out.begin(0xB3320000);
    std::vector<uint8_t> pixelHeader(16, 0);
    put32(pixelHeader, 12, pack.hash);
    out.chunk(0x33320001, pixelHeader);
    out.chunk(0x33320002, pixelData, 128);
    out.end();

    out.end();
}

// Stores each pixel low byte first, so ARGB comes out as blue, green, red, alpha. A 4 by 4 image
// with three levels takes 64 + 16 + 4 = 84 bytes, and a mipCount of 0 still gives one level.
std::vector<uint8_t> solidArgb(uint32_t argb, uint32_t width, uint32_t height, uint32_t mipCount) {
    std::vector<uint8_t> bytes;
    for (uint32_t level = 0; level < std::max(1u, mipCount); ++level) {
        for (uint32_t i = 0; i < width * height; ++i)
            for (int c = 0; c < 4; ++c) bytes.push_back(static_cast<uint8_t>(argb >> (8 * c)));
        // Each side stops at 1 on its own, so 8 by 2 goes on as 4 by 1, 2 by 1 and 1 by 1.
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    return bytes;
}

// Repeats one prepared block over every level. DXT1 gets the 8 colour bytes alone, other codes get
// 8 alpha bytes in front, and any code besides DXT1 and DXT3 takes the DXT5 form.
std::vector<uint8_t> solidDxt(uint32_t formatCode, uint32_t argb, uint32_t width, uint32_t height,
                              uint32_t mipCount) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF, a = argb >> 24;
    // Keeps the top 5, 6 and 5 bits: red 255, green 128 and blue 64 become 31, 32 and 8, packed as
    // 0xFC08.
    const uint16_t c565 = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    // Both end colours equal and every index 0: the block is c565 throughout.
    uint8_t colour[8] = {static_cast<uint8_t>(c565), static_cast<uint8_t>(c565 >> 8), static_cast<uint8_t>(c565),
                         static_cast<uint8_t>(c565 >> 8), 0, 0, 0, 0};
    uint8_t alpha[8];
    if (formatCode == 0x33545844) {  // DXT3: sixteen explicit 4-bit alphas
        // Multiplying by 0x11 copies the 4-bit alpha into both halves of the byte: alpha 0x80
        // gives 0x88, two pixels' worth.
        std::memset(alpha, static_cast<int>((a >> 4) * 0x11), 8);
    } else {                         // DXT5: two end alphas, all indices 0
        alpha[0] = alpha[1] = static_cast<uint8_t>(a);
        std::memset(alpha + 2, 0, 6);
    }
    std::vector<uint8_t> bytes;
    for (uint32_t level = 0; level < std::max(1u, mipCount); ++level) {
        // Partly covered blocks count in full: 6 by 6 needs 4 blocks, and levels of 2 by 2 or 1 by
        // 1 still need one.
        const uint32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
        for (uint32_t i = 0; i < blocks; ++i) {
            if (formatCode != 0x31545844) bytes.insert(bytes.end(), alpha, alpha + 8);
            bytes.insert(bytes.end(), colour, colour + 8);
        }
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
    }
    return bytes;
}

}  // namespace velk::gamegen
