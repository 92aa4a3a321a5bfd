/*
 * Assembles FXCore source into program words, preset values, a listing and a per-word source map.
 * run works in phases. splitLines reads the source and expands each .include into one running list
 * of lines. assembleLine then handles each line in order: it defines labels at the current word
 * count and passes the statement to directive or instruction, which fill m_words and m_presets.
 * Jump distances are recorded in m_jumps and filled in by resolveJumps only after every label
 * exists. Each failure is thrown as AsmError, caught per line and stored as that line's first
 * error. The words, listing and sources are returned only when no error occurred.
 */
#include "Assembler.h"

#include "AsciiText.h"
#include "AsmExpression.h"
#include "AsmSyntax.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"
#include "FXCoreSfrMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace fxcore {

namespace {

constexpr int kMaxWords = FXCoreCore::kProgramWords;
// The largest forward distance a jump's skip field accepts.
constexpr int kMaxSkip = 4095;

[[noreturn]] void fail(std::string message) { throw AsmError{std::move(message)}; }

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    out += s;
    out += '\'';
    return out;
}

std::string rangeText(int64_t lo, int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// A directive's first operand and the rest: split at the first comma when
// there is one (".mreg BASE + 9, 0xF000"), else at the first blank
// (".mreg 109 0xF000").
std::pair<std::string_view, std::string_view> splitFirst(std::string_view args) {
    // Example: ".mreg BASE + 9, 0xF000" splits into "BASE + 9" and "0xF000". Without a comma the
    // first blank splits, so "BASE + 9 0xF000" would give "BASE" and "+ 9 0xF000".
    args = trimBlanks(args);
    size_t end = args.find(',');
    if (end == std::string_view::npos) {
        end = 0;
        while (end < args.size() && !isAsciiBlank(args[end])) ++end;
        return {args.substr(0, end), trimBlanks(args.substr(end))};
    }
    return {trimBlanks(args.substr(0, end)), trimBlanks(args.substr(end + 1))};
}

// Empty text gives no operands. A trailing comma gives a final empty operand, as in "R0," giving
// "R0" and "", which operand parsing then reports as missing.
std::vector<std::string_view> splitOperands(std::string_view text) {
    std::vector<std::string_view> out;
    text = trimBlanks(text);
    if (text.empty()) return out;
    for (;;) {
        const size_t comma = text.find(',');
        out.push_back(trimBlanks(text.substr(0, comma)));
        if (comma == std::string_view::npos) return out;
        text = text.substr(comma + 1);
    }
}

// A label at the start of a statement ("loop:" in "loop: ABS R0"): its name
// and the text after its colon. None when the text starts otherwise.
struct LeadingLabel {
    std::string_view name;
    std::string_view rest;
};

std::optional<LeadingLabel> leadingLabel(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && isIdentifierChar(text[end])) ++end;
    // Blanks may stand before the colon ("loop :"). Text starting with '.' or a digit, or a
    // mnemonic followed by operands such as "ABS R0", is not a label.
    if (end == 0 || !isIdentifierStart(text[0])) return std::nullopt;
    const std::string_view rest = trimBlanks(text.substr(end));
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    return LeadingLabel{text.substr(0, end), trimBlanks(rest.substr(1))};
}

// A name is either a label or a constant, kept in one map so that it cannot be both.
struct Symbol {
    bool isLabel = false;
    int line = 0;
    // Set for constants too, but read only for labels.
    int address = 0; // labels
    ExprValue value; // constants
};

// A jump whose skip field waits for the label's address.
struct JumpFixup {
    size_t wordIndex;
    int line;
    std::string label;   // upper case
    std::string spelled; // as written
};

// text views either the caller's source or an entry of m_texts, so the views stay valid only while
// those texts live.
struct SourceLine {
    std::string_view text;
    int file = 0;       // index into the assembler's file names
    int number = 0;     // line number within that file
    // wordIndex lets listing and sources tie words back to lines; it is -1 for lines without a
    // word.
    int wordIndex = -1; // the word this line produced, if any
};

