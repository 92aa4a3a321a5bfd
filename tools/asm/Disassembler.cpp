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

std::string labelName(size_t address) {
    std::string name(1, 'L');
    name += std::to_string(address);
    return name;
}

// One decoded word: the operand text, or why the word has no statement.
struct Decoded {
    const Operation* op = nullptr;
    std::string operands;   // with the jump label filled in, when there is one
    bool expressible = false;
    std::string problem;    // why no statement produces the word
    bool isJump = false;
    size_t target = 0;      // jumps: the address they go to
};

Decoded decode(uint32_t w, size_t address, size_t count) {
    Decoded d;
    if (w & (1u << 24)) return d;
    d.op = operationByNumber(w >> 25);
    if (!d.op) return d;

    const unsigned ra = (w >> 16) & 31, rb = w & 31, k16 = w & 0xFFFF, off15 = w & 0x7FFF;
    const unsigned m7 = w & 127, s6 = w & 63, skip = w & 0xFFF, sh5 = w & 31;
    const int k8 = int8_t(uint8_t(w >> 16));
    const unsigned lfo = (w >> 16) & 7, ramp = (w >> 16) & 1, sizeCode = (w >> 18) & 3, user = (w >> 5) & 1;
    const bool invert = (w >> 19) & 1;
    const std::string a = registerName(ra), b = registerName(rb);

    std::string text;
    switch (d.op->form) {
    case OperandForm::None:
        break;
    case OperandForm::Ra:
        text = a;
        break;
    case OperandForm::RaRb:
        text = a + ", " + b;
        break;
    case OperandForm::RaK16: {
        const int64_t signedK = int16_t(uint16_t(k16));
        switch (constantKind(d.op->number)) {
        case ConstantKind::Unsigned: text = a + ", " + hex16(k16); break;
        case ConstantKind::Signed: text = a + ", " + std::to_string(signedK); break;
        case ConstantKind::UpperHalf: text = a + ", " + formatFraction(signedK, kUpperHalfScale); break;
        }
        break;
    }
    case OperandForm::RaSh5:
        text = a + ", " + std::to_string(sh5);
        break;
    case OperandForm::RaOff15:
        text = a + ", " + std::to_string(off15);
        break;
    case OperandForm::K8Off15:
        text = formatFraction(k8, kCoefficient8Scale) + ", " + std::to_string(off15);
        break;
    case OperandForm::RaM7:
        text = a + ", MREG" + std::to_string(m7);
        break;
    case OperandForm::RaS6:
        text = a + ", " + (s6 <= unsigned(kHighestSfr) ? std::string(kSfrNames[s6]) : std::to_string(s6));
        if (s6 > unsigned(kHighestSfr)) d.problem = "no SFR above 48";
        break;
    case OperandForm::RaSkip:
    case OperandForm::Skip:
        d.isJump = true;
        d.target = address + 1 + skip;
        if (d.op->form == OperandForm::RaSkip) text = a + ", ";
        text += d.target <= count ? labelName(d.target) : std::string("+") + std::to_string(skip);
        if (d.target > count) d.problem = "jumps past the end of the program";
        break;
    case OperandForm::LfoOff15:
        text = lfoOutputName(lfo) + ", " + std::string(invert ? kInvertName : kNoInvertName) + ", " +
               std::to_string(off15);
        break;
    case OperandForm::RampOff15:
        text = "RAMP" + std::to_string(ramp) + ", " + std::to_string(kCrossfadeWindows[sizeCode]) + ", " +
               std::to_string(off15);
        break;
    case OperandForm::RaUserBit:
        text = a + ", USER" + std::to_string(user) + ", " + std::to_string(w & 31);
        break;
    }
    d.operands = text;
    if (d.problem.empty() && (w & ~(opWord(0x7F) | formFields(d.op->form))) != 0)
        d.problem = "bits set outside its fields";
    d.expressible = d.problem.empty();
    return d;
}

std::string statement(const Decoded& d) {
    std::string line = d.op->name;
    if (!d.operands.empty()) {
        line.resize(8, ' ');
        line += d.operands;
    }
    return line;
}

void presetLines(const FXCoreCore::Presets& p, std::string& out) {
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
    if (p.userInit[0] != defaults.userInit[0] || p.userInit[1] != defaults.userInit[1])
        out += ".userinit " + std::to_string(p.userInit[0] ? 1 : 0) + " " + std::to_string(p.userInit[1] ? 1 : 0) + "\n";
}

} // namespace

std::string disassemble(const std::vector<uint32_t>& words, const FXCoreCore::Presets& presets) {
    std::string out = "; " + std::to_string(words.size()) + " words\n";
    presetLines(presets, out);
    out += "\n";

    std::vector<Decoded> decoded;
    std::set<size_t> labels;
    for (size_t i = 0; i < words.size(); ++i) {
        decoded.push_back(decode(words[i], i, words.size()));
        if (decoded.back().expressible && decoded.back().isJump) labels.insert(decoded.back().target);
    }
    for (size_t i = 0; i <= words.size(); ++i) {
        if (labels.count(i)) out += labelName(i) + ":\n";
        if (i == words.size()) break;
        const Decoded& d = decoded[i];
        char address[16];
        std::snprintf(address, sizeof address, "%4zu", i);
        std::string line;
        if (d.expressible) {
            line = "        " + statement(d);
        } else {
            line = "        .word   " + hex32(words[i]) + "  ; ";
            if (!d.op) line += (words[i] & (1u << 24)) ? "bit 24 set" : "undefined operation";
            else line += statement(d) + " (" + d.problem + ")";
        }
        line.resize(std::max<size_t>(line.size(), 48), ' ');
        if (line.find(';') == std::string::npos) line += "; ";
        else line += "  ";
        out += line + address + "\n";
    }
    return out;
}

} // namespace fxcore
