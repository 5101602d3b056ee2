#pragma once
// An assembler for the part of the shader model 2 assembly language the
// engine's programs use (vs_2_0 and ps_2_0), producing the token stream that
// IDirect3DDevice9::CreateVertexShader and CreatePixelShader take. It keeps
// the build free of any vendor tool: the sources are assembled when they
// change and the result is committed beside them.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velk::shaderasm {

class AssemblyError : public std::runtime_error {
public:
    AssemblyError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

// The tokens of one program; throws AssemblyError on anything it does not know.
std::vector<std::uint32_t> assemble(std::string_view source);

}  // namespace velk::shaderasm
