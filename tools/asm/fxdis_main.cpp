// fxdis: prints an FXCore Intel-HEX program image as assembler source that
// fxasm turns back into the same image.
//
//   fxdis program.hex
//
// The loader's warnings come first as comments. Exit status: 0 success,
// 1 an image that cannot be read or does not load, or a standard output
// that cannot be written, 2 wrong use.

#include "Disassembler.h"
#include "FXCoreProgram.h"
#include "ToolFiles.h"
#include "ToolMain.h"
#include "ToolMessages.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

const fxcore::ToolDescription kFxdis{"fxdis", "usage: fxdis program.hex\n",
                                     "Prints an FXCore Intel-HEX program image as assembler source that fxasm\n"
                                     "turns back into the same image; the loader's warnings come first, as\n"
                                     "comments.\n"
                                     "Exit status: 0 success, 1 an image that cannot be read or does not load,\n"
                                     "2 wrong use.\n"};

int disassembleFile(const std::vector<std::string>& args) {
    fxcore::refuseOptions(args);
    if (args.size() > 1)
        throw fxcore::UsageError("more than one program image given: '" + args[0] + "' and '" + args[1] + "'");
    const std::string& path = args[0];
    std::string text, why;
    if (!fxcore::readFile(path, text, why)) return fxcore::failWith(1, "cannot read " + path + ": " + why);
    fxcore::FXCoreProgram program;
    const fxcore::FXCoreProgram::Result result = program.loadFromText(text);
    if (!result.ok) return fxcore::failWith(1, path + ": " + result.error);
    for (const std::string& warning : result.warnings) std::cout << "; warning: " << fxcore::printable(warning) << "\n";
    std::cout << fxcore::disassemble(program.words, program.presets);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return fxcore::runTool(kFxdis, argc, argv, disassembleFile); }
