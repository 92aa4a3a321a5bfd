// fxdis: prints an FXCore Intel-HEX program image as assembler source that
// fxasm turns back into the same image.
//
//   fxdis program.hex
//
// The loader's warnings come first as comments. Exit status: 0 success,
// 1 an image that does not load, 2 wrong use.

#include "Disassembler.h"
#include "FXCoreProgram.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fxdis program.hex\n";
        return 2;
    }
    try {
        fxcore::FXCoreProgram program;
        const fxcore::FXCoreProgram::Result result = program.loadFromFile(argv[1]);
        if (!result.ok) {
            std::cerr << "fxdis: " << argv[1] << ": " << result.error << "\n";
            return 1;
        }
        for (const std::string& warning : result.warnings) std::cout << "; warning: " << warning << "\n";
        std::cout << fxcore::disassemble(program.words, program.presets);
        return std::cout.good() ? 0 : 2;
    } catch (const std::exception& e) {
        std::cerr << "fxdis: " << e.what() << "\n";
        return 2;
    }
}
