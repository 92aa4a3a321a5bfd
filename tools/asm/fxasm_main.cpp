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
// (itself or a file it includes) is refused. Error lines are made printable
// (ToolMessages.h): a binary file given as the source shows its bytes as
// escapes. Exit status: 0 success, 1 errors in the source, 2 wrong use or a
// file problem.

#include "Assembler.h"
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"
#include "LineMap.h"
#include "OutputFile.h"
#include "ToolFiles.h"
#include "ToolMain.h"
#include "ToolMessages.h"

#include <string>
#include <vector>

namespace {

using fxcore::failWith;

const fxcore::ToolDescription kFxasm{
    "fxasm", "usage: fxasm input.fxasm -o output.hex [--listing output.lst] [--line-map output.map]\n",
    "Assembles one FXCore source (and the files it includes) into an Intel-HEX\n"
    "program image.\n"
    "\n"
    "  -o output.hex           the program image\n"
    "  --listing output.lst    each source line with the address and word it made\n"
    "  --line-map output.map   each word's source file and line, for fxtranslate\n"
    "\n"
    "Errors go to standard error as \"file:line: message\"; the outputs are written\n"
    "only for a source without errors, and then all together.\n"
    "Exit status: 0 success, 1 errors in the source, 2 wrong use or a file problem.\n"};

struct Arguments {
    std::string input, output, listing, lineMap;
};

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" || arg == "--listing" || arg == "--line-map") {
            if (i + 1 >= args.size()) throw fxcore::UsageError(arg + " needs a file name");
            (arg == "-o" ? a.output : arg == "--listing" ? a.listing : a.lineMap) = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw fxcore::UsageError("unknown option '" + arg + "'");
        } else if (!a.input.empty()) {
            throw fxcore::UsageError("more than one source given: '" + a.input + "' and '" + arg + "'");
        } else {
            a.input = arg;
        }
    }
    if (a.input.empty()) throw fxcore::UsageError("no source given");
    if (a.output.empty()) throw fxcore::UsageError("no output given (-o output.hex)");
    return a;
}

int assembleFile(const Arguments& a) {
    std::vector<std::string> outputs = {a.output};
    if (!a.listing.empty()) outputs.push_back(a.listing);
    if (!a.lineMap.empty()) outputs.push_back(a.lineMap);
    std::vector<std::string> inputs = {a.input};
    if (const std::string problem = fxcore::outputProblem(outputs, inputs); !problem.empty())
        return failWith(2, problem);

    std::string source, why;
    if (!fxcore::readFile(a.input, source, why)) return failWith(2, "cannot read " + a.input + ": " + why);
    const auto readInclude = [&inputs](const std::string& path, fxcore::IncludedFile& file, std::string& error) {
        if (!fxcore::readFile(path, file.text, error)) return false;
        file.identity = fxcore::canonicalPath(path);
        inputs.push_back(path);
        return true;
    };
    const fxcore::AssemblyResult result =
        fxcore::assemble(source, a.input, readInclude, fxcore::canonicalPath(a.input));
    if (!result.ok) {
        for (const std::string& e : result.errors) fxcore::reportLine(e);
        return failWith(1, std::to_string(result.errors.size()) + " error" + (result.errors.size() == 1 ? "" : "s") +
                               "; no output written");
    }
    // The included files are known now; none of them may be an output either.
    if (const std::string problem = fxcore::outputProblem(outputs, inputs); !problem.empty())
        return failWith(2, problem);

    fxcore::FXCoreProgram program;
    program.words = result.words;
    program.presets = result.presets;
    std::vector<std::pair<std::string, std::string>> files = {{a.output, fxcore::writeIntelHex(program)}};
    if (!a.listing.empty()) files.emplace_back(a.listing, result.listing);
    if (!a.lineMap.empty()) {
        // By absolute paths, which name the files wherever the map is read.
        std::vector<fxcore::WordSource> sources = result.sources;
        for (fxcore::WordSource& source : sources) source.file = fxcore::canonicalPath(source.file);
        files.emplace_back(a.lineMap, fxcore::lineMapText(result.words, sources));
    }
    if (!fxcore::writeOutputs(files, why)) return failWith(2, why);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return fxcore::runTool(kFxasm, argc, argv,
                           [](const std::vector<std::string>& args) { return assembleFile(parseArguments(args)); });
}
