#pragma once
// UTF-8 <-> UTF-16 at the Windows API boundary. Invalid input is replaced, never
// rejected, so a stray byte in a path cannot end a run.
#include <string>
#include <string_view>

namespace velk {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

}  // namespace velk
