#pragma once
// Where the car catalog and the car assembly read their files: the game folder,
// or a set of files in memory for tests and the fuzzer. Paths are relative to
// the game folder and use the game's backslashes ("Cars\\RX7\\GEOMETRY.BIN").
#include "engine/data/chunk.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace velk {

class CarFileSource {
public:
    virtual ~CarFileSource() = default;
    virtual bool exists(const std::string& relativePath) const = 0;
    // The whole file; a file that cannot be read raises the file layer's error.
    virtual ChunkFile load(const std::string& relativePath) const = 0;
};

class GameFolderFiles final : public CarFileSource {
public:
    explicit GameFolderFiles(std::string gameFolder) : folder_(std::move(gameFolder)) {}
    bool exists(const std::string& relativePath) const override;
    // Decompressed first when the file is a JDLZ archive; errors name the full path.
    ChunkFile load(const std::string& relativePath) const override;

private:
    std::string folder_;
};

// Files taken as they are (never decompressed), named by their relative path.
class MemoryCarFiles final : public CarFileSource {
public:
    void put(const std::string& relativePath, std::vector<std::uint8_t> bytes) {
        files_[relativePath] = std::move(bytes);
    }
    bool exists(const std::string& relativePath) const override { return files_.count(relativePath) != 0; }
    ChunkFile load(const std::string& relativePath) const override;

private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

[[noreturn]] void rethrowWithPath(const std::string& path, const std::string& message);

// Runs `read(file)`; an error about the file's contents that does not name
// the file yet is raised again with the file's path and ": " in front.
template <class Read>
auto readCarFile(const ChunkFile& file, Read&& read) -> decltype(read(file)) {
    try {
        return read(file);
    } catch (const std::runtime_error& error) {
        rethrowWithPath(file.path, error.what());
    } catch (const DataRangeError& error) {
        rethrowWithPath(file.path, error.what());
    }
}

}  // namespace velk
