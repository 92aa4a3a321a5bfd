#include "Translator.h"

#include "Disassembler.h"
#include "FXCoreEffects.h"
#include "FXCoreOperations.h"

#include <cstdio>
#include <map>
#include <optional>

namespace fxcore::translate {

namespace {

// How a word of each operation calls its effect, from the one table the
// interpreter expands.
struct EffectRow {
    const char* call;
    bool isJump;
};
const std::map<std::string_view, EffectRow>& effectRows() {
    static const std::map<std::string_view, EffectRow> kRows = {
#define FXTRANSLATE_EFFECT(name, call) {#name, {#call, false}},
#define FXTRANSLATE_JUMP(name, condition) {#name, {#condition, true}},
        FXCORE_EFFECTS(FXTRANSLATE_EFFECT) FXCORE_JUMPS(FXTRANSLATE_JUMP)
#undef FXTRANSLATE_JUMP
#undef FXTRANSLATE_EFFECT
    };
    return kRows;
}

constexpr int kAcc32Register = fxcore::kRegAcc32;
constexpr int kR15Register = 15;

// The local of a core register: r0..r15, acc32, flags.
std::string localName(int index) {
    if (index == kAcc32Register) return "acc32";
    if (index == fxcore::kRegFlags) return "flags";
    std::string name(1, 'r');
    name += std::to_string(index);
    return name;
}

std::string constant(int32_t k) {
    if (k == INT32_MIN) return "INT32_MIN";
    return "int32_t(" + std::to_string(k) + ")";
}

// "#line N \"file\"\n".
std::string lineDirective(size_t line, std::string_view file) {
    std::string directive = "#line ";
    directive += std::to_string(line);
    directive += ' ';
    directive += cStringLiteral(file);
    directive += '\n';
    return directive;
}

// Text as it stands in a comment line of the output: control characters (a
// line break would end the comment) and backslashes (one at the end would
// join the next line to the comment) become '_'.
std::string commentSafe(std::string_view text) {
    std::string out;
    for (char c : text) out += char(static_cast<unsigned char>(c) < 0x20 || c == '\\' ? '_' : c);
    return out;
}

std::string hexWord(uint32_t w, const char* format) {
    char hex[16];
    std::snprintf(hex, sizeof hex, format, unsigned(w));
    return hex;
}

// Turns every resume marker into the #line directive that gives the next
// line its own number in the file.
std::string resolveResumeMarkers(const std::string& text, const std::string& fileName) {
    std::string out;
    out.reserve(text.size());
    size_t lineNumber = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        ++lineNumber;
        const std::string_view line(text.data() + start, end - start);
        if (line.substr(0, line.size() - 1) == ProgramTranslation::kResumeMarker)
            out += lineDirective(lineNumber + 1, fileName);
        else
            out += line;
        start = end;
    }
    return out;
}

} // namespace

std::vector<WordSource> sourcesFromLineMap(const std::vector<uint32_t>& words, std::string_view lineMap) {
    std::vector<LineMapEntry> entries;
    std::string why;
    if (!parseLineMap(lineMap, entries, why)) throw TranslationError(why);
    if (entries.size() != words.size())
        throw TranslationError("the line map has " + std::to_string(entries.size()) + " words, the image " +
                               std::to_string(words.size()));
    std::vector<WordSource> sources;
    for (size_t i = 0; i < words.size(); ++i) {
        if (entries[i].word != words[i])
            throw TranslationError("word " + std::to_string(i) + " is " + hexWord(words[i], "0x%08X") +
                                   " in the image but " + hexWord(entries[i].word, "0x%08X") + " in the line map");
        sources.push_back(std::move(entries[i].source));
    }
    return sources;
}

ProgramTranslation::ProgramTranslation(std::string function, const ProgramInput& program)
    : function_(std::move(function)), program_(program) {}

std::string ProgramTranslation::source() {
    const std::vector<uint32_t>& words = program_.words;
    const std::vector<std::string> disassembly = disassembleWords(words);
    std::set<size_t> targets;
    std::vector<std::string> statements;
    for (size_t i = 0; i < words.size(); ++i) statements.push_back(statement(i, disassembly[i], targets));

    // Labels go before the words that jumps land on. The lines of a word's
    // code are the firmware's; a label after them is the generated file's.
    const bool withSources = !program_.sources.empty();
    const std::string resume = std::string(kResumeMarker) + "\n";
    std::string body;
    for (size_t i = 0; i < words.size(); ++i) {
        if (targets.count(i)) {
            if (withSources) body += resume;
            body += labelName(i) + ":\n";
        }
        body += statements[i];
    }
    if (withSources) body += resume;

    std::string out = "void " + function_ + "(FXCoreCore& core) {\n";
    out += "    int32_t* const rf = core.registerFile;\n";
    out += "    const effects::DelayView delay = effects::delayOf(core);\n";
    if (usesAcc64_) out += "    int64_t acc64 = core.acc64;\n";
    for (int index : registersUsed_) out += "    int32_t " + localName(index) + " = rf[" + std::to_string(index) + "];\n";
    out += "    (void)delay;\n";
    out += body;
    if (jumpsToEnd_) out += "done:\n";
    for (int index : registersWritten_) out += "    rf[" + std::to_string(index) + "] = " + localName(index) + ";\n";
    if (usesAcc64_) out += "    core.acc64 = acc64;\n";
    out += "}\n";
    return out;
}

// A register of the register file as the code names it, noted as read or
// written.
// The core registers (R0..R15, ACC32, FLAGS) live in locals; the memory
// registers stay in the core: most are read or written once or twice a
// sample, where a local would cost a load at the start, a store at the end
// and a spill between, and LDMX may read any of them by number.
std::string ProgramTranslation::registerCode(int index, bool written) {
    if (index >= fxcore::kRegMreg0) {
        std::string element = "rf[";
        element += std::to_string(index);
        element += ']';
        return element;
    }
    registersUsed_.insert(index);
    if (written) registersWritten_.insert(index);
    return localName(index);
}

