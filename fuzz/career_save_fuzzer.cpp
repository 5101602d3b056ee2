// Reads arbitrary bytes as a career save, once as they are and once with a
// correct sum line added (else hardly any input gets past the checksum); a
// text that is read must be written back to a text that reads to the same
// state, and the career's rules must run on whatever the save holds.
#include "engine/career/career_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

velk::CareerState withEvents() {
    velk::CareerState s;
    for (std::uint32_t n : {0u, 1u, 2u, 7u, 50u, 113u, 300u}) {
        velk::CareerEvent e;
        e.number = n;
        e.category = n == 7 ? 8 : n == 50 ? 1 : n == 2 ? 2 : 0;
        e.stages = {{1001, 1, false}};
        e.prerequisites = {static_cast<std::int16_t>(n == 0 ? -1 : 0), 300};
        e.prerequisiteRule = n == 1 ? 1 : 0;
        e.rewards = {{0, 16, static_cast<std::int32_t>(n % 4)}, {2, 5, 0}};
        s.events.push_back(e);
    }
    s.upgradePrices = {{16, {100, 200, 400}}, {17, {-5, 0, 1}}};
    return s;
}

void check(const velk::CareerState& base, std::string_view text) {
    velk::CareerState state = base;
    if (!state.fromText(text)) return;

    const std::string written = state.toText();
    velk::CareerState again = base;
    if (!again.fromText(written) || again.toText() != written) std::abort();

    state.refreshOpenEvents();
    if (state.openEvents.size() > velk::kOpenEventsMax) std::abort();
    (void)state.nextAutocareerEvent();
    (void)state.completionPercent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const velk::CareerState base = withEvents();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(base, text);
    char sum[16];
    std::snprintf(sum, sizeof sum, "sum %08x\n", velk::fnv1a(text));
    check(base, std::string(text) + sum);
    return 0;
}
