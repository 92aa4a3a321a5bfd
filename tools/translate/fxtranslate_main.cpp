// fxtranslate: writes C++ that runs known FXCore programs as native code.
//
//   fxtranslate output.cpp NAME HEXFILE [NAME HEXFILE ...]
//
// For each program image, in the order given, the output gets one function
// that does for a core what the interpreter does when it executes the
// program's words once: every word becomes a call of its operation's effect
// (FXCoreEffects.h) with its operands folded in as constants, jumps become
// forward gotos, and the core registers the program names live in locals,
// loaded at the start and stored at the end. The translator knows no
// operation's arithmetic: it only fills in the effect calls that the
// interpreter makes.
// The output ends with the table kNativePrograms of {words, count, function};
// each program's NAME heads its function as a comment.
// On any error no output file is left behind.

#include "FXCoreDecode.h"
#include "FXCoreEffects.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"
#include "OutputFile.h"
#include "StandardOutput.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fxcore::DecodedWord;

// How a word of each operation calls its effect, from the one table the
// interpreter expands.
struct EffectCall {
    const char* call;
    bool isJump;
};
const std::map<std::string_view, EffectCall>& effectCalls() {
    static const std::map<std::string_view, EffectCall> kCalls = {
#define FXTRANSLATE_EFFECT(name, call) {#name, {#call, false}},
#define FXTRANSLATE_JUMP(name, condition) {#name, {#condition, true}},
        FXCORE_EFFECTS(FXTRANSLATE_EFFECT) FXCORE_JUMPS(FXTRANSLATE_JUMP)
#undef FXTRANSLATE_JUMP
#undef FXTRANSLATE_EFFECT
    };
    return kCalls;
}

constexpr int kAcc32Slot = fxcore::kRegAcc32;
constexpr int kR15Slot = 15;

// One program's function: its body, and the core registers it reads or
// writes, which become locals.
class ProgramTranslation {
public:
    ProgramTranslation(std::string function, const std::vector<uint32_t>& words)
        : function_(std::move(function)), words_(words) {}

    std::string source() {
        std::set<size_t> targets;
        std::vector<std::string> statements;
        for (size_t i = 0; i < words_.size(); ++i) statements.push_back(statement(i, targets));
        // Labels go before the words that jumps land on.
        std::string body;
        for (size_t i = 0; i < words_.size(); ++i) {
            if (targets.count(i)) {
                body += 'w';
                body += std::to_string(i);
                body += ":\n";
            }
            body += statements[i];
        }

        std::string out = "void " + function_ + "(FXCoreCore& core) {\n";
        out += "    int32_t* const rf = core.registerFile;\n";
        out += "    const effects::DelayView delay = effects::delayOf(core);\n";
        if (usesAcc64_) out += "    int64_t acc64 = core.acc64;\n";
        for (int slot : slots_) out += "    int32_t " + slotName(slot) + " = rf[" + std::to_string(slot) + "];\n";
        out += "    (void)delay;\n";
        out += body;
        if (jumpsToEnd_) out += "done:\n";
        for (int slot : written_) out += "    rf[" + std::to_string(slot) + "] = " + slotName(slot) + ";\n";
        if (usesAcc64_) out += "    core.acc64 = acc64;\n";
        out += "}\n";
        return out;
    }

private:
    static bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    // The local of a core register: r0..r15, acc32, flags.
    static std::string slotName(int slot) {
        if (slot == kAcc32Slot) return "acc32";
        if (slot == fxcore::kRegFlags) return "flags";
        std::string name(1, 'r');
        name += std::to_string(slot);
        return name;
    }

    // A register-file slot as the code names it, noted as read or written.
    // The core registers (R0..R15, ACC32, FLAGS) live in locals; the memory
    // registers stay in the core: most are read or written once or twice a
    // sample, where a local would cost a load at the start, a store at the end
    // and a stack slot between, and LDMX may read any of them by number.
    std::string slot(int index, bool written) {
        if (index >= fxcore::kRegMreg0) {
            std::string element = "rf[";
            element += std::to_string(index);
            element += ']';
            return element;
        }
        slots_.insert(index);
        if (written) written_.insert(index);
        return slotName(index);
    }

    // The effect call with the word's operands in place of the names the
    // effect table uses for them.
    std::string substitute(const std::string& call, const DecodedWord& d) {
        std::string out;
        for (size_t i = 0; i < call.size();) {
            if (!isIdentifierChar(call[i])) {
                out += call[i++];
                continue;
            }
            size_t end = i;
            while (end < call.size() && isIdentifierChar(call[end])) ++end;
            const std::string token = call.substr(i, end - i);
            i = end;
            if (token == "A" || token == "B")
                out += slot(token == "A" ? d.a : d.b, false);
            else if (token == "RA")
                out += slot(d.a, true);
            else if (token == "M")
                out += slot(d.k, false);
            else if (token == "MW")
                out += slot(d.k, true);
            else if (token == "ACC")
                out += slot(kAcc32Slot, true);
            else if (token == "R15")
                out += slot(kR15Slot, true);
            else if (token == "ACC64") {
                usesAcc64_ = true;
                out += "acc64";
            } else if (token == "K")
                out += constant(d.k);
            else if (token == "SEL")
                out += std::to_string(d.select);
            else if (token == "OFF")
                out += std::to_string(d.offset);
            else if (token == "DELAY")
                out += "delay";
            else if (token == "CORE")
                out += "core";
            else
                out += "effects::" + token; // the effect's own name
        }
        return out;
    }

