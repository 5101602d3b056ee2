#pragma once
// The command line of a probe program, as UTF-8 words without the program.
#include "common/wide_text.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

namespace velk {

inline std::vector<std::string> probeArguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(toUtf8(std::wstring_view(wide[i])));
    LocalFree(wide);
    return args;
}

// The word after `name`, or empty.
inline std::string valueAfter(const std::vector<std::string>& args, std::string_view name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return {};
}

}  // namespace velk
