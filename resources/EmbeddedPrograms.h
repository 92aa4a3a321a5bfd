#pragma once

// The firmware compiled into the plug-in: one record per program, each its
// name, its Intel-HEX program image and its control-names text, all
// NUL-terminated; a record of three null pointers ends the table. The
// definitions are generated at build time from the firmware sources.

namespace fxcoreplug {

struct EmbeddedProgram {
    const char* name;
    const char* hexText;
    const char* controlNamesText; // null or empty: none
};

extern const EmbeddedProgram kEmbeddedPrograms[];
extern const int kEmbeddedProgramCount;

} // namespace fxcoreplug
