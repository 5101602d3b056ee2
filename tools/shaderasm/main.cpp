// velk-shaderasm <shader folder> <output .cpp>: assembles the world's shader
// and post programs and writes their token arrays as C++ source (scripts/shaders).
#include "tools/shaderasm/shader_assembler.h"
#include "tools/shaderasm/shader_sources.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velk-shaderasm <shader folder> <output .cpp>\n");
        return 2;
    }
    try {
        std::ostringstream out;
        out << "// Written by velk-shaderasm from engine/render/shaders; do not edit.\n"
               "#include \"engine/render/shader_code.h\"\n\nnamespace velk {\nnamespace {\n\n";
        std::vector<velk::shaderasm::ProgramFiles> programs(velk::shaderasm::kProgramFiles.begin(),
                                                            velk::shaderasm::kProgramFiles.end());
        for (const auto& post : velk::shaderasm::kPostPrograms) programs.push_back(post.files);
        std::set<std::string> written;  // programs may share a side
        for (const auto& program : programs) {
            for (const char* file : {program.vertex, program.pixel}) {
                if (!written.insert(file).second) continue;
                const std::string source = velk::shaderasm::readSource(argv[1], file);
                std::vector<std::uint32_t> tokens;
                try {
                    tokens = velk::shaderasm::assemble(source);
                } catch (const std::exception& error) {
                    throw std::runtime_error(std::string(file) + ": " + error.what());
                }
                out << "constexpr std::uint32_t " << velk::shaderasm::arrayName(file) << "[] = {";
                for (std::size_t i = 0; i < tokens.size(); ++i) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "0x%08X", tokens[i]);
                    out << (i % 6 == 0 ? "\n    " : " ") << hex << ",";
                }
                out << "\n};\n\n";
            }
        }
        out << "}  // namespace\n\nconst std::array<ShaderProgramCode, kWorldProgramCount>& worldProgramCode() {\n"
               "    static const std::array<ShaderProgramCode, kWorldProgramCount> code{{\n";
        for (const auto& program : velk::shaderasm::kProgramFiles) {
            const std::string vs = velk::shaderasm::arrayName(program.vertex);
            const std::string ps = velk::shaderasm::arrayName(program.pixel);
            out << "        {" << vs << ", std::size(" << vs << "), " << ps << ", std::size(" << ps << ")},\n";
        }
        out << "    }};\n    return code;\n}\n";
        for (const auto& post : velk::shaderasm::kPostPrograms) {
            const std::string vs = velk::shaderasm::arrayName(post.files.vertex);
            const std::string ps = velk::shaderasm::arrayName(post.files.pixel);
            out << "\nconst ShaderProgramCode& " << post.function << "() {\n    static const ShaderProgramCode code{" << vs
                << ", std::size(" << vs << "), " << ps << ", std::size(" << ps << ")};\n    return code;\n}\n";
        }
        out << "\n}  // namespace velk\n";
        std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file) throw std::runtime_error(std::string("cannot write ") + argv[2]);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velk-shaderasm: %s\n", error.what());
        return 1;
    }
}
