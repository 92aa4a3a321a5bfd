#pragma once

// What a tool says on standard error: one line per error, "tool: message",
// shown so that no byte of a file name or of a file's contents (a binary
// file read as a source, say) can steer the user's terminal.

#include <string>
#include <string_view>

namespace fxcore {

// The text with every byte that could steer a terminal written as an
// escape: control characters as \n, \t, \r or \xHH, and so are bytes that
// are not UTF-8 and the C1 controls (U+0080..U+009F). Printable ASCII and
// other UTF-8 characters stay as they are.
std::string printable(std::string_view text);

// The name that heads the tool's error lines ("fxasm"); runTool sets it.
void setToolName(std::string_view name);

// One line on standard error: "<tool>: <message>", made printable.
void reportError(std::string_view message);

// reportError, and the exit status to return.
int failWith(int status, std::string_view message);

// One line on standard error as it is, made printable (fxasm's
// "file:line: message").
void reportLine(std::string_view line);

} // namespace fxcore
