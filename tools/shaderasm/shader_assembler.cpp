/*
 * Translates vs_2_0 or ps_2_0 assembly into Direct3D shader tokens in one pass over the lines. run
 * passes each line to handle, which strips comments, splits the operands and picks declaration,
 * definition or instruction; these collect parameter tokens, and emit puts the opcode token in
 * front. The version line must come before any other statement, because it sets pixel_, which
 * decides what registers and declarations are accepted. The first error throws with the current
 * line number, so a partial program is never returned.
 */
#include "tools/shaderasm/shader_assembler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>

namespace velk::shaderasm {
namespace {

// Register types of the token format.
enum RegisterType : std::uint32_t {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kAddress = 3,  // vs: a0; ps: t#
    kRastOut = 4,
    kAttrOut = 5,
    kTexCoordOut = 6,
    kColorOut = 8,
    kSampler = 10,
};

// The top bit marks a word as a parameter token and tells it from an opcode token.
constexpr std::uint32_t kParam = 0x80000000u;
constexpr std::uint32_t kRelative = 1u << 13;
// Two bits per component, x lowest: 0xE4 is 3, 2, 1, 0 from the top, which reads x, y, z, w
// unchanged.
constexpr std::uint32_t kIdentitySwizzle = 0xE4u << 16;

struct Opcode {
    std::uint32_t code;
    // Leaves out the destination, so an instruction must have one operand more than this.
    int sources;
};

// Instructions missing from this table are refused. texld and texldp share code 66; instruction()
// tells them apart with a control bit.
const std::map<std::string, Opcode>& opcodes() {
    static const std::map<std::string, Opcode> table{
        {"mov", {1, 1}},   {"add", {2, 2}},  {"sub", {3, 2}},  {"mad", {4, 3}},  {"mul", {5, 2}},
        {"rcp", {6, 1}},   {"rsq", {7, 1}},  {"dp3", {8, 2}},  {"dp4", {9, 2}},  {"min", {10, 2}},
        {"max", {11, 2}},  {"slt", {12, 2}}, {"sge", {13, 2}}, {"exp", {14, 1}}, {"log", {15, 1}},
        {"lrp", {18, 3}},  {"frc", {19, 1}}, {"m4x4", {20, 2}}, {"m4x3", {21, 2}}, {"m3x3", {23, 2}},
        {"pow", {32, 2}},  {"abs", {35, 1}}, {"nrm", {36, 1}}, {"mova", {46, 1}}, {"texld", {66, 2}},
        {"texldp", {66, 2}}, {"cmp", {88, 3}},
    };
    return table;
}

// The numbers are Direct3D's vertex declaration usages, hence the gap between binormal and color.
const std::map<std::string, std::uint32_t>& usages() {
    static const std::map<std::string, std::uint32_t> table{
        {"position", 0}, {"blendweight", 1}, {"blendindices", 2}, {"normal", 3}, {"psize", 4},
        {"texcoord", 5}, {"tangent", 6},     {"binormal", 7},     {"color", 10}, {"fog", 11},
    };
    return table;
}

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, so the character passes through
    // unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Holds the state of one translation. tokens_ is not cleared by run, so each source needs a new
// object; a second run would stop at its version line.
class Assembler {
public:
    std::vector<std::uint32_t> run(std::string_view source) {
        int number = 0;
        std::size_t at = 0;
        while (at <= source.size()) {
            std::size_t end = source.find('\n', at);
            if (end == std::string_view::npos) end = source.size();
            line_ = ++number;
            handle(source.substr(at, end - at));
            at = end + 1;
        }
        if (tokens_.empty()) fail("no version line");
        // The end token that closes every shader.
        tokens_.push_back(0x0000FFFF);
        return tokens_;
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw AssemblyError(line_, message); }

