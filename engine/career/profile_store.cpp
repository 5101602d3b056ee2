/*
 * Manages player profiles as a name list in `profiles.txt` plus one save text per name. The list
 * is kept with the last used profile first, and `create` and `choose` both put their profile in
 * front, write the list, make the profile current and then load its career into the caller's
 * state. `saveCareer` writes to whichever profile is current, so one of the two has to succeed
 * before anything can be saved.
 */
#include "engine/career/profile_store.h"

#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"
#include "engine/career/career_state.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velk {
namespace {

constexpr std::size_t kNameLengthMax = 12;

// The host's path object for a UTF-8 path, so names outside ASCII reach
// the Windows calls as wide text.
std::filesystem::path fsPath(const std::string& path) {
    const std::string host = platform::hostPath(path);
    return std::filesystem::path(std::u8string(host.begin(), host.end()));
}

// Compares without regard to ASCII case, so "Max" and "MAX" are one profile. On a file system that
// ignores case they would also share one save file. Names of different length do not match.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return fold(x) == fold(y);
    });
}

}  // namespace

// A name becomes part of a file name in `savePath`, so only ASCII letters and digits pass;
// separators, dots and spaces are refused.
bool isValidProfileName(std::string_view name) {
    if (name.empty() || name.size() > kNameLengthMax) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

std::vector<std::string> parseProfileList(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // The `<=` lets the loop handle a last line without a newline. After a closing newline it sees
    // one empty line, which the name check drops.
    while (start <= text.size() && names.size() < kProfilesMax) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const bool listed = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, line); });
        // Invalid and repeated lines are skipped without an error and the first spelling stays:
        // "Max", "MAX", "Bob" gives Max and Bob.
        if (isValidProfileName(line) && !listed) names.emplace_back(line);
        start = end + 1;
    }
    return names;
}

ProfileStore::ProfileStore(std::string folder, std::string legacySave)
    : folder_(std::move(folder)), legacySave_(std::move(legacySave)) {
    // A list that cannot be read leaves the store without names.
    if (const auto text = platform::readTextFile(joinPath(folder_, "profiles.txt"))) names_ = parseProfileList(*text);
}

std::string ProfileStore::savePath(const std::string& name) const {
    return joinPath(folder_, "profile-" + name + ".txt");
}

const std::string* ProfileStore::find(const std::string& name) const {
    for (const std::string& n : names_)
        if (sameName(n, name)) return &n;
    return nullptr;
}

bool ProfileStore::writeList() const {
    std::string text;
    for (const std::string& n : names_) text += n + "\n";
    return platform::replaceFileAtomically(joinPath(folder_, "profiles.txt"), text);
}

void ProfileStore::loadInto(const std::string& name, CareerState& state) const {
    // Resetting first means a profile without a readable save starts from defaults instead of
    // inheriting the previous profile's progress.
    state.reset();
    const std::string path = savePath(name);
    const auto text = platform::readTextFile(path);
    if (!text || state.fromText(*text)) return;
    state.reset();
    // The next `saveCareer` writes over the unusable file, so its text is copied aside first.
    const bool copied = platform::replaceFileAtomically(path + ".bad", *text);
    logLine("Profil %s: Spielstand unbrauchbar (Version oder Prüfsumme)%s", name.c_str(),
            copied ? ", Kopie mit .bad" : "");
}

int ProfileStore::create(const std::string& name, CareerState& state) {
    if (names_.size() >= kProfilesMax) return kProfileListFull;
    if (find(name) != nullptr) return kProfileExists;
    if (!isValidProfileName(name)) return kProfileNameInvalid;

    std::error_code ignored;
    // The error is ignored because a missing folder shows up below as a failed write.
    std::filesystem::create_directories(fsPath(folder_), ignored);

    const std::string save = savePath(name);
    // The old single save is handed only to the first profile, while no list exists yet, and not
    // if a save under that name is already there. A failed copy returns before the list is
    // touched.
    if (!platform::fileExists(joinPath(folder_, "profiles.txt")) && !legacySave_.empty() &&
        platform::fileExists(legacySave_) && !platform::fileExists(save)) {
        const auto text = platform::readTextFile(legacySave_);
        if (!text || !platform::replaceFileAtomically(save, *text)) {
            logLine("Profil %s: Spielstand %s nicht kopierbar", name.c_str(), legacySave_.c_str());
            return kProfileNotWritable;
        }
        logLine("Profil %s: übernimmt den Spielstand %s (die Datei bleibt)", name.c_str(), legacySave_.c_str());
    }

    names_.insert(names_.begin(), name);
    if (!writeList()) {
        // Takes the name out again so the list in memory matches the one on disk.
        names_.erase(names_.begin());
        logLine("Profil %s: %s nicht schreibbar", name.c_str(), folder_.c_str());
        return kProfileNotWritable;
    }
    current_ = name;
    loadInto(name, state);
    logLine("Profil %s angelegt", name.c_str());
    return kProfileCreated;
}

bool ProfileStore::choose(const std::string& name, CareerState& state) {
    const auto it = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return sameName(n, name); });
    if (it == names_.end()) return false;
    // Moves the chosen name to the front and keeps the order of the rest: A, B, C with C chosen
    // becomes C, A, B.
    std::rotate(names_.begin(), it, it + 1);
    // A failed write costs only the stored order, so the profile is loaded anyway.
    if (!writeList()) logLine("Profil: Reihenfolge nicht gespeichert (%s)", folder_.c_str());
    // Takes the listed spelling, not the caller's: choosing "max" opens the file of "Max".
    current_ = names_.front();
    loadInto(current_, state);
    logLine("Profil %s geladen", current_.c_str());
    return true;
}

bool ProfileStore::remove(const std::string& name) {
    const auto it = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return sameName(n, name); });
    if (it == names_.end()) return false;
    // A copy, since erasing the entry invalidates the iterator while the name is still needed.
    const std::string listed = *it;
    const std::string save = savePath(listed);
    if (platform::fileExists(save)) {
        std::error_code error;
        // If the save cannot be deleted, the profile stays listed and current.
        if (!std::filesystem::remove(fsPath(save), error) || error) return false;
    }
    names_.erase(it);
    // With no current profile left, `saveCareer` refuses to write, so the deleted save is not
    // created again.
    if (sameName(current_, listed)) current_.clear();
    logLine("Profil %s gelöscht", listed.c_str());
    return writeList();
}

bool ProfileStore::saveCareer(const CareerState& state) {
    if (current_.empty()) return false;
    const std::string path = savePath(current_);
    const bool ok = platform::replaceFileAtomically(path, state.toText());
    logLine("Karriere: %s %s", ok ? "gespeichert in" : "nicht schreibbar:", path.c_str());
    return ok;
}

}  // namespace velk