class SourceAssembler {
public:
    SourceAssembler(std::string_view fileName, const IncludeReader& readInclude)
        : m_readInclude(readInclude), m_presets(FXCoreProgram::defaultPresets()) {
        m_files.emplace_back(fileName);
    }

    AssemblyResult run(std::string_view source, std::string_view identity) {
        // The identities of the files being read, the outermost first.
        std::vector<std::string> includeStack{std::string(identity.empty() ? m_files[0] : identity)};
        splitLines(source, 0, includeStack);
        // Line numbers here are the running numbers from 1 over all files.
        for (size_t i = 0; i < m_lines.size(); ++i) assembleLine(int(i) + 1, m_lines[i]);
        // The "no instructions" error is added only when nothing else failed, so it never hides
        // the real cause.
        if (m_words.empty() && m_errors.empty())
            addError(std::max<int>(1, int(m_lines.size())), "the program has no instructions");
        // Jumps are resolved even after errors, so undefined labels are reported in the same run.
        resolveJumps();

        AssemblyResult result;
        result.presets = m_presets;
        // Include and jump errors arrive out of line order; the stable sort lists every error by
        // running line.
        std::stable_sort(m_errors.begin(), m_errors.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [line, message] : m_errors) result.errors.push_back(where(line) + ": " + message);
        result.ok = m_errors.empty();
        // On failure the result carries only errors and presets; words, listing and sources stay
        // empty.
        if (result.ok) {
            result.words = m_words;
            result.listing = listing();
            result.sources = sources();
        }
        return result;
    }

private:
    // Lines are numbered through all files in the order they are read: the
    // int `line` of the other steps is that running number, from 1.
    // `.include "name"` lines are replaced here by the named file's lines
    // (the name relative to the including file's folder); the directive line
    // itself stays, as a statement that does nothing.
    void splitLines(std::string_view source, int file, std::vector<std::string>& includeStack) {
        // The per-file number restarts at 1 for each file, while m_lines.size() gives the running
        // number. A final "\n" adds no extra empty line, and an empty source adds no lines.
        int number = 0;
        while (!source.empty()) {
            const size_t end = source.find('\n');
            m_lines.push_back({source.substr(0, end), file, ++number});
            const int line = int(m_lines.size());
            // The included lines are inserted right after the directive line, because the
            // recursion appends them before the loop reads the next line.
            if (const std::optional<std::string_view> name = includedName(m_lines.back().text)) {
                try {
                    include(*name, file, includeStack);
                } catch (const AsmError& e) {
                    // An include failure becomes an error on the directive's line, and reading
                    // goes on with the next line.
                    addError(line, e.message);
                }
            }
            if (end == std::string_view::npos) break;
            source.remove_prefix(end + 1);
        }
    }

    // The quoted name of an include directive, or nothing for another line.
    // Labels may stand before the directive, as before any statement: they
    // name the first word of the included lines.
    static std::optional<std::string_view> includedName(std::string_view text) {
        // Comments after ';' are removed first, and the keyword is matched case-insensitively. The
        // rest is returned untouched for include() to check the quotes.
        text = trimBlanks(text.substr(0, text.find(';')));
        while (const std::optional<LeadingLabel> label = leadingLabel(text)) text = label->rest;
        size_t end = 0;
        while (end < text.size() && !isAsciiBlank(text[end])) ++end;
        if (toUpperAscii(text.substr(0, end)) != ".INCLUDE") return std::nullopt;
        return trimBlanks(text.substr(end));
    }

