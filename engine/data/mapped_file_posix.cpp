/*
 * Opens a file read-only, measures it and maps its whole length as one private view. The
 * constructor either ends with descriptor, base and size all set for the destructor to release, or
 * throws with the descriptor already closed. An empty file keeps its descriptor but has a null
 * base and size 0.
 */
#include "engine/data/mapped_file.h"

#include "common/platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velk {
namespace {

// The Windows build's messages, with this system's own error number and text.
[[noreturn]] void fail(const char* message, int code, const std::string& path) {
    throw std::runtime_error(std::string(message) + " (errno " + std::to_string(code) + ": " + std::strerror(code) +
                             "): " + path);
}

}  // namespace

MappedFile::MappedFile(const std::string& path) : path_(path) {
    const int fd = ::open(platform::hostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Datei nicht lesbar", errno, path);
    file_ = fd;
    try {
        struct stat info {};
        if (::fstat(fd, &info) != 0) fail("Dateigröße unbekannt", errno, path);
        // Windows cannot open a folder as a file; neither does this build.
        if (S_ISDIR(info.st_mode)) fail("Datei nicht lesbar", EISDIR, path);
        if (info.st_size < 0) fail("Dateigröße unbekannt", EINVAL, path);
        // Compared in 64 bits before the narrowing below: 0x7FFFFFFF bytes still pass, while 4 GiB
        // plus one byte is refused instead of being cast to a size of 1.
        if (static_cast<std::uint64_t>(info.st_size) >= 0x80000000u)
            throw std::runtime_error("Datei zu groß zum Einblenden: " + path);
        size_ = static_cast<std::uint32_t>(info.st_size);
        // mmap fails for a length of 0, so an empty file must skip it.
        if (size_ > 0) {
            void* view = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            if (view == MAP_FAILED) fail("Datei nicht einblendbar", errno, path);
            base_ = static_cast<const std::uint8_t*>(view);
            ::posix_madvise(view, size_, POSIX_MADV_SEQUENTIAL);
        }
    } catch (...) {
        ::close(fd);
        // A constructor that throws gets no destructor call, so the descriptor has to be closed
        // before this point.
        throw;
    }
}

MappedFile::~MappedFile() {
    if (base_) ::munmap(const_cast<std::uint8_t*>(base_), size_);
    if (file_ >= 0) ::close(static_cast<int>(file_));
}

}  // namespace velk
