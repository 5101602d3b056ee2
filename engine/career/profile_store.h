#pragma once
// Player profiles: a short list of names in a folder, one career save per
// name, most recently used first. Every file is written through a temporary
// file and a rename, so a failed write leaves the earlier file as it was.
#include <string>
#include <string_view>
#include <vector>

namespace velk {

struct CareerState;

inline constexpr std::size_t kProfilesMax = 30;

enum CreateResult : int {
    kProfileCreated = 0,
    kProfileListFull = 1,
    kProfileExists = 2,
    kProfileNameInvalid = 3,
    kProfileNotWritable = 4,
};

// 1 to 12 characters, each a digit or an ASCII letter.
bool isValidProfileName(std::string_view name);

// The names of a profiles.txt text by the list's rules.
std::vector<std::string> parseProfileList(std::string_view text);

class ProfileStore {
public:
    // Reads folder + profiles.txt; a file that cannot be read gives no names.
    ProfileStore(std::string folder, std::string legacySave);

    std::size_t count() const { return names_.size(); }
    const std::vector<std::string>& names() const { return names_; }
    const std::string& current() const { return current_; }
    const std::string& folder() const { return folder_; }

    int create(const std::string& name, CareerState& state);
    bool choose(const std::string& name, CareerState& state);
    bool remove(const std::string& name);
    bool saveCareer(const CareerState& state);

    // The save file of a profile name.
    std::string savePath(const std::string& name) const;

private:
    // The listed spelling of a name compared without case, or none.
    const std::string* find(const std::string& name) const;
    bool writeList() const;
    void loadInto(const std::string& name, CareerState& state) const;

    std::string folder_;
    std::string legacySave_;
    std::vector<std::string> names_;
    std::string current_;
};

}  // namespace velk
