#pragma once
// Writes language files: one 0x39000 chunk with its header, code table, entry
// table and texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velk::gamegen {

struct LanguageEntry {
    std::uint32_t id = 0;  // the label's name hash
    std::string bytes;     // the encoded text, without its NUL
};

struct LanguageFileContent {
    std::vector<std::uint16_t> codeTable;
    std::vector<LanguageEntry> entries;
};

// The language chunk's payload: header at 0, code table at 16, the entry table
// after it and the NUL-terminated texts last, with textBase at their start.
std::vector<std::uint8_t> languagePayload(const LanguageFileContent& content);

// A whole language file: the language chunk alone.
std::vector<std::uint8_t> languageFile(const LanguageFileContent& content);

// An entry for `label` (hashed as the engine looks texts up).
LanguageEntry languageEntry(std::string_view label, std::string_view bytes);

}  // namespace velk::gamegen
