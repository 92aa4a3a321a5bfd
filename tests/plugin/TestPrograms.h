#pragma once

// Tiny FXCore programs as Intel-HEX text, for tests that must know exactly
// what the engine does with its inputs, pots and pins.

#include "EmbeddedPrograms.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fxtest {

// The Intel-HEX text of a program of these words with the default presets.
std::string hexOf(const std::vector<uint32_t>& words);

// The probe: OUT0 = the raw pin word, OUT1 = POT0 as latched (position << 19),
// OUT2 = IN0, OUT3 = IN1.
std::string probeHex();

// Swaps the inputs: OUT0 = IN1, OUT1 = IN0 (and OUT2, OUT3 the same).
std::string swapHex();

// Programs that behave alike (OUT0 = IN0, OUT1 = POT0 as latched) but differ
// word for word: `extra` more copies of the last store.
std::string variantHex(int extra);

// USER0 = 1 always and USER1 = on while "SW0" is released (its raw pin high).
std::string userOutputHex();

// Recovers what the probe wrote from an output sample taken at 0 dB.
int pinsFromSample(float sample);
int potFromSample(float sample); // the 12-bit pot position 0..4095

// Text that the loader refuses.
inline const char* const kBrokenHex = "this is no program\n";

// A table of embedded-program records built from names and HEX texts,
// ending in the null record like the compiled-in table.
struct ProgramTable {
    struct Entry {
        std::string name;
        std::string hex;
        std::string controlNames;
    };
    explicit ProgramTable(std::vector<Entry> entries);
    ProgramTable(const ProgramTable&) = delete;
    ProgramTable& operator=(const ProgramTable&) = delete;
    const fxcoreplug::EmbeddedProgram* records() const { return records_.data(); }
    int count() const { return int(entries_.size()); }

private:
    std::vector<Entry> entries_;
    std::vector<fxcoreplug::EmbeddedProgram> records_;
};

} // namespace fxtest
