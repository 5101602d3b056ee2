/*
 * Turns movie names into a request for the files that exist. Each name is expanded into
 * candidates, and the first one found in the folder wins, so the order of candidates decides which
 * language plays when several are present.
 */
#include "engine/movie/movie_request.h"

#include "common/log.h"
#include "common/paths.h"
#include "common/platform.h"

#include <memory>

namespace velk::app {

// The plain name comes first. As an example, "a_b_c" then gives "GRa_bc", "FRa_bc" and so on,
// while "drift" gives "GR_drift".
std::vector<std::string> movieCandidates(const std::string& name) {
    std::vector<std::string> candidates{name};
    if (name == "logo_eng") {
        for (const char* language : {"ger", "fre", "ita", "spa", "dut", "swe"})
            candidates.push_back(std::string("logo_") + language);
        return candidates;
    }
    // Localised copies drop every underscore after the first one.
    std::string compact;
    bool seenUnderscore = false;
    for (char c : name) {
        if (c == '_') {
            if (seenUnderscore) continue;
            seenUnderscore = true;
        }
        compact += c;
    }
    const char* separator = name == "drift" ? "_" : "";
    for (const char* code : {"GR", "FR", "IT", "SP"}) candidates.push_back(code + std::string(separator) + compact);
    return candidates;
}

ModeRequest buildMovieRequest(const std::string& gameFolder, const std::vector<std::string>& names,
                              const ModeRequest& next) {
    const std::string folder = joinPath(gameFolder, "Movies");
    std::vector<std::string> files;
    for (const std::string& name : names) {
        // Empty names are passed over without a log entry.
        if (name.empty()) continue;
        bool found = false;
        for (const std::string& candidate : movieCandidates(name)) {
            std::string path = joinPath(folder, candidate + ".mad");
            if (platform::fileExists(path)) {
                files.push_back(std::move(path));
                found = true;
                break;
            }
        }
        if (!found) logLine("Film %s: keine Datei in %s", name.c_str(), folder.c_str());
    }
    if (files.empty()) return next;
    ModeRequest request = plainRequest("movie");
    request.movies = std::move(files);
    // The following request is copied into shared storage, so the caller's object need not outlive
    // the movies.
    request.next = std::make_shared<const ModeRequest>(next);
    return request;
}

}  // namespace velk::app