    void include(std::string_view quotedName, int fromFile, std::vector<std::string>& includeStack) {
        // The size check of 3 rules out "" and a lone quote, so the name has at least one
        // character.
        if (quotedName.size() < 3 || quotedName.front() != '"' || quotedName.back() != '"')
            fail(".include needs a file name in double quotes");
        const std::string name(quotedName.substr(1, quotedName.size() - 2));
        const std::string& from = m_files[size_t(fromFile)];
        const size_t slash = from.rfind('/');
        // Example: from "src/main.fxasm", "lib/a.fxinc" becomes "src/lib/a.fxinc". A name starting
        // with '/', or an including file with no folder, is used as written.
        const std::string path =
            name.front() == '/' || slash == std::string::npos ? name : from.substr(0, slash + 1) + name;
        if (int(includeStack.size()) > kMaxIncludeDepth)
            fail("includes nested deeper than " + std::to_string(kMaxIncludeDepth));
        if (!m_readInclude) fail("cannot include " + quoted(name) + ": no files can be read here");
        // Once the limit is reached, the first extra include fails, and every later one is skipped
        // silently without being read.
        if (m_inclusions == kMaxInclusions) {
            // Said once: each include after it would only repeat it.
            if (m_tooManyInclusions) return;
            m_tooManyInclusions = true;
            fail("more than " + std::to_string(kMaxInclusions) + " inclusions");
        }
        IncludedFile file;
        std::string why;
        if (!m_readInclude(path, file, why))
            fail("cannot read the included file " + quoted(path) + (why.empty() ? "" : ": " + why));
        // The reader may give no identity; the resolved path then serves as the identity.
        if (file.identity.empty()) file.identity = path;
        // Compared by identity, not by spelling: "./a.fxinc" and "a.fxinc"
        // are one file, and its second reading would read it again, and
        // again, without end.
        if (std::find(includeStack.begin(), includeStack.end(), file.identity) != includeStack.end())
            fail(quoted(name) + " includes itself");
        ++m_inclusions;
        // A deque keeps earlier texts in place when one is added, so the string_views in m_lines
        // stay valid.
        m_texts.push_back(std::move(file.text));
        m_files.push_back(path);
        // The identity is pushed only for the duration of the nested read, so the same file may be
        // included again side by side, just not inside itself.
        includeStack.push_back(file.identity);
        splitLines(m_texts.back(), int(m_files.size()) - 1, includeStack);
        includeStack.pop_back();
    }

    // "file:number" of a running line number.
    std::string where(int line) const {
        if (line < 1 || line > int(m_lines.size())) return m_files[0] + ":" + std::to_string(line); // an empty source
        const SourceLine& l = m_lines[size_t(line) - 1];
        return m_files[size_t(l.file)] + ":" + std::to_string(l.number);
    }

    // How a message names an earlier line: "line N" in the same file as the
    // line the message is about, else "file:N".
    std::string earlierLine(int earlier, int current) const {
        const SourceLine& e = m_lines[size_t(earlier) - 1];
        if (e.file == m_lines[size_t(current) - 1].file) return "line " + std::to_string(e.number);
        return where(earlier);
    }

    // Records the first error of a line; later ones on the same line would
    // mostly be consequences of it.
    void addError(int line, std::string message) {
        // Only the first message per running line is kept; later ones for that line are dropped.
        if (m_errorLines.insert(line).second) m_errors.emplace_back(line, std::move(message));
    }

    void assembleLine(int line, SourceLine& source) {
        std::string_view text = source.text;
        text = trimBlanks(text.substr(0, text.find(';')));
        // Labels: "name:" before the statement, possibly several.
        while (const std::optional<LeadingLabel> label = leadingLabel(text)) {
            // A bad label is reported, but the statement after it is still assembled.
            try {
                defineSymbol(label->name, line, true, {});
            } catch (const AsmError& e) {
                addError(line, e.message);
            }
            text = label->rest;
        }
        if (text.empty()) return;
        size_t end = 0;
        while (end < text.size() && !isAsciiBlank(text[end])) ++end;
        const std::string_view keyword = text.substr(0, end);
        const std::string_view args = trimBlanks(text.substr(end));
        try {
            // A leading '.' marks a directive; anything else is read as an operation mnemonic.
            if (keyword.front() == '.')
                directive(keyword, args, line, source);
            else
                instruction(keyword, args, line, source);
        } catch (const AsmError& e) {
            addError(line, e.message);
        }
    }