    void handle(std::string_view text) {
        // Both markers are cut in turn, so the text ends at whichever comes first.
        for (std::string_view marker : {"//", ";"})
            if (auto c = text.find(marker); c != std::string_view::npos) text = text.substr(0, c);
        text = trim(text);
        if (text.empty()) return;
        const std::size_t space = text.find_first_of(" \t");
        const std::string word = lower(text.substr(0, space));
        std::vector<std::string> operands;
        if (space != std::string_view::npos) {
            std::string_view rest = trim(text.substr(space));
            // An empty operand between two commas is kept and refused later as a register or
            // number; a comma at the very end adds no operand.
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                operands.emplace_back(trim(rest.substr(0, comma)));
                if (comma == std::string_view::npos) break;
                rest = trim(rest.substr(comma + 1));
            }
        }
        if (word == "vs_2_0" || word == "ps_2_0") {
            // tokens_ doubles as the flag for a version line seen, since that line always adds the
            // first token.
            if (!tokens_.empty()) fail("second version line");
            pixel_ = word[0] == 'p';
            // The high half tells pixel from vertex shader; 0200 is version 2.0.
            tokens_.push_back(pixel_ ? 0xFFFF0200u : 0xFFFE0200u);
            return;
        }
        if (tokens_.empty()) fail("instruction before the version line");
        // Tested by prefix because the usage is part of the word, as in dcl_texcoord2.
        if (word.rfind("dcl", 0) == 0) return declaration(word, operands);
        if (word == "def") return definition(operands);
        instruction(word, operands);
    }

    struct Register {
        std::uint32_t type = 0;
        std::uint32_t number = 0;
        bool relative = false;
    };

    // The format splits the type: its low three bits go to bits 28 to 30, the next two to bits 11
    // and 12. kSampler, 10, becomes 0x20000800.
    static std::uint32_t typeBits(std::uint32_t type) { return ((type & 7u) << 28) | ((type & 0x18u) << 8); }

    // Brackets are handled first, then whole names and two-letter prefixes, and last the single
    // letters. The register kinds that exist in one shader type only are checked here just for t.
    Register parseRegister(std::string name) {
        name = lower(name);
        Register r;
        // Relative addressing: c[a0.x + n] or cN[a0.x].
        if (const auto open = name.find('['); open != std::string::npos) {
            const auto close = name.find(']', open);
            if (close == std::string::npos) fail("missing ]");
            std::string inside = name.substr(open + 1, close - open - 1);
            // Makes "a0.x + 12" and "a0.x+12" the same text for the fixed positions tested below.
            inside.erase(std::remove(inside.begin(), inside.end(), ' '), inside.end());
            if (inside.rfind("a0.x", 0) != 0) fail("only a0.x can address constants");
            std::uint32_t offset = 0;
            if (inside.size() > 4) {
                if (inside[4] != '+') fail("bad relative address");
                offset = number(inside.substr(5));
            }
            const std::string base = name.substr(0, open);
            if (base != "c" && (base.empty() || base[0] != 'c')) fail("only constants are addressed relatively");
            r.type = kConst;
            // Both spellings may be combined: c8[a0.x + 4] gives 12, the same as c[a0.x + 12].
            r.number = (base.size() > 1 ? number(base.substr(1)) : 0) + offset;
            r.relative = true;
            if (close + 1 != name.size()) fail("text after ]");
            return r;
        }
        auto numbered = [&](std::size_t prefix, std::uint32_t type) {
            r.type = type;
            r.number = number(name.substr(prefix));
            return r;
        };
        // oPos and oFog share one register type and differ by number alone. The comma expressions
        // fill r and then return it.
        if (name == "opos") return r.type = kRastOut, r.number = 0, r;
        if (name == "ofog") return r.type = kRastOut, r.number = 1, r;
        if (name == "a0") return r.type = kAddress, r.number = 0, r;
        if (name.rfind("od", 0) == 0) return numbered(2, kAttrOut);
        if (name.rfind("ot", 0) == 0) return numbered(2, kTexCoordOut);
        if (name.rfind("oc", 0) == 0) return numbered(2, kColorOut);
        // An empty name has no first letter, so '?' sends it to the error case.
        switch (name.empty() ? '?' : name[0]) {
        case 'r': return numbered(1, kTemp);
        case 'v': return numbered(1, kInput);
        case 'c': return numbered(1, kConst);
        case 's': return numbered(1, kSampler);
        case 't':
            // t registers and a0 have the same type number, so in a vertex shader t0 would
            // silently assemble as a0.
            if (!pixel_) fail("t registers exist in pixel shaders only");
            return numbered(1, kAddress);
        default: fail("unknown register " + name);
        }
    }

