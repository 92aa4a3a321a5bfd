// fxembed: writes the C++ source of the embedded program table.
//
//   fxembed output.cpp NAME HEXFILE NAMESFILE [NAME HEXFILE NAMESFILE ...]
//
// For each program, in the order given, the table gets one record
// {name, HEX text, control-names text}, then a record of three null
// pointers; kEmbeddedProgramCount is the number of programs. The texts are
// embedded byte for byte as escaped string literals, one literal per line.
// Each text must be plain ASCII lines, each ending with one line feed and
// none holding a carriage return: a file that breaks this (say, one checked
// out with CR LF line ends) stops the build instead of changing the texts.
// Each HEX text must load as a program image (the engine's own loader, as
// the plug-in will load it), and no two programs may share a name.
// The output is written only when every text is fit; a run that fails leaves
// whatever was at its path as it was. An output that is a folder or one of
// the texts is refused. Exit status: 0 success, 1 a text or file problem,
// 2 wrong use.

#include "FXCoreProgram.h"
#include "OutputFile.h"
#include "ToolFiles.h"
#include "ToolMain.h"
#include "ToolMessages.h"

#include <set>
#include <string>
#include <vector>

namespace {

using fxcore::failWith;

const fxcore::ToolDescription kFxembed{
    "fxembed", "usage: fxembed output.cpp NAME HEXFILE NAMESFILE [NAME HEXFILE NAMESFILE ...]\n",
    "Writes the C++ source of the embedded program table: for each program, in\n"
    "the order given, its name, its Intel-HEX image and its control names, byte\n"
    "for byte. Each file must be plain ASCII lines ending in line feeds, each\n"
    "image must load as a program image, and each name must be new.\n"
    "Exit status: 0 success, 1 a text or file problem, 2 wrong use.\n"};

struct Program {
    std::string name;
    std::string hexText;
    std::string namesText;
};

// Empty when the text is fit to embed, else what is wrong with it.
std::string textProblem(const std::string& text) {
    if (text.empty()) return "is empty";
    if (text.back() != '\n') return "does not end with a line feed";
    for (unsigned char c : text) {
        if (c == '\r') return "holds a carriage return (CR LF line ends?)";
        if (c != '\n' && (c < 0x20 || c > 0x7E) && c != '\t') return "holds a character that is not printable ASCII";
    }
    return {};
}

// A C++ string literal of the bytes, one line of source per text line.
std::string literal(const std::string& text, const char* indent) {
    std::string out;
    std::string line(1, '"');
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            line += '\\';
            line += char(c);
        } else if (c == '\n') {
            line += "\\n\"";
            out += indent;
            out += line;
            out += '\n';
            line.assign(1, '"');
        } else if (c == '\t') {
            line += "\\t";
        } else {
            line += char(c);
        }
    }
    if (line.size() > 1) {
        out += indent;
        out += line;
        out += "\"\n";
    }
    return out;
}

std::string generate(const std::vector<Program>& programs) {
    std::string out = "// Generated at build time by fxembed from the firmware sources; do not edit.\n"
                      "#include \"EmbeddedPrograms.h\"\n\n"
                      "namespace fxcoreplug {\n\nnamespace {\n\n";
    for (size_t i = 0; i < programs.size(); ++i) {
        out +=
            "const char s_hexText" + std::to_string(i) + "[] =\n" + literal(programs[i].hexText, "    ") + "    ;\n\n";
        out += "const char s_controlNamesText" + std::to_string(i) + "[] =\n" + literal(programs[i].namesText, "    ") +
               "    ;\n\n";
    }
    out += "} // namespace\n\nconst EmbeddedProgram kEmbeddedPrograms[] = {\n";
    for (size_t i = 0; i < programs.size(); ++i)
        out += "    {\"" + programs[i].name + "\", s_hexText" + std::to_string(i) + ", s_controlNamesText" +
               std::to_string(i) + "},\n";
    out += "    {nullptr, nullptr, nullptr},\n};\n\n";
    out += "const int kEmbeddedProgramCount = " + std::to_string(programs.size()) + ";\n\n";
    out += "} // namespace fxcoreplug\n";
    return out;
}

bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
    return true;
}

int embed(const std::vector<std::string>& args) {
    fxcore::refuseOptions(args);
    if (args.size() < 4 || (args.size() - 1) % 3 != 0)
        throw fxcore::UsageError("the output, then each program as NAME HEXFILE NAMESFILE");
    const std::string& output = args[0];
    std::vector<std::string> inputs;
    for (size_t i = 1; i < args.size(); i += 3) inputs.insert(inputs.end(), {args[i + 1], args[i + 2]});
    if (const std::string problem = fxcore::outputProblem({output}, inputs); !problem.empty())
        return failWith(2, problem);

    std::vector<Program> programs;
    std::set<std::string> names;
    for (size_t i = 1; i < args.size(); i += 3) {
        Program p;
        p.name = args[i];
        if (!validName(p.name)) return failWith(1, "bad program name '" + p.name + "'");
        if (!names.insert(p.name).second) return failWith(1, "the program name '" + p.name + "' is given twice");
        const std::string files[2] = {args[i + 1], args[i + 2]};
        std::string* texts[2] = {&p.hexText, &p.namesText};
        for (int f = 0; f < 2; ++f) {
            std::string why;
            if (!fxcore::readFile(files[f], *texts[f], why)) return failWith(1, "cannot read " + files[f] + ": " + why);
            if (const std::string problem = textProblem(*texts[f]); !problem.empty())
                return failWith(1, files[f] + " " + problem);
        }
        fxcore::FXCoreProgram image;
        if (const fxcore::FXCoreProgram::Result loaded = image.loadFromText(p.hexText); !loaded.ok)
            return failWith(1, files[0] + " is no program image: " + loaded.error);
        programs.push_back(std::move(p));
    }

    std::string why;
    if (!fxcore::writeOutputs({{output, generate(programs)}}, why)) return failWith(1, why);
    return 0;
}

} // namespace

int main(int argc, char** argv) { return fxcore::runTool(kFxembed, argc, argv, embed); }
