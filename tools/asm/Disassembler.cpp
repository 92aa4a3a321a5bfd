/*
 * Turns instruction words and presets back into assembler source text. `disassemble` writes a word
 * count, then a directive for each preset that differs from the program defaults, then decodes
 * every word in one pass to collect jump targets. A second pass puts a label before each target
 * and writes each word with its address. A word becomes a statement when `decode` finds it
 * expressible, otherwise a `.word` directive with its partial decoding and the reason in a
 * comment. `disassembleWords` gives the same per-word statements without labels, presets or
 * addresses.
 */
#include "Disassembler.h"

#include "AsmSyntax.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"
#include "FXCoreSfrMap.h"

#include <cstdio>
#include <set>

namespace fxcore {

namespace {

std::string hex32(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", unsigned(v));
    return buf;
}

std::string hex16(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(v));
    return buf;
}

// One decoded word: the operand text, or why the word has no statement.
struct Decoded {
    // Null when bit 24 is set or the operation number names no operation; `wordStatement` then
    // tells the two cases apart from the word itself.
    const Operation* op = nullptr;
    std::string operands; // with the jump label filled in, when there is one
    bool expressible = false;
    std::string problem; // why no statement produces the word
    bool isJump = false;
    size_t target = 0; // jumps: the address they go to
};

// The text of one operand from its field's value; a jump's label is filled
// in by the caller.
std::string operandText(const Operation& op, Field field, int32_t v) {
    switch (field) {
    case Field::Ra:
    case Field::Rb: return registerName(unsigned(v));
    case Field::K16:
        switch (op.constant) {
        case ConstantKind::Unsigned: return hex16(uint32_t(v));
        case ConstantKind::Signed:
        // Eighth-kind constants are shown as plain signed integers, the same as Signed ones.
        case ConstantKind::Eighth: return std::to_string(int16_t(uint16_t(v)));
        case ConstantKind::UpperHalf: return formatFraction(int16_t(uint16_t(v)), kUpperHalfScale);
        case ConstantKind::None: break;
        }
        return std::to_string(v);
    case Field::Sh5:
    case Field::Off15:
    case Field::Bit: return std::to_string(v);
    case Field::K8: return formatFraction(v, kCoefficient8Scale);
    case Field::M7: return "MREG" + std::to_string(v);
    // An SFR number above the highest named one is printed as a bare number; `decode` marks such a
    // word as having a problem.
    case Field::S6: return v <= kHighestSfr ? std::string(kSfrNames[v]) : std::to_string(v);
    case Field::Skip: return "";
    case Field::Lfo: return lfoOutputName(unsigned(v));
    case Field::Invert: return std::string(v ? kInvertName : kNoInvertName);
    case Field::Ramp: return "RAMP" + std::to_string(v);
    case Field::Window: return std::to_string(kCrossfadeWindows[v]);
    case Field::User: return "USER" + std::to_string(v);
    }
    return "";
}

Decoded decode(uint32_t w, size_t address, size_t count) {
    Decoded d;
    // A word with bit 24 set is left undecoded; bits 25..31 hold the operation number.
    if (w & (1u << 24)) return d;
    d.op = operationByNumber(w >> 25);
    if (!d.op) return d;

    const FormInfo& form = formInfo(d.op->form);
    std::string text;
    for (int i = 0; i < form.operandCount; ++i) {
        const Field field = form.operands[i];
        const int32_t v = fieldValue(field, w);
        if (i > 0) text += ", ";
        if (field == Field::Skip) {
            d.isJump = true;
            d.target = jumpTarget(address, w);
            // A target equal to `count` still gets a label, because `disassemble` prints labels up
            // to one past the last word. For example, address 3 with skip 5 gives target 9.
            text += d.target <= count ? labelName(d.target) : std::string("+") + std::to_string(v);
            if (d.target > count) d.problem = "jumps past the end of the program";
        } else {
            text += operandText(*d.op, field, v);
        }
        if (field == Field::S6 && v > kHighestSfr) d.problem = "no SFR above 48";
    }
    d.operands = text;
    // This check runs only when no other problem has been found, so an earlier reason is kept.
    // Every bit outside the operation field and the form's fields must be zero.
    if (d.problem.empty() && (w & ~(opWord(0x7F) | formFields(d.op->form))) != 0)
        d.problem = "bits set outside its fields";
    d.expressible = d.problem.empty();
    return d;
}

std::string statement(const Decoded& d) {
    std::string line = d.op->name;
    if (!d.operands.empty()) {
        // Operands start at column 8 so that the statements line up.
        line.resize(8, ' ');
        line += d.operands;
    }
    return line;
}

// The statement of one word: its operation and operands, or a .word
// directive with its decoding in a comment.
std::string wordStatement(const Decoded& d, uint32_t w) {
    if (d.expressible) return statement(d);
    std::string line = ".word   " + hex32(w) + "  ; ";
    if (!d.op)
        line += (w & (1u << 24)) ? "bit 24 set" : "undefined operation";
    else
        line += statement(d) + " (" + d.problem + ")";
    return line;
}

void presetLines(const FXCoreCore::Presets& p, std::string& out) {
    // Only presets that differ from these defaults are written.
    const FXCoreCore::Presets defaults = FXCoreProgram::defaultPresets();
    for (int i = 0; i < FXCoreCore::kCoreRegisters; ++i)
        if (p.creg[i] != defaults.creg[i])
            out += ".creg   R" + std::to_string(i) + " " + hex32(uint32_t(p.creg[i])) + "\n";
    for (int i = 0; i < FXCoreCore::kMemoryRegisters; ++i)
        if (p.mreg[i] != defaults.mreg[i])
            out += ".mreg   " + std::to_string(i) + " " + hex32(uint32_t(p.mreg[i])) + "\n";
    for (int i = 0; i <= kHighestSfr; ++i)
        if (FXCoreProgram::sfrBlockHolds(i) && p.sfr[i] != defaults.sfr[i])
            out += ".sfr    " + std::string(kSfrNames[i]) + " " + std::to_string(p.sfr[i]) + "\n";
    for (const TimingField& t : kTimingFields)
        if (p.*(t.field) != defaults.*(t.field))
            out += ".timing " + std::string(t.name) + " " + std::to_string(p.*(t.field)) + "\n";
    // `.userinit` sets both levels at once, so both are written when either one differs.
    if (p.userInit[0] != defaults.userInit[0] || p.userInit[1] != defaults.userInit[1])
        out +=
            ".userinit " + std::to_string(p.userInit[0] ? 1 : 0) + " " + std::to_string(p.userInit[1] ? 1 : 0) + "\n";
}

} // namespace

