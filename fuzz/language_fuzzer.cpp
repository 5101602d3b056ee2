// Loads arbitrary bytes (JDLZ or plain) as a language file. Failures must be
// the loader's standard errors; every text must come out as valid code units.
#include "engine/data/file_access.h"
#include "engine/data/language_table.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// The bytes are taken as they are, never decompressed: JDLZ has a fuzzer of its
// own, and letting this one find the "JDLZ" magic turns every run into a large
// decompression instead of a parse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const velk::ChunkFile file = velk::ChunkFile("fuzz.bin", std::vector<std::uint8_t>(data, data + size));
        const velk::LanguageTable table = velk::LanguageTable::load(file);
        (void)velk::toUtf8(table.text("TRACK_NAME_1001"));
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