    std::uint32_t number(const std::string& text) {
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be digits: "3x", "-1" and a bare register letter without a number
        // all fail here.
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) fail("bad number " + text);
        // The number field is bits 0 to 10. A larger value would run into the type bits at 11 and
        // 12.
        if (value > 2047) fail("register number too large");
        return value;
    }

    std::uint32_t writeMask(const std::string& mask) {
        // No mask means all four components are written.
        if (mask.empty()) return 0xFu << 16;
        std::uint32_t bits = 0;
        int last = -1;
        for (char c : mask) {
            const int i = c == 'x' || c == 'r' ? 0 : c == 'y' || c == 'g' ? 1 : c == 'z' || c == 'b' ? 2
                        : c == 'w' || c == 'a' ? 3 : -1;
            // One test covers three errors: a letter out of order, a repeated one, and an unknown
            // one, whose -1 is never above last. ".xz" passes and gives bits 0 and 2, or 0x50000.
            if (i <= last) fail("bad write mask ." + mask);
            bits |= 1u << i;
            last = i;
        }
        return bits << 16;
    }

    std::uint32_t swizzle(const std::string& text) {
        if (text.empty()) return kIdentitySwizzle;
        if (text.size() > 4) fail("bad swizzle ." + text);
        std::uint32_t parts[4];
        for (std::size_t i = 0; i < 4; ++i) {
            // ".xy" therefore reads x, y, y, y and packs to 0x54, while ".x" spreads x over all
            // four.
            const char c = text[std::min(i, text.size() - 1)];  // the last one repeats
            const int k = c == 'x' || c == 'r' ? 0 : c == 'y' || c == 'g' ? 1 : c == 'z' || c == 'b' ? 2
                        : c == 'w' || c == 'a' ? 3 : -1;
            if (k < 0) fail("bad swizzle ." + text);
            parts[i] = static_cast<std::uint32_t>(k);
        }
        return (parts[0] | parts[1] << 2 | parts[2] << 4 | parts[3] << 6) << 16;
    }

    // The register and what follows its last dot (outside brackets).
    std::pair<std::string, std::string> split(const std::string& operand) {
        // In c[a0.x] the only dot is inside the brackets, so nothing is split off; in c[a0.x].xyz
        // the last dot comes after them and yields the swizzle.
        const auto close = operand.rfind(']');
        const auto dot = operand.rfind('.');
        if (dot == std::string::npos || (close != std::string::npos && dot < close)) return {operand, ""};
        return {operand.substr(0, dot), lower(operand.substr(dot + 1))};
    }

    void destination(std::vector<std::uint32_t>& out, const std::string& operand, std::uint32_t modifiers) {
        const auto [name, mask] = split(operand);
        const Register r = parseRegister(name);
        // Only a constant can be relative, and the extra address token is added for sources alone.
        if (r.relative) fail("relative destination");
        out.push_back(kParam | typeBits(r.type) | r.number | writeMask(mask) | modifiers);
    }

    void source(std::vector<std::uint32_t>& out, std::string operand) {
        std::uint32_t modifier = 0;
        if (!operand.empty() && operand[0] == '-') {
            modifier = 1u << 24;
            // trim returns a view into the temporary string, so it has to be copied within the
            // same statement.
            operand = std::string(trim(operand.substr(1)));
        }
        const auto [name, swz] = split(operand);
        const Register r = parseRegister(name);
        // The token for a0 must directly follow this one, as bit 13 announces it.
        out.push_back(kParam | typeBits(r.type) | r.number | swizzle(swz) | modifier | (r.relative ? kRelative : 0));
        // The address register that offsets it, replicated x.
        if (r.relative) out.push_back(kParam | typeBits(kAddress) | 0);
    }

    void emit(std::uint32_t opcode, const std::vector<std::uint32_t>& parameters) {
        // The length in bits 24 and up counts the extra address tokens too: mov r0, c[a0.x + 1]
        // has three parameters and starts with 0x03000001.
        tokens_.push_back(opcode | static_cast<std::uint32_t>(parameters.size()) << 24);
        tokens_.insert(tokens_.end(), parameters.begin(), parameters.end());
    }