    void defineSymbol(std::string_view spelled, int line, bool isLabel, ExprValue value) {
        const std::string name = toUpperAscii(spelled);
        // The checks run in this order: reserved word, same-kind duplicate, then a clash with the
        // other kind, each naming where the first definition stands.
        if (isReservedName(name))
            fail(quoted(spelled) + " is a reserved name and cannot name a " + (isLabel ? "label" : "constant"));
        const auto it = m_symbols.find(name);
        if (it != m_symbols.end() && it->second.isLabel == isLabel)
            fail(std::string("duplicate ") + (isLabel ? "label " : "constant ") + quoted(spelled) +
                 " (first defined at " + earlierLine(it->second.line, line) + ")");
        if (it != m_symbols.end())
            fail(quoted(spelled) + " is already a " + (isLabel ? "constant" : "label") + " (defined at " +
                 earlierLine(it->second.line, line) + ")");
        Symbol s;
        s.isLabel = isLabel;
        s.line = line;
        // A label's address is the number of words so far, that is, the index of the next word
        // emitted. A label before .include therefore names the first included word.
        s.address = int(m_words.size());
        s.value = value;
        m_symbols.emplace(name, s);
    }

    // ---- Values ---------------------------------------------------------

    ExprValue evaluate(std::string_view text) {
        // Names resolve when the line is evaluated, so a constant must be defined on an earlier
        // line; a label found here is an error, not its address.
        return evaluateExpression(text, [this](std::string_view name, std::string_view spelled) {
            const auto it = m_symbols.find(std::string(name));
            if (it != m_symbols.end()) {
                if (it->second.isLabel) fail(quoted(spelled) + " is a label, not a constant");
                return it->second.value;
            }
            if (isReservedName(name)) fail(quoted(spelled) + " is not a constant and cannot stand in an expression");
            fail("undefined constant " + quoted(spelled));
        });
    }

    // Only integers lo..hi pass; fractions are rejected, even whole ones such as 2.0.
    int64_t integer(std::string_view text, int64_t lo, int64_t hi, const std::string& what) {
        const ExprValue v = evaluate(text);
        if (v.isFraction) fail(what + " must be an integer, not the fraction " + quoted(text));
        if (v.integer < lo || v.integer > hi)
            fail(what + " " + std::to_string(v.integer) + " out of range " + rangeText(lo, hi));
        return v.integer;
    }

    // An integer lo..hi, or a fraction x taken as round(x * scale) in lo..hi.
    int64_t scaled(std::string_view text, int64_t lo, int64_t hi, double scale, const std::string& what) {
        const ExprValue v = evaluate(text);
        if (!v.isFraction) {
            if (v.integer < lo || v.integer > hi)
                fail(what + " " + std::to_string(v.integer) + " out of range " + rangeText(lo, hi));
            return v.integer;
        }
        // std::round rounds halves away from zero. Example for k16 at 32768: 0.5 gives 16384,
        // while 1.0 gives 32768 and fails with the range "-1.0..0.99997" from formatFraction.
        const double r = std::round(v.fraction * scale);
        if (!(r >= double(lo) && r <= double(hi)))
            fail(what + " " + quoted(text) + " out of range " + formatFraction(lo, scale) + ".." +
                 formatFraction(hi, scale));
        return int64_t(r);
    }

    // A 32-bit preset value: an integer, signed or as a bit pattern, or a
    // fraction -1.0..1.0 (1.0 saturating to the largest S.31 value).
    int32_t word32(std::string_view text, const std::string& what) {
        const ExprValue v = evaluate(text);
        if (!v.isFraction) {
            if (v.integer < -2147483648LL || v.integer > 4294967295LL)
                fail(what + " " + std::to_string(v.integer) + " out of range -2147483648..4294967295");
            // Values above int32 keep their bit pattern: 4294967295 is stored as -1 (0xFFFFFFFF).
            return int32_t(uint32_t(uint64_t(v.integer)));
        }
        if (!(v.fraction >= -1.0 && v.fraction <= 1.0)) fail(what + " " + quoted(text) + " out of range -1.0..1.0");
        // 0.5 gives 1073741824 and -1.0 gives -2147483648; 1.0 would give 2147483648, which does
        // not fit, so it saturates.
        const double r = std::round(v.fraction * kWordScale);
        return r >= 2147483647.0 ? FXCoreCore::kIntMax : int32_t(r);
    }

