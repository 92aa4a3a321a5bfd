// fxtranslate: writes C++ that runs known FXCore programs as native code.
//
//   fxtranslate output.cpp NAME HEXFILE [--line-map MAPFILE] [NAME HEXFILE [--line-map MAPFILE] ...]
//
// For each program image, in the order given, the output gets one function
// (Translator.h): every word a call of its operation's effect, with its
// disassembly beside it as a comment. A program given with fxasm's line map
// of its image (fxasm --line-map) gets a #line directive before each word's
// code naming the source file and line the word came from, so that a
// debugger steps through the firmware source. The output ends with the table
// kNativePrograms of {words, count, function}; each program's NAME heads its
// function as a comment.
// Exit status: 0 success, 1 an input it cannot read or translate (an image
// that does not load, a line map that is not the image's, an effect row it
// cannot expand), 2 wrong use or an output it must not write. On any error
// no output file is left behind.

#include "FXCoreProgram.h"
#include "OutputFile.h"
#include "ToolFiles.h"
#include "ToolMain.h"
#include "ToolMessages.h"
#include "Translator.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using fxcore::failWith;

const fxcore::ToolDescription kFxtranslate{
    "fxtranslate",
    "usage: fxtranslate output.cpp NAME HEXFILE [--line-map MAPFILE] [NAME HEXFILE [--line-map MAPFILE] ...]\n",
    "Writes C++ that runs the given FXCore program images as native code: one\n"
    "function per image, each word a call of its operation's effect with its\n"
    "disassembly beside it, and the table kNativePrograms. With fxasm's line map\n"
    "of an image (fxasm --line-map), each word's code names the source line it\n"
    "came from, for a debugger.\n"
    "Exit status: 0 success, 1 an input it cannot read or translate, 2 wrong use\n"
    "or an output it must not write.\n"};

struct ProgramFiles {
    std::string name;
    std::string image;
    std::string lineMap; // empty: none
};

// The output's name in the #line directives that hand lines back to it: the
// absolute path, as the compiler that the build runs on it names it.
std::string absoluteName(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

int translate(const std::string& output, const std::vector<ProgramFiles>& files) {
    std::vector<std::string> inputs;
    for (const ProgramFiles& f : files) {
        inputs.push_back(f.image);
        if (!f.lineMap.empty()) inputs.push_back(f.lineMap);
    }
    if (const std::string problem = fxcore::outputProblem({output}, inputs); !problem.empty())
        return failWith(2, problem);
    std::vector<fxcore::translate::ProgramInput> programs;
    for (const ProgramFiles& f : files) {
        fxcore::translate::ProgramInput p;
        p.name = f.name;
        std::string hexText, why;
        if (!fxcore::readFile(f.image, hexText, why)) return failWith(1, "cannot read " + f.image + ": " + why);
        fxcore::FXCoreProgram image;
        const fxcore::FXCoreProgram::Result r = image.loadFromText(hexText);
        if (!r.ok) return failWith(1, f.image + ": " + r.error);
        if (image.words.empty()) return failWith(1, f.image + ": the image holds no program");
        p.words = image.words;
        if (!f.lineMap.empty()) {
            std::string text;
            if (!fxcore::readFile(f.lineMap, text, why)) return failWith(1, "cannot read " + f.lineMap + ": " + why);
            try {
                p.sources = fxcore::translate::sourcesFromLineMap(p.words, text);
            } catch (const fxcore::translate::TranslationError& e) {
                return failWith(1, f.lineMap + " (the line map of " + f.image + "): " + e.what());
            }
        }
        programs.push_back(std::move(p));
    }
    std::string text;
    try {
        text = fxcore::translate::translationUnit(programs, absoluteName(output));
    } catch (const fxcore::translate::TranslationError& e) {
        return failWith(1, e.what());
    }
    std::string why;
    if (!fxcore::writeOutputs({{output, text}}, why)) return failWith(1, why);
    return 0;
}

int run(const std::vector<std::string>& args) {
    fxcore::refuseOptions(args, {"--line-map"});
    if (args.size() < 3) throw fxcore::UsageError("the output, then each program as NAME HEXFILE");
    std::vector<ProgramFiles> files;
    for (size_t i = 1; i < args.size();) {
        if (i + 1 >= args.size() || args[i] == "--line-map" || args[i + 1] == "--line-map")
            throw fxcore::UsageError("each program is NAME HEXFILE, then perhaps --line-map MAPFILE");
        ProgramFiles f{args[i], args[i + 1], ""};
        i += 2;
        if (i < args.size() && args[i] == "--line-map") {
            if (i + 1 >= args.size()) throw fxcore::UsageError("--line-map needs a file name");
            f.lineMap = args[i + 1];
            i += 2;
        }
        files.push_back(std::move(f));
    }
    return translate(args[0], files);
}

} // namespace

int main(int argc, char** argv) { return fxcore::runTool(kFxtranslate, argc, argv, run); }
