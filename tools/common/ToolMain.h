#pragma once

// The command-line rules every tool keeps, in one place:
// - "--help" or "-h" anywhere among the arguments prints the usage and the
//   help on standard output and ends the run with status 0, before anything
//   is read, written or started;
// - no arguments, or arguments the tool cannot run with, print the reason
//   (when there is one) and the usage on standard error: status 2;
// - an error the tool did not foresee (an exception) is one error line:
//   status 1;
// - what the tool printed must reach its standard output (StandardOutput.h).
// Error lines go through ToolMessages.h, headed by the tool's name.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fxcore {

struct ToolDescription {
    std::string name;  // heads the error lines: "fxasm"
    std::string usage; // the synopsis, "usage: ..." lines, each ending in a line feed
    std::string help;  // what --help adds: what the tool does, its options, its exit statuses
};

// Arguments the tool cannot run with; the text says why ("unknown option
// '--x'").
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// For a tool that takes no options but those in `accepted` (which it reads
// itself): any other argument that starts with '-' (other than "-" alone)
// throws UsageError ("unknown option '-x'"); a file whose name starts with
// '-' is given as "./-x".
void refuseOptions(const std::vector<std::string>& args, const std::vector<std::string_view>& accepted = {});

// Runs `run` on the arguments after the program name by the rules above and
// returns the exit status.
int runTool(const ToolDescription& tool, int argc, char** argv,
            const std::function<int(const std::vector<std::string>& args)>& run);

} // namespace fxcore
