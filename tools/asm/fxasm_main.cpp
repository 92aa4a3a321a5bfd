// fxasm: assembles one FXCore source into an Intel-HEX program image.
//
//   fxasm input.fxasm -o output.hex [--listing output.lst]
//
// Errors go to standard error as "file:line: message". On any error no
// output file is left behind (a stale one from an earlier run is removed), so
// a build never picks up an image that does not match its source. Exit
// status: 0 success, 1 errors in the source, 2 wrong use or a file problem.

#include "Assembler.h"
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"
#include "ToolFiles.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: fxasm input.fxasm -o output.hex [--listing output.lst]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string input, output, listing;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-o" || arg == "--listing") && i + 1 < argc) {
            (arg == "-o" ? output : listing) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return usage();
        }
    }
    if (input.empty() || output.empty()) return usage();

    const auto removeOutputs = [&] {
        std::remove(output.c_str());
        if (!listing.empty()) std::remove(listing.c_str());
    };

    try {
        std::string source;
        if (!fxcore::readFile(input, source)) {
            std::cerr << "fxasm: cannot read " << input << "\n";
            removeOutputs();
            return 2;
        }
        const fxcore::AssemblyResult result = fxcore::assemble(source, input, fxcore::readFile);
        if (!result.ok) {
            for (const std::string& e : result.errors) std::cerr << e << "\n";
            std::cerr << "fxasm: " << result.errors.size() << " error" << (result.errors.size() == 1 ? "" : "s")
                      << "; no output written\n";
            removeOutputs();
            return 1;
        }
        fxcore::FXCoreProgram program;
        program.words = result.words;
        program.presets = result.presets;
        if (!fxcore::writeFileWhole(output, fxcore::writeIntelHex(program)) ||
            (!listing.empty() && !fxcore::writeFileWhole(listing, result.listing))) {
            std::cerr << "fxasm: cannot write the output\n";
            removeOutputs();
            return 2;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "fxasm: " << e.what() << "\n";
        removeOutputs();
        return 2;
    }
}