    // Emits two parameters, first what the register means and then the register itself. Vertex
    // inputs need a usage, samplers a texture type, and other pixel inputs a plain dcl.
    void declaration(const std::string& word, const std::vector<std::string>& operands) {
        if (operands.size() != 1) fail("dcl takes one register");
        std::uint32_t usage = kParam;
        const auto [name, mask] = split(operands[0]);
        const Register r = parseRegister(name);
        if (word == "dcl_2d" || word == "dcl_cube") {
            if (r.type != kSampler) fail(word + " declares samplers");
            // The texture type starts at bit 27: 2 for a 2D texture, 3 for a cube map.
            usage |= (word == "dcl_2d" ? 2u : 3u) << 27;
        } else if (word != "dcl") {
            // Plain dcl is excluded above, so the word has at least four characters and substr
            // can't throw.
            std::string semantic = word.substr(4);
            std::size_t digits = semantic.size();
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
            // dcl_texcoord2 splits into texcoord and 2 and gives 0x80020005; without digits the
            // index is 0.
            const std::uint32_t index = digits < semantic.size() ? number(semantic.substr(digits)) : 0;
            // The index field has four bits, 16 to 19.
            if (index > 15) fail("usage index too large");
            semantic.resize(digits);
            const auto it = usages().find(semantic);
            if (it == usages().end()) fail("unknown usage " + semantic);
            if (pixel_) fail("usages are declared in vertex shaders");
            usage |= it->second | index << 16;
        } else if (!pixel_) {
            fail("a vertex input needs its usage");
        }
        std::vector<std::uint32_t> parameters{usage};
        parameters.push_back(kParam | typeBits(r.type) | r.number | writeMask(mask));
        emit(31, parameters);
    }

    void definition(const std::vector<std::string>& operands) {
        if (operands.size() != 5) fail("def takes a register and four numbers");
        std::vector<std::uint32_t> parameters;
        destination(parameters, operands[0], 0);
        for (std::size_t i = 1; i < 5; ++i) {
            float value = 0;
            const std::string& text = operands[i];
            // from_chars ignores the locale, so the decimal point is always a dot. It takes a
            // minus sign but no leading plus, and the end test refuses a suffix such as the f in
            // 1.0f.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size()) fail("bad number " + text);
            std::uint32_t bits;
            // The token is the float's bit pattern, not its rounded value: 1.0 becomes 0x3F800000.
            std::memcpy(&bits, &value, 4);
            parameters.push_back(bits);
        }
        emit(81, parameters);
    }

    void instruction(std::string word, const std::vector<std::string>& operands) {
        std::uint32_t modifiers = 0;
        if (word.size() > 4 && word.compare(word.size() - 4, 4, "_sat") == 0) {
            // Bit 20 sits just above the write mask in the destination token, so saturation
            // belongs to the result and not to the opcode.
            modifiers = 1u << 20;
            // The suffix goes before the lookup, since the table lists plain names only.
            word.resize(word.size() - 4);
        }
        const auto it = opcodes().find(word);
        if (it == opcodes().end()) fail("unknown instruction " + word);
        if (static_cast<int>(operands.size()) != it->second.sources + 1)
            fail(word + " takes " + std::to_string(it->second.sources + 1) + " operands");
        std::uint32_t opcode = it->second.code;
        // This control bit asks for the projected lookup, which divides the coordinates by w; the
        // opcode becomes 0x10042.
        if (word == "texldp") opcode |= 1u << 16;
        std::vector<std::uint32_t> parameters;
        destination(parameters, operands[0], modifiers);
        // The parameters are gathered in full first, because the opcode token in front of them
        // needs their count.
        for (std::size_t i = 1; i < operands.size(); ++i) source(parameters, operands[i]);
        emit(opcode, parameters);
    }

    std::vector<std::uint32_t> tokens_;
    bool pixel_ = false;
    // Set before each line is handled, so fail can be called from any depth without being given a
    // position.
    int line_ = 0;
};

}  // namespace

std::vector<std::uint32_t> assemble(std::string_view source) { return Assembler().run(source); }

}  // namespace velk::shaderasm