    // ---- Operands ---------------------------------------------------------

    static void requireOperand(std::string_view text) {
        if (text.empty()) fail("missing operand");
    }

    static int registerOperand(std::string_view text) {
        requireOperand(text);
        const std::string name = toUpperAscii(text);
        if (auto r = registerByName(name)) return *r;
        // MREG20 is a valid memory register but not a register operand, so it gets its own
        // message.
        if (memoryRegisterByName(name))
            fail(quoted(text) + " cannot be a register operand: only MREG0..MREG13 can (LDM and STM reach all 128)");
        fail("expected a register (R0..R15, ACC32, FLAGS, MREG0..MREG13), got " + quoted(text));
    }

    // An operand that takes names of its own or a number: a reserved name
    // that is not one of them is a misplaced operand.
    static void rejectOtherNames(std::string_view text, const char* expected) {
        // An SFR operand written as "R3" gets "expected an SFR", not evaluate's message that R3 is
        // not a constant.
        if (isIdentifier(text) && isReservedName(toUpperAscii(text)))
            fail(std::string("expected ") + expected + ", got " + quoted(text));
    }

    // An operand that is one of its own names or a number 0..highest.
    int nameOrNumber(std::string_view text, std::optional<int> (*byName)(std::string_view), int highest,
                     const char* expected, const char* what) {
        requireOperand(text);
        // Names are tried first, then a constant expression in 0..highest. For the invert flag,
        // "INV" and "1" both give 1, while "2" is out of range.
        if (auto n = byName(toUpperAscii(text))) return *n;
        rejectOtherNames(text, expected);
        return int(integer(text, 0, highest, what));
    }

    int memoryRegisterOperand(std::string_view text) {
        return nameOrNumber(text, memoryRegisterByName, FXCoreCore::kMemoryRegisters - 1,
                            "a memory register (MREG0..MREG127 or 0..127)", "memory register");
    }

    int sfrOperand(std::string_view text) {
        return nameOrNumber(text, sfrByName, kHighestSfr, "an SFR (a name such as IN0 or a number 0..48)",
                            "SFR number");
    }

    void jumpOperand(std::string_view text, size_t wordIndex, int line) {
        requireOperand(text);
        // A jump target must be a bare label name, not an expression.
        if (!isIdentifier(text) || isReservedName(toUpperAscii(text))) fail("expected a label, got " + quoted(text));
        m_jumps.push_back({wordIndex, line, toUpperAscii(text), std::string(text)});
    }

    int64_t k16Operand(const Operation& op, std::string_view text) {
        requireOperand(text);
        const std::string what = std::string(op.name) + " constant";
        switch (op.constant) {
        case ConstantKind::Unsigned: return integer(text, 0, 65535, what);
        case ConstantKind::Signed:
        // The Eighth kind gets the same 16-bit signed range as Signed here.
        case ConstantKind::Eighth: return integer(text, -32768, 32767, what);
        case ConstantKind::UpperHalf: return scaled(text, -32768, 32767, kUpperHalfScale, what);
        case ConstantKind::None: break;
        }
        // Reached only for ConstantKind::None, which gives 0.
        return 0;
    }

    int lfoOutputOperand(std::string_view text) {
        return nameOrNumber(text, lfoOutputByName, kLfoOutputs - 1, "an LFO output (LFO0_SIN..LFO3_COS or 0..7)",
                            "LFO output");
    }

    bool invertOperand(std::string_view text) {
        return nameOrNumber(text, invertByName, 1, "INV or NOINV", "invert flag") != 0;
    }

    int rampOperand(std::string_view text) {
        return nameOrNumber(text, rampByName, 1, "a ramp (RAMP0 or RAMP1)", "ramp");
    }