// Built by appending: GCC 12 warns (-Wrestrict, wrongly) of "L" + a number.
std::string labelName(size_t address) {
    std::string name(1, 'L');
    name += std::to_string(address);
    return name;
}

// The skip counts the words after the next one. For example, address 10 with skip 0 goes to 11.
size_t jumpTarget(size_t address, uint32_t word) { return address + 1 + size_t(fieldValue(Field::Skip, word)); }

std::string disassemble(const std::vector<uint32_t>& words, const FXCoreCore::Presets& presets) {
    std::string out = "; " + std::to_string(words.size()) + " words\n";
    presetLines(presets, out);
    out += "\n";

    std::vector<Decoded> decoded;
    std::set<size_t> labels;
    for (size_t i = 0; i < words.size(); ++i) {
        decoded.push_back(decode(words[i], i, words.size()));
        // Only expressible jumps get labels. A jump past the end is not expressible, and its
        // operand is shown as "+skip" instead.
        if (decoded.back().expressible && decoded.back().isJump) labels.insert(decoded.back().target);
    }
    // The loop runs one step past the last word to print a label that points to the end, then
    // stops before indexing.
    for (size_t i = 0; i <= words.size(); ++i) {
        if (labels.count(i)) out += labelName(i) + ":\n";
        if (i == words.size()) break;
        char address[24];
        std::snprintf(address, sizeof address, "%4zu", i);
        std::string line = "        " + wordStatement(decoded[i], words[i]);
        // Pads the line to column 48 and appends the address as a comment. A line that already has
        // a comment gets two spaces instead of a second ';'.
        line.resize(std::max<size_t>(line.size(), 48), ' ');
        if (line.find(';') == std::string::npos)
            line += "; ";
        else
            line += "  ";
        out += line + address + "\n";
    }
    return out;
}

std::vector<std::string> disassembleWords(const std::vector<uint32_t>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    // Each word is decoded on its own. Jumps still name their labels, but no label lines are
    // produced.
    for (size_t i = 0; i < words.size(); ++i) out.push_back(wordStatement(decode(words[i], i, words.size()), words[i]));
    return out;
}

} // namespace fxcore
