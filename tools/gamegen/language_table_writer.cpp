/*
 * Lays out a language table in one buffer: a 16-byte header, a counted code table, fixed-size
 * entries and the texts. The offsets of the first three parts follow from the table sizes, so that
 * area is allocated up front and filled in place, while the texts are appended behind it. Entries
 * keep the order they are given in; languageEntry makes their ids by hashing labels.
 */
#include "tools/gamegen/language_table_writer.h"

#include "tools/gamegen/chunk_writer.h"

#include <cstring>

namespace velk::gamegen {
namespace {

void putU32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
    std::memcpy(out.data() + offset, &value, 4);
}

// The writer hashes on its own rather than through the engine, so a wrong hash
// in either place shows up as a missing text.
std::uint32_t labelHash(std::string_view label) {
    // The arithmetic wraps at 32 bits, and an empty label gives the start value. "A" gives
    // 0xFFFFFFFF * 33 + 65 = 32.
    std::uint32_t h = 0xFFFFFFFFu;
    for (unsigned char c : label) h = h * 33u + c;
    return h;
}

}  // namespace

std::vector<std::uint8_t> languagePayload(const LanguageFileContent& content) {
    const std::size_t codeTableOffset = 16;
    // The extra 4 bytes are the code count. With 3 codes and 2 entries the entry table starts at
    // 26 and the texts at 42.
    const std::size_t entryTableOffset = codeTableOffset + 4 + 2 * content.codeTable.size();
    const std::size_t textBase = entryTableOffset + 8 * content.entries.size();

    std::vector<std::uint8_t> out(textBase, 0);
    putU32(out, 0, static_cast<std::uint32_t>(codeTableOffset));
    putU32(out, 4, static_cast<std::uint32_t>(content.entries.size()));
    putU32(out, 8, static_cast<std::uint32_t>(entryTableOffset));
    putU32(out, 12, static_cast<std::uint32_t>(textBase));
    putU32(out, codeTableOffset, static_cast<std::uint32_t>(content.codeTable.size()));
    for (std::size_t i = 0; i < content.codeTable.size(); ++i)
        std::memcpy(out.data() + codeTableOffset + 4 + 2 * i, &content.codeTable[i], 2);
    for (std::size_t i = 0; i < content.entries.size(); ++i) {
        const LanguageEntry& entry = content.entries[i];
        putU32(out, entryTableOffset + 8 * i, entry.id);
        // Taken before the text is appended, so it is this text's start relative to textBase; the
        // first entry has 0.
        putU32(out, entryTableOffset + 8 * i + 4, static_cast<std::uint32_t>(out.size() - textBase));
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
        out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> languageFile(const LanguageFileContent& content) {
    ChunkWriter w;
    w.chunk(0x39000, languagePayload(content));
    return w.finish();
}

LanguageEntry languageEntry(std::string_view label, std::string_view bytes) {
    return LanguageEntry{labelHash(label), std::string(bytes)};
}

}  // namespace velk::gamegen
