#pragma once
#include "engine/app/mode.h"

#include <string>
#include <vector>

namespace velk::app {

// The file-name variants under which the game ships a movie, in the order they
// are tried.
std::vector<std::string> movieCandidates(const std::string& name);

// Turns movie names into the files found in the game's "Movies" folder. Names
// without a file are logged and left out; when none remains the result is
// `next` itself.
ModeRequest buildMovieRequest(const std::string& gameFolder, const std::vector<std::string>& names,
                              const ModeRequest& next);

}  // namespace velk::app
