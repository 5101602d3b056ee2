/*
 * Checks the shader assembler and the shader token arrays that are built into the engine. One test
 * assembles the source files again and compares them with the stored arrays, so a changed source
 * without regenerated tokens is noticed. The others feed short sources to assemble() and expect
 * either an exact token sequence or an AssemblyError that carries the right line.
 */
#include "engine/render/shader_code.h"
#include "tools/shaderasm/shader_assembler.h"
#include "tools/shaderasm/program_list.h"
#include "tools/shaderasm/shader_sources.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velk {
namespace {

using shaderasm::assemble;
using Tokens = std::vector<std::uint32_t>;

TEST(ShaderCode, CommittedTokensMatchTheirSources) {
    for (const auto& [files, code] : shaderasm::programsWithSources()) {
        // Sources are read from the directory that the build passes in as VELK_SHADER_DIR, so the
        // test needs the source tree at run time.
        const Tokens vs = assemble(shaderasm::readSource(VELK_SHADER_DIR, files.vertex));
        const Tokens ps = assemble(shaderasm::readSource(VELK_SHADER_DIR, files.pixel));
        // The stored code is a bare pointer with a token count, and copying it into a vector lets
        // lengths and contents be compared together.
        EXPECT_EQ(Tokens(code.vertex, code.vertex + code.vertexTokens), vs) << files.vertex << ": run scripts/shaders";
        EXPECT_EQ(Tokens(code.pixel, code.pixel + code.pixelTokens), ps) << files.pixel << ": run scripts/shaders";
    }
}

TEST(ShaderAssembler, EncodesInstructionsAsTheDeviceReadsThem) {
    struct Case {
        const char* source;
        // The sequence runs from the version token to the end token 0x0000FFFF. In 0x02000001 the
        // low part is the instruction, mov, and the 2 in the top byte counts the tokens that
        // follow. An indexed constant adds one: c17[a0.x] sets 0x2000 beside the register number
        // 0x11 and appends 0xB0000000, so dp4 counts 4 instead of 3. A swizzle takes two bits per
        // component, lowest first: yzxw is 1, 2, 0, 3, which gives 0xC9.
        Tokens tokens;
    } cases[] = {
        {"vs_2_0\nmov r0, c0", {0xFFFE0200, 0x02000001, 0x800F0000, 0xA0E40000, 0x0000FFFF}},
        {"vs_2_0\ndp4 oPos.x, v0, c3", {0xFFFE0200, 0x03000009, 0xC0010000, 0x90E40000, 0xA0E40003, 0x0000FFFF}},
        {"vs_2_0 ; comment\nadd oT1.xy, -r2.yzxw, c4.x // too",
         {0xFFFE0200, 0x03000002, 0xE0030001, 0x81C90002, 0xA0000004, 0x0000FFFF}},
        {"vs_2_0\ndcl_texcoord1 v3", {0xFFFE0200, 0x0200001F, 0x80010005, 0x900F0003, 0x0000FFFF}},
        {"vs_2_0\ndcl_blendindices v5", {0xFFFE0200, 0x0200001F, 0x80000002, 0x900F0005, 0x0000FFFF}},
        {"vs_2_0\nmova a0.x, r0.y", {0xFFFE0200, 0x0200002E, 0xB0010000, 0x80550000, 0x0000FFFF}},
        {"vs_2_0\ndp4 r1.x, v0, c17[a0.x]",
         {0xFFFE0200, 0x04000009, 0x80010001, 0x90E40000, 0xA0E42011, 0xB0000000, 0x0000FFFF}},
        {"vs_2_0\nmov r1, c[a0.x + 20]", {0xFFFE0200, 0x03000001, 0x800F0001, 0xA0E42014, 0xB0000000, 0x0000FFFF}},
        {"vs_2_0\ndef c95, 0.5, 1, 0, -2",
         {0xFFFE0200, 0x05000051, 0xA00F005F, 0x3F000000, 0x3F800000, 0x00000000, 0xC0000000, 0x0000FFFF}},
        {"ps_2_0\ndcl t1.xy\ndcl_2d s2\ndcl_cube s3",
         {0xFFFF0200, 0x0200001F, 0x80000000, 0xB0030001, 0x0200001F, 0x90000000, 0xA00F0802, 0x0200001F,
          0x98000000, 0xA00F0803, 0x0000FFFF}},
        {"ps_2_0\ntexld r0, t0, s0\ntexldp r1, t1, s1\nmov_sat oC0, r0",
         {0xFFFF0200, 0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40800, 0x03010042, 0x800F0001, 0xB0E40001,
          0xA0E40801, 0x02000001, 0x801F0800, 0x80E40000, 0x0000FFFF}},
    };
    for (const Case& c : cases) EXPECT_EQ(assemble(c.source), c.tokens) << c.source;
}

TEST(ShaderAssembler, RefusesWhatItDoesNotKnowWithTheLine) {
    struct Case {
        const char* source;
        // Lines count from 1 and blank lines count too, which is why the case with an empty second
        // line expects 3.
        int line;
    } cases[] = {
        {"mov r0, c0", 1},                       // no version yet
        {"vs_2_0\nfoo r0, r1", 2},               // unknown instruction
        {"vs_2_0\nmov r0", 2},                   // operand count
        {"vs_2_0\nmov r0.yx, r1", 2},            // mask out of order
        {"vs_2_0\nmov r0, r1.xyzwx", 2},         // swizzle too long
        {"vs_2_0\nmov r0, t0", 2},               // t registers in a vertex shader
        {"vs_2_0\n\nmov r0, c[a0.y]", 3},        // only a0.x addresses
        {"vs_2_0\ndcl v0", 2},                   // vertex input without usage
        {"vs_2_0\ndcl_bogus v0", 2},             // unknown usage
        {"vs_2_0\nmov r5000, c0", 2},            // register number
        {"ps_2_0\ndef c0, 1, 2, 3", 2},          // four numbers
        {"vs_2_0\nvs_2_0", 2},                   // second version
        {"", 1},                                 // nothing at all
    };
    for (const Case& c : cases) {
        try {
            assemble(c.source);
            ADD_FAILURE() << "assembled: " << c.source;
        } catch (const shaderasm::AssemblyError& error) {
            // Just the line number is compared; the message text is printed on a mismatch but may
            // change freely.
            EXPECT_EQ(error.line(), c.line) << c.source << ": " << error.what();
        }
    }
}

}  // namespace
}  // namespace velk
