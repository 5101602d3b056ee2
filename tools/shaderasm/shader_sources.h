#pragma once
// Where the world's five programs and the race's post program are kept, in
// program order, and how their token arrays are named in the generated source.
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace velk::shaderasm {

struct ProgramFiles {
    const char* vertex;
    const char* pixel;
};

inline constexpr std::array<ProgramFiles, 5> kProgramFiles{{
    {"unlit.vsh", "unlit.psh"},
    {"mirror.vsh", "mirror.psh"},
    {"lamp.vsh", "lamp.psh"},
    {"lamp_mirror.vsh", "lamp_mirror.psh"},
    {"skinned.vsh", "skinned.psh"},
}};

// The race's effects frame: the four-tap program, and the same vertex side
// with pixel sides that read tap 0 alone and taps 0 and 1; each under the
// name of the function that hands it out.
struct NamedProgram {
    const char* function;
    ProgramFiles files;
};
inline constexpr std::array<NamedProgram, 3> kPostPrograms{{
    {"postProgramCode", {"post.vsh", "post.psh"}},
    {"postCopyProgramCode", {"post.vsh", "post_copy.psh"}},
    {"postMixProgramCode", {"post.vsh", "post_mix.psh"}},
}};

inline std::string readSource(const std::string& folder, const std::string& file) {
    std::ifstream in(folder + "/" + file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + folder + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "lamp_mirror.vsh" -> "kLampMirrorVs"
inline std::string arrayName(const std::string& file) {
    std::string name = "k";
    bool upper = true;
    const std::size_t dot = file.find('.');
    for (std::size_t i = 0; i < dot; ++i) {
        if (file[i] == '_') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(file[i] - 'a' + 'A') : file[i];
        upper = false;
    }
    return name + (file.substr(dot + 1) == "vsh" ? "Vs" : "Ps");
}

}  // namespace velk::shaderasm
