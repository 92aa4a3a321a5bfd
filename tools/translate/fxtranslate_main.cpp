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
#include "StandardOutput.h"
#include "ToolFiles.h"
#include "Translator.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct ProgramFiles {
    std::string name;
    std::string image;
    std::string lineMap; // empty: none
};

int usage() {
    std::cerr << "usage: fxtranslate output.cpp NAME HEXFILE [--line-map MAPFILE] "
                 "[NAME HEXFILE [--line-map MAPFILE] ...]\n";
    return 2;
}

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
    if (const std::string problem = fxcore::outputProblem({output}, inputs); !problem.empty()) {
        std::cerr << "fxtranslate: " << problem << "\n";
        return 2;
    }
    std::vector<fxcore::translate::ProgramInput> programs;
    for (const ProgramFiles& f : files) {
        fxcore::translate::ProgramInput p;
        p.name = f.name;
        fxcore::FXCoreProgram image;
        const fxcore::FXCoreProgram::Result r = image.loadFromFile(f.image);
        if (!r.ok) {
            std::cerr << "fxtranslate: " << f.image << ": " << r.error << "\n";
            return 1;
        }
        if (image.words.empty()) {
            std::cerr << "fxtranslate: " << f.image << ": the image holds no program\n";
            return 1;
        }
        p.words = image.words;
        if (!f.lineMap.empty()) {
            std::string text, why;
            if (!fxcore::readFile(f.lineMap, text, why)) {
                std::cerr << "fxtranslate: cannot read " << f.lineMap << ": " << why << "\n";
                return 1;
            }
            try {
                p.sources = fxcore::translate::sourcesFromLineMap(p.words, text);
            } catch (const fxcore::translate::TranslationError& e) {
                std::cerr << "fxtranslate: " << f.lineMap << " (the line map of " << f.image << "): " << e.what()
                          << "\n";
                return 1;
            }
        }
        programs.push_back(std::move(p));
    }
    std::string text;
    try {
        text = fxcore::translate::translationUnit(programs, absoluteName(output));
    } catch (const fxcore::translate::TranslationError& e) {
        std::cerr << "fxtranslate: " << e.what() << "\n";
        return 1;
    }
    std::string why;
    if (!fxcore::writeOutputs({{output, text}}, why)) {
        std::cerr << "fxtranslate: " << why << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string output = argv[1];
    std::vector<ProgramFiles> files;
    for (int i = 2; i < argc;) {
        if (i + 1 >= argc || std::string(argv[i]) == "--line-map" || std::string(argv[i + 1]) == "--line-map")
            return usage();
        ProgramFiles f{argv[i], argv[i + 1], ""};
        i += 2;
        if (i < argc && std::string(argv[i]) == "--line-map") {
            if (i + 1 >= argc) return usage();
            f.lineMap = argv[i + 1];
            i += 2;
        }
        files.push_back(std::move(f));
    }
    int status = 2;
    try {
        status = translate(output, files);
    } catch (const std::exception& e) {
        std::cerr << "fxtranslate: " << e.what() << "\n";
    }
    return fxcore::finishStandardOutput("fxtranslate", status);
}
