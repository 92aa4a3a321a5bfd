// fxdis: prints an FXCore Intel-HEX program image as assembler source that
// fxasm turns back into the same image.
//
//   fxdis program.hex
//
// The loader's warnings come first as comments. Exit status: 0 success,
// 1 an image that does not load or a standard output that cannot be written,
// 2 wrong use.

#include "Disassembler.h"
#include "FXCoreProgram.h"
#include "StandardOutput.h"

#include <iostream>
#include <string>

namespace {

int disassembleFile(const char* path) {
    try {
        fxcore::FXCoreProgram program;
        const fxcore::FXCoreProgram::Result result = program.loadFromFile(path);
        if (!result.ok) {
            std::cerr << "fxdis: " << path << ": " << result.error << "\n";
            return 1;
        }
        for (const std::string& warning : result.warnings) std::cout << "; warning: " << warning << "\n";
        std::cout << fxcore::disassemble(program.words, program.presets);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "fxdis: " << e.what() << "\n";
        return 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fxdis program.hex\n";
        return 2;
    }
    return fxcore::finishStandardOutput("fxdis", disassembleFile(argv[1]));
}
