// The career's save text: one "key value" line per field, closed by the
// FNV-1a sum of everything before it.
#include "engine/career/career_state.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace velk {
namespace {

// fromText refuses a save with any other number.
constexpr int kSaveVersion = 1;
constexpr std::string_view kSumKey = "sum ";

// Nine significant digits bring every float32 back exactly; the "%g" form
// of six digits lost the units of amounts above a million.
std::string moneyText(float value) {
    // The longest results, such as -1.23456789e-38, take 15 characters and fit easily.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

// Writes slot:part pairs joined by commas, the slot in decimal and the part as eight hex digits:
// slot 3 with part 0x1a2b becomes 3:00001a2b. partList reads this form back.
std::string listText(const std::vector<GaragePart>& parts) {
    std::string text;
    char buffer[24];
    for (const GaragePart& p : parts) {
        if (!text.empty()) text += ',';
        std::snprintf(buffer, sizeof buffer, "%u:%08x", static_cast<unsigned>(p.first), static_cast<unsigned>(p.second));
        text += buffer;
    }
    return text;
}

template <std::size_t N, class T>
std::string digits(const std::array<T, N>& values, int highest) {
    std::string text;
    // Clamping keeps every value to one character, so the text has exactly N digits, the length
    // fromText insists on.
    for (T v : values) text += static_cast<char>('0' + std::clamp(static_cast<int>(v), 0, highest));
    return text;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The pieces are views into text and must not outlive it. Line breaks count as plain spaces, so
// the reader depends on the order of tokens, not on lines.
std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        // Trailing white space leaves start at the end of the text; the test keeps that from
        // becoming an empty token.
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::optional<std::int64_t> wholeInteger(std::string_view token) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be used up, so 12x is refused, as is a number too large for 64 bits.
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

// Accepts the six-digit "%g" form of older saves as well; infinities, NaN
// and values beyond float32 are refused.
std::optional<float> wholeFloat(std::string_view token) {
    double value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    // from_chars accepts inf and nan as numbers, so they are sorted out here. The range is checked
    // while the value is still a double, because converting one beyond float's range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) return std::nullopt;
    return static_cast<float>(value);
}

// One bad entry refuses the whole list, and so does an empty piece, as in an empty token or after
// a trailing comma.
std::optional<std::vector<GaragePart>> partList(std::string_view token) {
    std::vector<GaragePart> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = token.find(',', start);
        const std::string_view piece = token.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const char* first = piece.data();
        const char* last = piece.data() + piece.size();
        std::uint32_t slot = 0;
        auto r = std::from_chars(first, last, slot);
        // The end is tested before the colon is read, so a piece of digits alone does not read
        // past its last character. Slots above 255 are refused because the cast below would wrap
        // 256 to 0.
        if (r.ec != std::errc() || slot > 255 || r.ptr == last || *r.ptr != ':') return std::nullopt;
        std::uint32_t part = 0;
        const char* hexStart = r.ptr + 1;
        r = std::from_chars(hexStart, last, part, 16);
        if (r.ec != std::errc() || r.ptr != last || part == 0) return std::nullopt;
        parts.emplace_back(static_cast<std::uint8_t>(slot), part);
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// True for an empty text, so callers check the length themselves.
bool digitsWithin(std::string_view text, char highest) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return c >= '0' && c <= highest; });
}

}  // namespace

// Fields at their default or without content are left out, and fromText fills them in. The sum
// line must come last, since it covers every byte before it.
std::string CareerState::toText() const {
    std::string text = "velk-career " + std::to_string(kSaveVersion) + "\n";
    text += "cash " + moneyText(cash) + "\n";
    text += "earned " + moneyText(earned) + "\n";
    text += "spent " + moneyText(spent) + "\n";
    // Written only for an inactive career; a save without this line is read as active.
    if (!active) text += "active 0\n";
    text += "car " + (car.empty() ? std::string("-") : car) + "\n";
    text += "difficulty " + std::to_string(difficulty) + "\n";
    // The limits match the fields: 7 is all three level bits set, 3 the highest level, 5 the
    // highest status fromText accepts.
    text += "bought " + digits(bought, 7) + "\n";
    text += "levels " + digits(levels, 3) + "\n";
    text += "status " + digits(status, 5) + "\n";
    // An empty list would leave the key without a value, and the reader would take the next key
    // for it.
    if (!garage.parts.empty()) text += "parts " + listText(garage.parts) + "\n";
    if (!garage.owned.empty())
        text += "owned " + listText(std::vector<GaragePart>(garage.owned.begin(), garage.owned.end())) + "\n";
    for (const auto& [name, parts] : garage.rides)
        if (!parts.empty()) text += "ride " + name + " " + listText(parts) + "\n";
    char sum[16];
    std::snprintf(sum, sizeof sum, "%08x", static_cast<unsigned>(fnv1a(text)));
    return text + std::string(kSumKey) + sum + "\n";
}