    unsigned windowCodeOperand(std::string_view text) {
        requireOperand(text);
        // The wide range only bounds the expression; the size must also equal one of the four
        // kCrossfadeWindows entries, whose index is the code.
        const int64_t size = integer(text, 0, 1 << 30, "window size");
        for (unsigned code = 0; code < 4; ++code)
            if (size == kCrossfadeWindows[code]) return code;
        fail("window size " + std::to_string(size) + " is not one of 512, 1024, 2048, 4096");
    }

    int userOutputOperand(std::string_view text) {
        return nameOrNumber(text, userOutputByName, 1, "a user output (USER0 or USER1)", "user output");
    }

    unsigned offsetOperand(std::string_view text) {
        requireOperand(text);
        return unsigned(integer(text, 0, int64_t(FXCoreCore::kDelayWords) - 1, "delay offset"));
    }

    // ---- Statements -------------------------------------------------------

    size_t newWord(SourceLine& source) {
        m_words.push_back(0);
        source.wordIndex = int(m_words.size()) - 1;
        // The word is pushed before the check, and the check fires only at exactly one past the
        // limit. The error therefore lands once, on the first line over the limit, and later lines
        // keep their indices.
        if (m_words.size() == size_t(kMaxWords) + 1)
            fail("the program exceeds " + std::to_string(kMaxWords) + " words");
        return m_words.size() - 1;
    }

    // The value one operand puts into its field. A jump's distance is known
    // only once every label is: it is recorded and filled in at the end.
    int64_t operandValue(const Operation& op, Field field, std::string_view text, size_t wordIndex, int line) {
        switch (field) {
        case Field::Ra:
        case Field::Rb: return registerOperand(text);
        case Field::K16: return k16Operand(op, text);
        case Field::Sh5: requireOperand(text); return integer(text, 0, 31, "shift");
        case Field::Off15: return offsetOperand(text);
        case Field::K8:
            requireOperand(text);
            return scaled(text, -128, 127, kCoefficient8Scale, std::string(op.name) + " coefficient");
        case Field::M7: return memoryRegisterOperand(text);
        case Field::S6: return sfrOperand(text);
        // The skip field is left as 0 here; resolveJumps ORs in the distance later.
        case Field::Skip: jumpOperand(text, wordIndex, line); return 0;
        case Field::Lfo: return lfoOutputOperand(text);
        case Field::Invert: return invertOperand(text) ? 1 : 0;
        case Field::Ramp: return rampOperand(text);
        case Field::Window: return windowCodeOperand(text);
        case Field::User: return userOutputOperand(text);
        case Field::Bit: requireOperand(text); return integer(text, 0, 31, "bit number");
        }
        return 0;
    }

    void instruction(std::string_view mnemonic, std::string_view operandText, int line, SourceLine& source) {
        // The word is counted even when the line is wrong, so that the
        // addresses of the lines after it stay right.
        const size_t index = newWord(source);
        // The word is reserved before the mnemonic is checked, so an unknown operation still takes
        // one address.
        const Operation* op = operationByName(toUpperAscii(mnemonic));
        if (!op) fail("unknown operation " + quoted(mnemonic));
        const FormInfo& form = formInfo(op->form);
        const std::vector<std::string_view> operands = splitOperands(operandText);
        if (operands.size() != form.operandCount)
            fail(std::string(op->name) + " takes " + std::to_string(form.operandCount) + " operand" +
                 (form.operandCount == 1 ? "" : "s") + " (" + form.synopsis + "), got " +
                 std::to_string(operands.size()));
        // The word is the operation's opcode bits OR-ed with each operand's encoded field, in the
        // form's operand order.
        uint32_t word = opWord(op->number);
        for (size_t i = 0; i < operands.size(); ++i)
            word |= encodeField(form.operands[i], operandValue(*op, form.operands[i], operands[i], index, line));
        m_words[index] = word;
    }

