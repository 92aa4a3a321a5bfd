#pragma once

// How every tool writes its output files, so that no run can destroy a file
// the user had:
// - before anything is written, an output that is a folder, or that is the
//   same file as one of the run's inputs however either is spelled (a link,
//   "./x" and "x"), is refused; so is a file there that the user may not
//   write, as cp refuses it (root may write any), although the folder might
//   let a rename replace it;
// - a regular file, or one that does not exist yet, is written to a temporary
//   file with a unique name in the output's folder, which is renamed over the
//   output only once it is complete and safely on disk. A run that fails
//   removes that temporary file and nothing else: what was at the output's
//   path before stays as it was (and a file of the user's that happens to be
//   called like a temporary file is never touched). A signal that ends the
//   run removes the temporary file too (TemporaryFiles.h);
// - anything else at the output's path (a device such as /dev/null, a pipe)
//   is written in place, never replaced or removed.
// A new output gets the usual permissions (0666 less the umask); a replaced
// one keeps its read, write and execute permissions (its owner and any other
// links to the old file do not carry over: the new file is a new file).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fxcore {

// Why the outputs of a run must not be written: two of them are the same
// file, one is a folder, one is the same file as one of the inputs, or one
// is a file the user may not write. Empty when they may be.
std::string outputProblem(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);

// One output file being written.
class OutputFile {
public:
    // Null with a one-line reason when the output cannot be written.
    static std::unique_ptr<OutputFile> open(const std::string& path, std::string& error);
    // Without a commit: removes the temporary file, never the output.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The open file, for a library that writes to a descriptor.
    int descriptor() const { return m_fd; }
    // Whether the output itself is being written (a device or a pipe), not a
    // temporary file beside it: what is written goes out at once, and a
    // pipe cannot go back to its start.
    bool writesInPlace() const { return m_temporary.empty(); }
    // The one-line message of a failure to write this output, for a library
    // that writes to the descriptor: "cannot write '<path>': <why>".
    std::string failure(std::string_view why) const;
    bool write(std::string_view bytes, std::string& error);
    // Puts the bytes on disk and closes the file; the output is not replaced
    // yet. False with a reason.
    bool finish(std::string& error);
    // Finishes, then puts the new file in place of the output.
    bool commit(std::string& error);

private:
    OutputFile() = default;

    std::string m_path;      // as given, for messages
    std::string m_target;    // the name the temporary file is renamed to
    std::string m_temporary; // empty when the output is written in place
    int m_fd = -1;
    bool m_committed = false;
};

// Writes each (path, bytes) pair by the rule above, all or, as far as one
// rename after another allows, none. False with a one-line reason.
bool writeOutputs(const std::vector<std::pair<std::string, std::string>>& files, std::string& error);

} // namespace fxcore
