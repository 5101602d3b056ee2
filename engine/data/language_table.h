#pragma once
// The game's translated texts: a table from text id (the `nameHash` of the
// text's label) to a UTF-16 text, decoded once when the owner is built.
#include "engine/data/chunk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace velk {

inline constexpr std::uint32_t kLanguageChunkId = 0x39000;

class LanguageTable {
public:
    // Reads the first top-level language chunk of `file`.
    static LanguageTable load(const ChunkFile& file);

    std::optional<std::u16string> find(std::uint32_t id) const;
    // The text of `label`, or the label itself when the table has none.
    std::u16string text(std::string_view label) const;

    std::size_t size() const { return texts_.size(); }
    // Every (id, text) pair, in no particular order.
    const std::unordered_map<std::uint32_t, std::u16string>& texts() const { return texts_; }

private:
    std::unordered_map<std::uint32_t, std::u16string> texts_;
};

// Code unit by code unit; surrogate pairs are not combined, as the game's own
// texts never need them.
std::string toUtf8(std::u16string_view text);

// The language file of `language` ("English") below the game folder.
std::string languageFilePath(std::string_view gameFolder, std::string_view language);

}  // namespace velk
