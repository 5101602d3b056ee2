/*
 * Looks up and loads car files from a folder on disk or from a map in memory, and puts file paths
 * in front of error messages.
 */
#include "engine/vehicle/car_files.h"

#include "common/paths.h"
#include "common/platform.h"
#include "engine/data/file_access.h"

#include <stdexcept>

namespace velk {

bool GameFolderFiles::exists(const std::string& relativePath) const {
    return platform::fileExists(joinPath(folder_, relativePath));
}

ChunkFile GameFolderFiles::load(const std::string& relativePath) const {
    return loadChunkFile(joinPath(folder_, relativePath));
}

void rethrowWithPath(const std::string& path, const std::string& message) {
    // Matches only at the start of the message, so a path already in front isn't doubled.
    if (message.rfind(path, 0) == 0) throw std::runtime_error(message);
    throw std::runtime_error(path + ": " + message);
}

ChunkFile MemoryCarFiles::load(const std::string& relativePath) const {
    // The name must match the stored key exactly, including case and slashes.
    const auto found = files_.find(relativePath);
    // The file layer's wording for a file that is not there.
    if (found == files_.end()) throw std::runtime_error("Datei nicht lesbar: " + relativePath);
    return ChunkFile(relativePath, found->second);
}

}  // namespace velk
