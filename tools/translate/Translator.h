#pragma once

// The translator of known FXCore programs into native code (fxtranslate).
//
// Each program becomes one function that does for a core what the
// interpreter does when it executes the program's words once: every word
// becomes a call of its operation's effect (FXCoreEffects.h) with its
// operands folded in as constants, jumps become forward gotos (to the label
// L<address> the disassembly names, or to `done` for a jump past the last
// word), and the core registers the program names live in locals,
// loaded at the start and stored at the end. The translator knows no
// operation's arithmetic: it only fills in the effect calls that the
// interpreter makes, from the same rows (FXCORE_EFFECTS, FXCORE_JUMPS) and
// the same operand names (FXCORE_EFFECT_OPERANDS).
//
// Beside each word's code stands, as a comment, its address, the word and
// its disassembly (the statement fxdis prints for it). A program given with
// the sources of its words (fxasm's line map, LineMap.h) gets a #line
// directive before each word's code naming the source file and line the word
// came from, so that a debugger steps through the firmware source; where the
// generated scaffolding resumes (a label, the end of the function), a #line
// hands the lines back to the generated file.

#include "FXCoreDecode.h"
#include "LineMap.h"

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fxcore::translate {

// What the translator refuses: an effect row it cannot expand, a line map
// that does not fit its image. The message says which, and why.
struct TranslationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One program to translate.
struct ProgramInput {
    std::string name;                // heads its function as a comment
    std::vector<uint32_t> words;     // not empty
    std::vector<WordSource> sources; // empty, or where each word came from
};

// The sources of the words from the text of their line map. Throws
// TranslationError when the text is no line map, or the map of other words.
std::vector<WordSource> sourcesFromLineMap(const std::vector<uint32_t>& words, std::string_view lineMap);

// The whole output: each program's words and function, then the table
// kNativePrograms of {words, count, function}. `fileName` is the output's own
// name, which the #line directives that hand lines back to it give.
std::string translationUnit(const std::vector<ProgramInput>& programs, const std::string& fileName);

// One program's function: its body, and the core registers it reads or
// writes, which become locals.
class ProgramTranslation {
public:
    ProgramTranslation(std::string function, const ProgramInput& program);

    // The function's text. Lines after a word's code that belong to the
    // generated file again are kResumeMarker lines, which translationUnit
    // turns into #line directives once it knows their line numbers.
    std::string source();

    // The call of one word's effect: the row `call` of operation `operation`
    // (FXCORE_EFFECTS or FXCORE_JUMPS), the word's operands in place of the
    // operand names. Throws TranslationError, naming the operation and the
    // operand, for a name that the translator does not know, and for a row
    // that is not a call EFFECT(OPERAND, ...).
    std::string effectCall(std::string_view operation, std::string_view call, const DecodedWord& d);

    static constexpr std::string_view kResumeMarker = "#line resumes-the-generated-file";

private:
    std::string operandCode(std::string_view operation, std::string_view name, const DecodedWord& d);
    std::string registerCode(int index, bool written);
    std::string statement(size_t index, const std::string& disassembly, std::set<size_t>& targets);

    std::string function_;
    ProgramInput program_;
    bool usesAcc64_ = false;
    bool jumpsToEnd_ = false;
    std::set<int> registersUsed_;    // held in locals
    std::set<int> registersWritten_; // stored back at the end
};

} // namespace fxcore::translate