// Everything is read into locals and checked first, and the members are assigned only after the
// last check, so a refused text leaves the career unchanged.
bool CareerState::fromText(std::string_view text) {
    // The last occurrence is taken, so the same letters earlier in the text, for instance at the
    // end of a ride name, are not mistaken for the sum line.
    const std::size_t sumAt = text.rfind(kSumKey);
    if (sumAt == std::string_view::npos) return false;
    const std::string_view sumText = text.substr(sumAt + kSumKey.size());
    std::uint32_t sum = 0;
    const auto parsed = std::from_chars(sumText.data(), sumText.data() + sumText.size(), sum, 16);
    // Only the hex digits are read; what follows them, such as the line break, is not looked at.
    if (parsed.ec != std::errc() || sum != fnv1a(text.substr(0, sumAt))) return false;

    const std::vector<std::string_view> t = tokens(text.substr(0, sumAt));
    if (t.size() < 2 || t[0] != "velk-career" || wholeInteger(t[1]) != std::optional<std::int64_t>(kSaveVersion))
        return false;

    // These values stand for lines the save does not have. The car has no default because its line
    // is required.
    std::int64_t readActive = 1, readDifficulty = 1;
    float readCash = 0, readEarned = 0, readSpent = 0;
    std::optional<std::string_view> readCar;
    std::string_view readStatus, readBought, readLevels;
    Garage readGarage;

    std::size_t i = 2;
    // Gives nothing at the end of the tokens, so a key without a value fails the load.
    auto value = [&]() -> std::optional<std::string_view> {
        if (i >= t.size()) return std::nullopt;
        return t[i++];
    };
    while (i < t.size()) {
        const std::string_view key = t[i++];
        if (key == "active" || key == "difficulty") {
            const auto v = value();
            const auto n = v ? wholeInteger(*v) : std::nullopt;
            if (!n) return false;
            (key == "active" ? readActive : readDifficulty) = *n;
        } else if (key == "cash" || key == "earned" || key == "spent") {
            const auto v = value();
            const auto f = v ? wholeFloat(*v) : std::nullopt;
            if (!f) return false;
            (key == "cash" ? readCash : key == "earned" ? readEarned : readSpent) = *f;
        } else if (key == "car" || key == "status" || key == "bought" || key == "levels") {
            const auto v = value();
            if (!v) return false;
            if (key == "car") readCar = *v;
            else (key == "status" ? readStatus : key == "bought" ? readBought : readLevels) = *v;
        } else if (key == "parts" || key == "owned") {
            const auto v = value();
            const auto list = v ? partList(*v) : std::nullopt;
            if (!list) return false;
            // A repeated parts line replaces the earlier one, while owned lines add up.
            if (key == "parts") readGarage.parts = *list;
            else readGarage.owned.insert(list->begin(), list->end());
        } else if (key == "ride") {
            // Name and list are taken in separate statements because their order in the text
            // matters. A second ride line with the same name replaces the first.
            const auto name = value();
            const auto v = value();
            const auto list = v ? partList(*v) : std::nullopt;
            if (!name || !list) return false;
            readGarage.rides[std::string(*name)] = *list;
        }
        // Any other key reads nothing: its value is taken as the next key.
    }

    // The status line must be there in full length; bought and levels below may be missing, but
    // not shorter or longer than expected.
    if (readStatus.size() != kEventStatusCount || !digitsWithin(readStatus, '5')) return false;
    if (!readCar) return false;
    if (!(readBought.empty() || (readBought.size() == kUpgradeCategoryCount && digitsWithin(readBought, '7')))) return false;
    if (!(readLevels.empty() || (readLevels.size() == kPerformanceLevelCount && digitsWithin(readLevels, '3'))))
        return false;

    // Cleared first because the loop does nothing when the line was missing, and old values would
    // stay.
    bought.fill(0);
    for (std::size_t k = 0; k < readBought.size(); ++k) bought[k] = static_cast<std::uint8_t>(readBought[k] - '0');
    levels.fill(0);
    for (std::size_t k = 0; k < readLevels.size(); ++k) levels[k] = readLevels[k] - '0';
    for (std::size_t k = 0; k < status.size(); ++k) status[k] = static_cast<std::uint8_t>(readStatus[k] - '0');
    cash = readCash;
    earned = readEarned;
    spent = readSpent;
    // "-" stands for an empty name, which a token cannot hold.
    car = *readCar == "-" ? std::string() : std::string(*readCar);
    // Clamped while still 64 bits wide: 7 becomes 2, and a huge number cannot wrap into the valid
    // range.
    difficulty = static_cast<std::int32_t>(std::clamp<std::int64_t>(readDifficulty, 0, 2));
    active = readActive != 0;
    garage = std::move(readGarage);
    // An inactive career holds no car, even if the save names one.
    if (!active) car.clear();
    return true;
}

}  // namespace velk