    void setOnce(const std::string& key, const std::string& what, int line) {
        // Keys such as "creg3", "sfr10" and "userinit" name each preset target once; a second
        // setting fails and cites the first line.
        const auto [it, fresh] = m_presetLines.emplace(key, line);
        if (!fresh) fail(what + " is preset twice (first at " + earlierLine(it->second, line) + ")");
    }

    void directive(std::string_view keywordSpelled, std::string_view args, int line, SourceLine& source) {
        const std::string keyword = toUpperAscii(keywordSpelled);
        const auto [first, rest] = splitFirst(args);
        const auto needBoth = [&, first = first, rest = rest] {
            if (first.empty()) fail("missing operand after " + std::string(keywordSpelled));
            if (rest.empty()) fail("missing value after " + std::string(keywordSpelled) + " " + std::string(first));
        };

        if (keyword == ".INCLUDE") {
            // Expanded when the lines were read.
        } else if (keyword == ".EQU") {
            needBoth();
            if (!isIdentifier(first)) fail("bad constant name " + quoted(first));
            const ExprValue value = evaluate(rest);
            defineSymbol(first, line, false, value);
        } else if (keyword == ".CREG") {
            needBoth();
            const std::string name = toUpperAscii(first);
            // Only R0..R(kCoreRegisters-1) qualify by name. Other register names, such as ACC32,
            // fall through to rejectOtherNames, and numbers are checked against the same range.
            int reg = -1;
            if (auto r = registerByName(name); r && *r < FXCoreCore::kCoreRegisters)
                reg = *r;
            else {
                rejectOtherNames(first, "a core register (R0..R15)");
                reg = int(integer(first, 0, FXCoreCore::kCoreRegisters - 1, "core register"));
            }
            // The value is checked before setOnce, so a line with a bad value does not count as
            // presetting the register.
            const int32_t value = word32(rest, "value");
            setOnce("creg" + std::to_string(reg), "R" + std::to_string(reg), line);
            m_presets.creg[reg] = value;
        } else if (keyword == ".MREG") {
            needBoth();
            const int m = memoryRegisterOperand(first);
            const int32_t value = word32(rest, "value");
            setOnce("mreg" + std::to_string(m), "MREG" + std::to_string(m), line);
            m_presets.mreg[m] = value;
        } else if (keyword == ".SFR") {
            needBoth();
            const int s = sfrOperand(first);
            // Only SFRs the program image can hold may be preset.
            if (!FXCoreProgram::sfrBlockHolds(s))
                fail("SFR " + std::string(kSfrNames[s]) + " (" + std::to_string(s) +
                     ") cannot be preset: only 10..15, 28..33, 44 and 45 can");
            // The smoothing-shift SFRs take an integer 0..31; every other presettable SFR takes a
            // full 32-bit value.
            const int32_t value = (s >= kFirstPotShiftSfr && s <= kLastPotShiftSfr)
                                      ? int32_t(integer(rest, 0, 31, "smoothing shift"))
                                      : word32(rest, "value");
            setOnce("sfr" + std::to_string(s), std::string(kSfrNames[s]), line);
            m_presets.sfr[s] = value;
        } else if (keyword == ".TIMING") {
            needBoth();
            const TimingField* field = nullptr;
            for (const TimingField& t : kTimingFields)
                if (equalsIgnoringCase(t.name, first)) field = &t;
            if (!field)
                fail("unknown timing value " + quoted(first) +
                     " (tapLongPress, tapDebounce, switchDebounce, extraTiming0, extraTiming1)");
            const int32_t value = int32_t(integer(rest, 0, 65535, std::string(field->name)));
            setOnce("timing" + std::string(field->name), std::string(field->name), line);
            m_presets.*(field->field) = value;
        } else if (keyword == ".USERINIT") {
            needBoth();
            const int user0 = int(integer(first, 0, 1, "USER0 initial level"));
            const int user1 = int(integer(rest, 0, 1, "USER1 initial level"));
            setOnce("userinit", "the user outputs' initial levels", line);
            m_presets.userInit[0] = user0;
            m_presets.userInit[1] = user1;
        } else if (keyword == ".WORD") {
            const size_t index = newWord(source);
            // .word takes its whole argument text as one expression, without splitting at commas.
            const ExprValue v = evaluate(args);
            if (v.isFraction) fail(".word takes an integer, not a fraction");
            if (v.integer < -2147483648LL || v.integer > 4294967295LL)
                fail(".word value " + std::to_string(v.integer) + " out of range -2147483648..4294967295");
            m_words[index] = uint32_t(uint64_t(v.integer));
        } else {
            fail("unknown directive " + quoted(keywordSpelled));
        }
    }

