// Loads arbitrary bytes as a language file. Failures must be the loader's
// standard errors; every text that loads must convert to UTF-8 that decodes
// back to exactly its code units.
#include "engine/data/byte_view.h"
#include "engine/data/file_access.h"
#include "engine/data/language_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A strict decoder of the one- to three-byte forms that code units encode to;
// anything else (a stray continuation byte, an overlong form, a cut sequence)
// aborts the run.
std::u16string decodeUtf8(const std::string& text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > text.size()) std::abort();
        std::uint32_t value = length == 1 ? lead : length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) std::abort();
            value = value << 6 | (next & 0x3Fu);
        }
        if ((length == 2 && value < 0x80) || (length == 3 && value < 0x800)) std::abort();
        units.push_back(static_cast<char16_t>(value));
        i += length;
    }
    return units;
}

}  // namespace

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bin", std::vector<std::uint8_t>(data, data + size));
        const velk::LanguageTable table = velk::LanguageTable::load(file);
        for (const auto& [id, text] : table.texts())
            if (decodeUtf8(velk::toUtf8(text)) != text) std::abort();
        if (decodeUtf8(velk::toUtf8(table.text("TRACK_NAME_1001"))) != table.text("TRACK_NAME_1001")) std::abort();
    } catch (const std::runtime_error&) {
    } catch (const velk::DataRangeError&) {
    }
    return 0;
}
