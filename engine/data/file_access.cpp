/*
 * Reads files from disk, whole or by range, and turns whole ones into chunk files. A chunk file's
 * bytes are read completely, then decompressed if they carry the JDLZ mark, and finally moved into
 * the result together with the path. Range reads go through a reader that opens its file on first
 * use and keeps handle and size for later calls. Failures of opening, seeking or reading throw
 * runtime errors that name the path.
 */
#include "engine/data/file_access.h"

#include "common/platform.h"
#include "engine/data/jdlz.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace velk {
namespace {

// Lets `unique_ptr` close the file on every exit, including a throw; it does not call the deleter
// for a null handle.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// 64-bit positions: the 32-bit Windows run-time's ftell stops at 2 GiB.
bool seekTo(std::FILE* file, std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

std::int64_t tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<std::int64_t>(ftello(file));
#endif
}

// A POSIX fopen opens folders too; reading one is still no file to read.
bool isFolder([[maybe_unused]] std::FILE* file) {
#ifdef _WIN32
    return false;
#else
    struct stat info {};
    // A failed `fstat` counts as "not a folder", which leaves the error to the seek or read that
    // follows.
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

// Every view of a file's bytes has a 32-bit length, and a 32-bit process
// cannot hold a buffer beyond PTRDIFF_MAX.
constexpr std::uint64_t kMaxFileSize = std::min<std::uint64_t>(UINT32_MAX, PTRDIFF_MAX);

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(platform::openFile(path, "rb"));
    if (!file || isFolder(file.get())) throw std::runtime_error("Datei nicht lesbar: " + path);
    if (!seekTo(file.get(), 0, SEEK_END)) throw std::runtime_error("Dateigröße unbekannt: " + path);
    const std::int64_t size = tell(file.get());
    // The size query left the position at the end, so without this seek back the read would get
    // nothing. Ruling out negative sizes here also keeps the cast below from turning -1 into a
    // huge number.
    if (size < 0 || !seekTo(file.get(), 0, SEEK_SET)) throw std::runtime_error("Dateigröße unbekannt: " + path);
    if (static_cast<std::uint64_t>(size) > kMaxFileSize) throw std::runtime_error("Datei zu groß: " + path);

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file skips the read and yields an empty vector; a short read throws instead of
    // returning a zero-filled tail.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw std::runtime_error("Datei unvollständig gelesen: " + path);
    return bytes;
}

std::vector<std::uint8_t> readFileRange(const std::string& path, std::uint64_t offset, std::uint32_t length) {
    return FileRangeReader(path).read(offset, length);
}

FileRangeReader::~FileRangeReader() {
    if (file_) std::fclose(file_);
}

// Every call seeks from the start of the file, so ranges may be read in any order. The length is
// compared with what remains after the offset, which cannot wrap: of 100 bytes, 20 from offset 90
// are refused because only 10 remain.
std::vector<std::uint8_t> FileRangeReader::read(std::uint64_t offset, std::uint32_t length) {
    if (!file_) {
        std::unique_ptr<std::FILE, FileCloser> file(platform::openFile(path_, "rb"));
        if (!file || isFolder(file.get())) throw std::runtime_error("Datei nicht lesbar: " + path_);
        if (!seekTo(file.get(), 0, SEEK_END)) throw std::runtime_error("Dateigröße unbekannt: " + path_);
        const std::int64_t size = tell(file.get());
        if (size < 0) throw std::runtime_error("Dateigröße unbekannt: " + path_);
        size_ = static_cast<std::uint64_t>(size);
        // Ownership passes to the member only once the size is known; after an earlier failure
        // `file_` is still null and the next call opens the file again.
        file_ = file.release();
    }
    const auto beyondEnd = [&] {
        return std::runtime_error(path_ + ": Block bei " + std::to_string(offset) + " (" + std::to_string(length) +
                                  " Byte) liegt hinter dem Dateiende");
    };
    // Checked before anything is allocated.
    if (offset > size_ || length > size_ - offset) throw beyondEnd();
    if (!seekTo(file_, static_cast<std::int64_t>(offset), SEEK_SET))
        throw std::runtime_error("Dateigröße unbekannt: " + path_);
    std::vector<std::uint8_t> bytes(length);
    if (length != 0 && std::fread(bytes.data(), 1, length, file_) != length) throw beyondEnd();
    return bytes;
}

ChunkFile makeChunkFile(std::string path, std::vector<std::uint8_t> bytes) {
    if (bytes.size() > kMaxFileSize) throw std::runtime_error("Datei zu groß: " + path);
    if (isJdlz(bytes.data(), bytes.size())) {
        try {
            bytes = decompressJdlz(bytes.data(), bytes.size());
        } catch (const std::runtime_error& error) {
            // The decompressor knows no path, so its message is rethrown with the path in front.
            throw std::runtime_error(path + ": " + error.what());
        }
    }
    return ChunkFile(std::move(path), std::move(bytes));
}

ChunkFile loadChunkFile(const std::string& path) { return makeChunkFile(path, readWholeFile(path)); }

}  // namespace velk