    static std::string constant(int32_t k) {
        if (k == INT32_MIN) return "INT32_MIN";
        return "int32_t(" + std::to_string(k) + ")";
    }

    std::string statement(size_t index, std::set<size_t>& targets) {
        const uint32_t w = words_[index];
        const DecodedWord d = fxcore::decodeWord(w);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", unsigned(w));
        if (d.handler >= fxcore::kOperationCount)
            return "// " + std::to_string(index) + ": " + hex + " undefined, changes nothing\n";
        const fxcore::Operation& op = fxcore::kOperations[d.handler];
        std::string line = "// " + std::to_string(index) + ": " + op.name + " " + hex + "\n    ";
        const EffectCall& effect = effectCalls().at(op.name);
        const std::string call = substitute(effect.call, d);
        if (!effect.isJump) return line + call + ";\n";
        const size_t target = index + 1 + size_t(d.k);
        std::string label = "done";
        if (target >= words_.size()) jumpsToEnd_ = true;
        if (target < words_.size()) {
            label = "w" + std::to_string(target);
            targets.insert(target);
        }
        return line + "if (" + call + ") goto " + label + ";\n";
    }

    std::string function_;
    std::vector<uint32_t> words_;
    bool usesAcc64_ = false;
    bool jumpsToEnd_ = false;
    std::set<int> slots_;
    std::set<int> written_;
};

struct Program {
    std::string name;
    std::vector<uint32_t> words;
};

// The program's name as it stands in a comment line of the output: control
// characters (a line break would end the comment) become '_'.
std::string commentSafe(const std::string& name) {
    std::string out;
    for (char c : name) out += char(static_cast<unsigned char>(c) < 0x20 ? '_' : c);
    return out;
}

std::string translationUnit(const std::vector<Program>& programs) {
    std::string out =
        "// Generated by fxtranslate from the embedded program images; rebuilt with the firmware, not kept.\n"
        "#include \"NativePrograms.h\"\n\n"
        "#include \"FXCoreEffects.h\"\n\n"
        "#include <cstdint>\n\n"
        "namespace {\n\n"
        "using fxcore::FXCoreCore;\n"
        "namespace effects = fxcore::effects;\n\n";
    for (size_t p = 0; p < programs.size(); ++p) {
        out += "const uint32_t kWords" + std::to_string(p) + "[] = {";
        for (size_t i = 0; i < programs[p].words.size(); ++i) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08Xu", unsigned(programs[p].words[i]));
            out += i % 8 == 0 ? "\n    " : " ";
            out += hex;
            out += ',';
        }
        out += "\n};\n\n";
        out += "// " + commentSafe(programs[p].name) + "\n";
        out += ProgramTranslation("run" + std::to_string(p), programs[p].words).source() + "\n";
    }
    out += "} // namespace\n\nnamespace fxcoreplug {\n\n";
    out += "extern const fxcore::NativeProgram kNativePrograms[] = {\n";
    for (size_t p = 0; p < programs.size(); ++p)
        out += "    {kWords" + std::to_string(p) + ", " + std::to_string(programs[p].words.size()) + ", run" +
               std::to_string(p) + "},\n";
    out += "};\nextern const size_t kNativeProgramCount = " + std::to_string(programs.size()) + ";\n\n";
    out += "} // namespace fxcoreplug\n";
    return out;
}

int translate(int argc, char** argv) {
    const std::string output = argv[1];
    std::vector<std::string> inputs;
    for (int i = 3; i < argc; i += 2) inputs.push_back(argv[i]);
    if (const std::string problem = fxcore::outputProblem({output}, inputs); !problem.empty()) {
        std::cerr << "fxtranslate: " << problem << "\n";
        return 2;
    }
    std::vector<Program> programs;
    for (int i = 2; i + 1 < argc; i += 2) {
        Program p;
        p.name = argv[i];
        fxcore::FXCoreProgram image;
        const fxcore::FXCoreProgram::Result r = image.loadFromFile(argv[i + 1]);
        if (!r.ok) {
            std::cerr << "fxtranslate: " << argv[i + 1] << ": " << r.error << "\n";
            return 1;
        }
        if (image.words.empty()) {
            std::cerr << "fxtranslate: " << argv[i + 1] << ": the image holds no program\n";
            return 1;
        }
        p.words = image.words;
        programs.push_back(std::move(p));
    }
    std::string why;
    if (!fxcore::writeOutputs({{output, translationUnit(programs)}}, why)) {
        std::cerr << "fxtranslate: " << why << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::cerr << "usage: fxtranslate output.cpp NAME HEXFILE [NAME HEXFILE ...]\n";
        return 2;
    }
    return fxcore::finishStandardOutput("fxtranslate", translate(argc, argv));
}
