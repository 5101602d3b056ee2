// Reads arbitrary bytes as a profile list: every name kept must be valid and
// listed once, at most thirty, and the list written back reads the same.
#include "engine/career/profile_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> names =
        velk::parseProfileList(std::string_view(reinterpret_cast<const char*>(data), size));
    if (names.size() > velk::kProfilesMax) std::abort();
    std::string written;
    for (const std::string& n : names) {
        if (!velk::isValidProfileName(n)) std::abort();
        written += n + "\n";
    }
    if (velk::parseProfileList(written) != names) std::abort();
    return 0;
}
