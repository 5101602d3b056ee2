#pragma once

namespace velk {

// The environment variable, not any record, is the single truth about an
// unattended run: it is inherited by programs we start and may be set by the
// program that started us.
inline constexpr const char* kBackgroundVariable = "VELK_BACKGROUND";

// True when VELK_BACKGROUND exists, is not empty and is not exactly "0".
bool isBackgroundRun();

}  // namespace velk
