// fxasm: assembles one FXCore source into an Intel-HEX program image.
//
//   fxasm input.fxasm -o output.hex [--listing output.lst] [--line-map output.map]
//
// The listing shows each source line with the address and word it made; the
// line map (LineMap.h) gives each word's source file, by its absolute path,
// and line, for fxtranslate. Errors go to standard error as
// "file:line: message". The image, the listing and the line map are written
// only for a source without errors, and then all together; a run that fails
// leaves whatever was at their paths as it was.
// An output that is a folder or one of the files the source reads
// (itself or a file it includes) is refused. Exit status: 0 success,
// 1 errors in the source, 2 wrong use or a file problem.

#include "Assembler.h"
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"
#include "LineMap.h"
#include "OutputFile.h"
#include "StandardOutput.h"
#include "ToolFiles.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: fxasm input.fxasm -o output.hex [--listing output.lst] [--line-map output.map]\n";
    return 2;
}

int assembleFile(const std::string& input, const std::string& output, const std::string& listing,
                 const std::string& lineMap) {
    std::vector<std::string> outputs = {output};
    if (!listing.empty()) outputs.push_back(listing);
    if (!lineMap.empty()) outputs.push_back(lineMap);
    std::vector<std::string> inputs = {input};
    if (const std::string problem = fxcore::outputProblem(outputs, inputs); !problem.empty()) {
        std::cerr << "fxasm: " << problem << "\n";
        return 2;
    }

    std::string source, why;
    if (!fxcore::readFile(input, source, why)) {
        std::cerr << "fxasm: cannot read " << input << ": " << why << "\n";
        return 2;
    }
    const auto readInclude = [&inputs](const std::string& path, fxcore::IncludedFile& file, std::string& error) {
        if (!fxcore::readFile(path, file.text, error)) return false;
        file.identity = fxcore::canonicalPath(path);
        inputs.push_back(path);
        return true;
    };
    const fxcore::AssemblyResult result = fxcore::assemble(source, input, readInclude, fxcore::canonicalPath(input));
    if (!result.ok) {
        for (const std::string& e : result.errors) std::cerr << e << "\n";
        std::cerr << "fxasm: " << result.errors.size() << " error" << (result.errors.size() == 1 ? "" : "s")
                  << "; no output written\n";
        return 1;
    }
    // The included files are known now; none of them may be an output either.
    if (const std::string problem = fxcore::outputProblem(outputs, inputs); !problem.empty()) {
        std::cerr << "fxasm: " << problem << "\n";
        return 2;
    }

    fxcore::FXCoreProgram program;
    program.words = result.words;
    program.presets = result.presets;
    std::vector<std::pair<std::string, std::string>> files = {{output, fxcore::writeIntelHex(program)}};
    if (!listing.empty()) files.emplace_back(listing, result.listing);
    if (!lineMap.empty()) {
        // By absolute paths, which name the files wherever the map is read.
        std::vector<fxcore::WordSource> sources = result.sources;
        for (fxcore::WordSource& source : sources) source.file = fxcore::canonicalPath(source.file);
        files.emplace_back(lineMap, fxcore::lineMapText(result.words, sources));
    }
    if (!fxcore::writeOutputs(files, why)) {
        std::cerr << "fxasm: " << why << "\n";
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string input, output, listing, lineMap;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-o" || arg == "--listing" || arg == "--line-map") && i + 1 < argc) {
            (arg == "-o" ? output : arg == "--listing" ? listing : lineMap) = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            return usage();
        }
    }
    if (input.empty() || output.empty()) return usage();

    int status = 2;
    try {
        status = assembleFile(input, output, listing, lineMap);
    } catch (const std::exception& e) {
        std::cerr << "fxasm: " << e.what() << "\n";
    }
    return fxcore::finishStandardOutput("fxasm", status);
}
