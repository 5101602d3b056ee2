/*
 * Opens a file, creates a read-only mapping object for it and maps one view over its full length.
 * The constructor works on local handles and moves them into the members once nothing can fail any
 * more; the destructor then releases view, mapping and file, skipping whatever was not created.
 */
#include "engine/data/mapped_file.h"

#include "common/wide_text.h"

#include <windows.h>

#include <stdexcept>

namespace velk {
namespace {

[[noreturn]] void fail(const char* message, DWORD code, const std::string& path) {
    throw std::runtime_error(std::string(message) + " (Windows-Fehler " + std::to_string(code) + "): " + path);
}

}  // namespace

MappedFile::MappedFile(const std::string& path) : path_(path) {
    HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) fail("Datei nicht lesbar", GetLastError(), path);
    HANDLE mapping = nullptr;
    try {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size)) fail("Dateigröße unbekannt", GetLastError(), path);
        if (size.QuadPart >= 0x80000000LL) throw std::runtime_error("Datei zu groß zum Einblenden: " + path);
        size_ = static_cast<std::uint32_t>(size.QuadPart);
        // CreateFileMappingW fails on an empty file, so that case keeps a null mapping and a null
        // base.
        if (size_ > 0) {
            // The two zeros for the maximum size make the mapping as large as the file.
            mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
            if (!mapping) fail("Datei nicht einblendbar", GetLastError(), path);
            void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
            if (!view) fail("Datei nicht einblendbar", GetLastError(), path);
            base_ = static_cast<const std::uint8_t*>(view);
        }
    } catch (...) {
        // The destructor does not run after a throw here. No view can be left over, since mapping
        // the view is the last step that fails.
        if (mapping) CloseHandle(mapping);
        CloseHandle(file);
        throw;
    }
    file_ = reinterpret_cast<std::intptr_t>(file);
    mapping_ = mapping;
}

MappedFile::~MappedFile() {
    if (base_) UnmapViewOfFile(base_);
    if (mapping_) CloseHandle(static_cast<HANDLE>(mapping_));
    if (file_ != -1) CloseHandle(reinterpret_cast<HANDLE>(file_));
}

}  // namespace velk