    void resolveJumps() {
        for (const JumpFixup& j : m_jumps) {
            const auto it = m_symbols.find(j.label);
            if (it == m_symbols.end()) {
                addError(j.line, "undefined label " + quoted(j.spelled));
                continue;
            }
            if (!it->second.isLabel) {
                addError(j.line, quoted(j.spelled) + " is a constant, not a label");
                continue;
            }
            // The skip counts the words between the jump and its target. Example: a jump at word 5
            // to a label at 9 skips 3; a label at 6 skips 0. A label on the jump's own line is at
            // 5, which gives -1 and a backward-jump error.
            const int64_t skip = int64_t(it->second.address) - (int64_t(j.wordIndex) + 1);
            if (skip < 0) {
                addError(j.line, "backward jump to " + quoted(j.spelled) + ": jumps go forward only");
            } else if (skip > kMaxSkip) {
                addError(j.line, "jump to " + quoted(j.spelled) + " skips " + std::to_string(skip) +
                                     " words, more than " + std::to_string(kMaxSkip));
            } else {
                m_words[j.wordIndex] |= fieldSkip(unsigned(skip));
            }
        }
    }

    std::string listing() const {
        std::string out;
        char prefix[32];
        for (const SourceLine& line : m_lines) {
            // The prefix is always 16 columns, such as "   3  00001234  " for word 3, so that
            // source text lines up under the blank prefix used for lines without words.
            if (line.wordIndex >= 0)
                std::snprintf(prefix, sizeof prefix, "%4d  %08X  ", line.wordIndex,
                              unsigned(m_words[size_t(line.wordIndex)]));
            else
                std::snprintf(prefix, sizeof prefix, "%16s", "");
            std::string text = prefix;
            text += line.text;
            while (!text.empty() && isAsciiBlank(text.back())) text.pop_back();
            out += text;
            out += '\n';
        }
        return out;
    }

    // The file and line of each word, in word order.
    std::vector<WordSource> sources() const {
        // One entry per word, giving its file and its line number within that file.
        std::vector<WordSource> out(m_words.size());
        for (const SourceLine& line : m_lines)
            if (line.wordIndex >= 0) out[size_t(line.wordIndex)] = {m_files[size_t(line.file)], line.number};
        return out;
    }

    IncludeReader m_readInclude;
    // Counts each include across all files, so it reaches kMaxInclusions however the includes
    // nest.
    int m_inclusions = 0; // the includes carried out
    // Set once the inclusion limit has been reported, so the error appears only once.
    bool m_tooManyInclusions = false;
    std::vector<std::string> m_files; // the source, then each included file as read
    std::deque<std::string> m_texts;  // the included files' texts, which m_lines point into
    FXCoreCore::Presets m_presets;
    std::vector<SourceLine> m_lines;
    std::vector<uint32_t> m_words;
    std::map<std::string, Symbol> m_symbols;
    // The running line of each preset key's first setting.
    std::map<std::string, int> m_presetLines;
    std::vector<JumpFixup> m_jumps;
    // Pairs of running line and message, in the order they were found.
    std::vector<std::pair<int, std::string>> m_errors;
    // The lines that already have an error.
    std::set<int> m_errorLines;
};

} // namespace

AssemblyResult assemble(std::string_view source, std::string_view fileName, const IncludeReader& readInclude,
                        std::string_view identity) {
    // A new SourceAssembler per call, so no symbols, presets or errors carry over from one call to
    // the next.
    return SourceAssembler(fileName, readInclude).run(source, identity);
}

} // namespace fxcore
