#pragma once

// The temporary files of the outputs a run is writing, which a signal that
// ends the run (SIGINT from Ctrl-C, SIGTERM, SIGHUP when the terminal
// closes, SIGPIPE, SIGXFSZ) removes before the signal takes its usual
// course: the process still ends as killed by that signal, and no
// half-written temporary file stays beside the user's files.
//
// The handlers are installed with the first temporary file; a signal the
// tool was started with ignored (a background job's SIGINT, nohup's SIGHUP)
// stays ignored. The list is a fixed table read by the handler without
// locks; a file enters it with the signals blocked, so no signal finds a
// file made but not yet listed.

#include <string>

namespace fxcore::temporaries {

// Makes a new file by mkostemp's rule (the name's last six characters
// "XXXXXX" become unique ones), opened for writing and close-on-exec, and
// lists it. The descriptor, or -1 with errno set (ENFILE when the list is
// full).
int create(std::string& name);

// Takes the file off the list: it has been renamed or removed.
void forget(const std::string& name);

} // namespace fxcore::temporaries
