#pragma once

// The end of every tool's run: what it printed must have reached its
// standard output, or the run failed.

namespace fxcore {

// Flushes standard output. Returns `status`, or 1 for a run that had
// succeeded when what it printed could not be written (a full disk, a
// closed file), said in one line on standard error.
int finishStandardOutput(const char* tool, int status);

} // namespace fxcore