std::string ProgramTranslation::operandCode(std::string_view operation, std::string_view name, const DecodedWord& d) {
    if (const std::optional<effects::Operand> operand = effects::operandByName(name)) {
        switch (*operand) {
        case effects::Operand::A: return registerCode(d.a, false);
        case effects::Operand::B: return registerCode(d.b, false);
        case effects::Operand::RA: return registerCode(d.a, true);
        case effects::Operand::M: return registerCode(d.k, false);
        case effects::Operand::MW: return registerCode(d.k, true);
        case effects::Operand::K: return constant(d.k);
        case effects::Operand::SEL: return std::to_string(d.select);
        case effects::Operand::OFF: return std::to_string(d.offset);
        case effects::Operand::ACC: return registerCode(kAcc32Register, true);
        case effects::Operand::ACC64: usesAcc64_ = true; return "acc64";
        case effects::Operand::R15: return registerCode(kR15Register, true);
        case effects::Operand::DELAY: return "delay";
        case effects::Operand::CORE: return "core";
        }
    }
    // Not an operand of FXCORE_EFFECT_OPERANDS, or one added there that this
    // switch does not know yet.
    throw TranslationError("the effect row of " + std::string(operation) + " names the operand '" + std::string(name) +
                           "', which the translator does not know");
}

std::string ProgramTranslation::effectCall(std::string_view operation, std::string_view call, const DecodedWord& d) {
    const effects::EffectCallParts parts = effects::splitEffectCall(call);
    if (!parts.wellFormed)
        throw TranslationError("the effect row of " + std::string(operation) + ", '" + std::string(call) +
                               "', is not a call EFFECT(OPERAND, ...)");
    std::string out = "effects::" + std::string(parts.effect) + "(";
    for (int i = 0; i < parts.argumentCount; ++i) {
        if (i > 0) out += ", ";
        out += operandCode(operation, parts.arguments[i], d);
    }
    return out + ")";
}

std::string ProgramTranslation::statement(size_t index, const std::string& disassembly, std::set<size_t>& targets) {
    const std::vector<uint32_t>& words = program_.words;
    const uint32_t w = words[index];
    const DecodedWord d = fxcore::decodeWord(w);
    char address[24];
    std::snprintf(address, sizeof address, "%4zu", index);
    std::string out = "    // " + std::string(address) + "  " + hexWord(w, "%08X") + "  " + commentSafe(disassembly);
    if (d.handler >= fxcore::kOperationCount) return out + " (changes nothing)\n";
    out += "\n";
    if (!program_.sources.empty()) {
        const WordSource& source = program_.sources[index];
        out += lineDirective(size_t(source.line), source.file);
    }
    const fxcore::Operation& op = fxcore::kOperations[d.handler];
    const auto row = effectRows().find(op.name);
    if (row == effectRows().end())
        throw TranslationError(std::string("the operation ") + op.name +
                               " has no row in FXCORE_EFFECTS or FXCORE_JUMPS");
    const std::string call = effectCall(op.name, row->second.call, d);
    if (!row->second.isJump) return out + "    " + call + ";\n";
    // The disassembly's own target and label, so that the goto and the
    // comment beside it name the same word.
    const size_t target = jumpTarget(index, w);
    std::string label = "done";
    if (target >= words.size()) jumpsToEnd_ = true;
    if (target < words.size()) {
        label = labelName(target);
        targets.insert(target);
    }
    return out + "    if (" + call + ") goto " + label + ";\n";
}

std::string translationUnit(const std::vector<ProgramInput>& programs, const std::string& fileName) {
    std::string out =
        "// Generated by fxtranslate from the embedded program images; rebuilt with the firmware, not kept.\n"
        "#include \"NativePrograms.h\"\n\n"
        "#include \"FXCoreEffects.h\"\n\n"
        "#include <cstdint>\n\n"
        "namespace {\n\n"
        "using fxcore::FXCoreCore;\n"
        "namespace effects = fxcore::effects;\n\n";
    for (size_t p = 0; p < programs.size(); ++p) {
        if (!programs[p].sources.empty() && programs[p].sources.size() != programs[p].words.size())
            throw TranslationError("program " + commentSafe(programs[p].name) + " has " +
                                   std::to_string(programs[p].words.size()) + " words but " +
                                   std::to_string(programs[p].sources.size()) + " sources");
        out += "const uint32_t kWords" + std::to_string(p) + "[] = {";
        for (size_t i = 0; i < programs[p].words.size(); ++i) {
            out += i % 8 == 0 ? "\n    " : " ";
            out += hexWord(programs[p].words[i], "0x%08Xu");
            out += ',';
        }
        out += "\n};\n\n";
        out += "// " + commentSafe(programs[p].name) + "\n";
        out += ProgramTranslation("run" + std::to_string(p), programs[p]).source() + "\n";
    }
    out += "} // namespace\n\nnamespace fxcoreplug {\n\n";
    out += "extern const fxcore::NativeProgram kNativePrograms[] = {\n";
    for (size_t p = 0; p < programs.size(); ++p)
        out += "    {kWords" + std::to_string(p) + ", " + std::to_string(programs[p].words.size()) + ", run" +
               std::to_string(p) + "},\n";
    out += "};\nextern const size_t kNativeProgramCount = " + std::to_string(programs.size()) + ";\n\n";
    out += "} // namespace fxcoreplug\n";
    return resolveResumeMarkers(out, fileName);
}

} // namespace fxcore::translate
