/*
 * Loads a language file's texts into a map from id to UTF-16 and looks them up by id or by hashed
 * label. Loading takes the first top-level language chunk, reads four header values, then the
 * character table, and only then the entries, since decoding each text needs that table. Offsets
 * in the header and entries count from the start of the chunk's payload. Separate helpers convert
 * a text to UTF-8 and build a language file's path.
 */
#include "engine/data/language_table.h"

#include "common/paths.h"
#include "engine/data/byte_view.h"
#include "engine/data/name_hash.h"

#include <stdexcept>
#include <vector>

namespace velk {
namespace {

constexpr std::uint32_t kEntrySize = 8;

[[noreturn]] void throwReadOutOfRange() { throw DataRangeError("ByteView::read außerhalb des Bereichs"); }

// Both tables are sized from counts in the file; checking that they fit in the
// payload first keeps a hostile count from reserving gigabytes.
void requireInside(ByteView view, std::uint64_t offset, std::uint64_t count, std::uint64_t itemSize) {
    // The offset is tested first so that the subtraction cannot wrap, and the product is formed in
    // 64 bits: with 100 bytes, 6 items of 2 bytes at offset 90 need 12 but find 10, and throw.
    if (offset > view.length() || count * itemSize > view.length() - offset) throwReadOutOfRange();
}

// Bytes below 0x80 stand for themselves, 0x86 and above index the table directly, and 0x80 to 0x85
// lead a two-byte index. With a table of at most 256 codes there are no lead bytes and each byte
// is widened unchanged. An index past the table gives a question mark.
std::u16string decode(ByteView bytes, const std::vector<char16_t>& table) {
    const std::size_t m = table.size();
    std::u16string out;
    out.reserve(bytes.length());
    for (std::uint32_t i = 0; i < bytes.length(); ++i) {
        const std::uint8_t b = bytes.data()[i];
        if (b < 0x80 || m <= 256) {
            out.push_back(static_cast<char16_t>(b));
        } else if (b >= 0x86) {
            out.push_back(b < m ? table[b] : u'?');
        } else {
            // A lead byte without its trail byte is cut off; nothing to show for it.
            if (i + 1 == bytes.length()) break;
            // Lead bytes count downwards: 0x85 0x90 gives 1 * 128 + 144 = 272, while 0x84 0x90
            // gives 400. The increment consumes the trail byte.
            const std::size_t index = std::size_t{0x86u - b} * 128u + bytes.data()[++i];
            out.push_back(index < m ? table[index] : u'?');
        }
    }
    return out;
}

}  // namespace

LanguageTable LanguageTable::load(const ChunkFile& file) {
    const Chunk* found = nullptr;
    // `found` points into this vector, so it has to stay alive until the chunk's data has been
    // taken.
    const std::vector<Chunk> top = children(file, file.view());
    for (const Chunk& chunk : top) {
        if (chunk.id == kLanguageChunkId) {
            found = &chunk;
            break;
        }
    }
    if (!found) throw std::runtime_error(file.path + ": kein Sprachchunk 0x39000");

    const ByteView data(found->data, found->size);
    const std::uint32_t codeTableOffset = data.u32(0);
    const std::uint32_t textCount = data.u32(4);
    const std::uint32_t entryTableOffset = data.u32(8);
    const std::uint32_t textBase = data.u32(12);

    const std::uint32_t codeCount = data.u32(codeTableOffset);
    requireInside(data, std::uint64_t{codeTableOffset} + 4, codeCount, 2);
    std::vector<char16_t> codeTable(codeCount);
    for (std::uint32_t i = 0; i < codeCount; ++i)
        codeTable[i] = static_cast<char16_t>(data.u16(std::uint64_t{codeTableOffset} + 4 + 2ull * i));

    requireInside(data, entryTableOffset, textCount, kEntrySize);
    LanguageTable table;
    table.texts_.reserve(textCount);
    for (std::uint32_t i = 0; i < textCount; ++i) {
        const std::uint64_t entry = std::uint64_t{entryTableOffset} + std::uint64_t{kEntrySize} * i;
        const std::uint32_t id = data.u32(entry);
        const std::uint32_t pos = data.u32(entry + 4) + textBase;  // wraps like the game's 32-bit sum
        if (pos >= data.length()) throw std::runtime_error(file.path + ": Sprachtext außerhalb des Chunks");
        // A text ends at its zero byte or, lacking one, at the end of the payload.
        std::uint32_t end = pos;
        while (end < data.length() && data.data()[end] != 0) ++end;
        // If an id occurs twice, the later entry replaces the earlier one.
        table.texts_[id] = decode(data.sub(pos, end - pos), codeTable);
    }
    return table;
}

std::optional<std::u16string> LanguageTable::find(std::uint32_t id) const {
    const auto it = texts_.find(id);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

// An unknown label comes back as its own characters, so a caller always has something to show.
std::u16string LanguageTable::text(std::string_view label) const {
    const auto it = texts_.find(nameHash(label));
    if (it != texts_.end()) return it->second;
    std::u16string widened;
    // The step through an unsigned byte prevents sign extension: 0xE4 becomes 0x00E4, not 0xFFE4.
    for (char c : label) widened.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(c)));
    return widened;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        const std::uint32_t c = unit;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // 0xE4 splits into 3 and 0x24, giving the bytes C3 A4.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // 0x20AC splits into 2, 2 and 0x2C, giving E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string languageFilePath(std::string_view gameFolder, std::string_view language) {
    return joinPath(gameFolder, "Languages\\" + std::string(language) + ".bin");
}

}  // namespace velk
