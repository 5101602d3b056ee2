#pragma once
// Every program the engine carries with the source files it is assembled
// from, for the checks that compare the committed tokens with their sources.
#include "engine/render/shader_code.h"
#include "tools/shaderasm/shader_sources.h"

#include <utility>
#include <vector>

namespace velk::shaderasm {

inline std::vector<std::pair<ProgramFiles, ShaderProgramCode>> programsWithSources() {
    std::vector<std::pair<ProgramFiles, ShaderProgramCode>> programs;
    for (std::size_t i = 0; i < kWorldProgramCount; ++i) programs.emplace_back(kProgramFiles[i], worldProgramCode()[i]);
    programs.emplace_back(kPostPrograms[0].files, postProgramCode());
    programs.emplace_back(kPostPrograms[1].files, postCopyProgramCode());
    programs.emplace_back(kPostPrograms[2].files, postMixProgramCode());
    return programs;
}

}  // namespace velk::shaderasm
