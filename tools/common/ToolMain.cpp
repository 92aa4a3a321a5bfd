/*
 * Applies the shared command-line rules before and around a tool's own `run`. runTool first sets
 * the name used in error lines, then checks for help, then checks for an empty argument list. It
 * then maps a UsageError to status 2 with the usage, and any other std::exception to status 1. The
 * help output and the status from `run` both pass through finishStandardOutput. The empty-argument
 * case returns from wrongUse directly.
 */
#include "ToolMain.h"

#include "StandardOutput.h"
#include "ToolMessages.h"

#include <algorithm>
#include <cstdio>

namespace fxcore {

namespace {

bool asksForHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int wrongUse(const ToolDescription& tool, const char* reason) {
    if (reason) reportError(reason);
    std::fputs(tool.usage.c_str(), stderr);
    std::fprintf(stderr, "(%s --help tells more)\n", tool.name.c_str());
    return 2;
}

} // namespace

void refuseOptions(const std::vector<std::string>& args, const std::vector<std::string_view>& accepted) {
    // The size check lets "-" alone through as an ordinary argument.
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-' && std::find(accepted.begin(), accepted.end(), arg) == accepted.end())
            throw UsageError("unknown option '" + arg + "'");
}

int runTool(const ToolDescription& tool, int argc, char** argv,
            const std::function<int(const std::vector<std::string>& args)>& run) {
    setToolName(tool.name);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (asksForHelp(args)) {
        std::fputs((tool.usage + "\n" + tool.help).c_str(), stdout);
        return finishStandardOutput(tool.name.c_str(), 0);
    }
    if (args.empty()) return wrongUse(tool, nullptr);
    int status = 1;
    try {
        status = run(args);
    } catch (const UsageError& e) {
        status = wrongUse(tool, e.what());
    } catch (const std::exception& e) {
        status = failWith(1, e.what());
    }
    return finishStandardOutput(tool.name.c_str(), status);
}

} // namespace fxcore
