/*
 * Builds tiny programs from instruction words into Intel-HEX text with the default presets,
 * decodes the probe's output samples, and builds a null-terminated array of program records whose
 * string pointers point into the table's own entries.
 */
#include "TestPrograms.h"

#include "FXCoreProgram.h"
#include "FXCoreSfrMap.h"
#include "InstructionWords.h"
#include "IntelHexWriter.h"

#include <cmath>

namespace fxtest {

using fxcore::test::ldsf;
using fxcore::test::setu;
using fxcore::test::stsf;

std::string hexOf(const std::vector<uint32_t>& words) {
    fxcore::FXCoreProgram program;
    program.presets = fxcore::FXCoreProgram::defaultPresets();
    program.words = words;
    return fxcore::writeIntelHex(program);
}

std::string probeHex() {
    using namespace fxcore;
    return hexOf({ldsf(0, SFR_PINS), stsf(0, SFR_OUT0), ldsf(0, SFR_POT0_RAW), stsf(0, SFR_OUT1), ldsf(0, SFR_IN0),
                  stsf(0, SFR_OUT2), ldsf(0, SFR_IN1), stsf(0, SFR_OUT3)});
}

std::string swapHex() {
    using namespace fxcore;
    return hexOf({ldsf(0, SFR_IN1), stsf(0, SFR_OUT0), stsf(0, SFR_OUT2), ldsf(0, SFR_IN0), stsf(0, SFR_OUT1),
                  stsf(0, SFR_OUT3)});
}

std::string variantHex(int extra) {
    using namespace fxcore;
    const uint32_t store = stsf(0, SFR_OUT1);
    std::vector<uint32_t> words = {ldsf(0, SFR_IN0), stsf(0, SFR_OUT0), ldsf(0, SFR_POT0_RAW), store};
    // With extra = 0 the program is four words; each extra adds one more identical store.
    words.insert(words.end(), size_t(extra), store);
    return hexOf(words);
}

std::string userOutputHex() {
    using namespace fxcore;
    // Pin bit 5 is never pressed, so it always reads 1; bit 0 is SW0's.
    return hexOf({ldsf(0, SFR_PINS), setu(0, 0, 5), setu(0, 1, 0)});
}

// Scales by 2^31 and rounds to undo the sample scaling.
int pinsFromSample(float sample) { return int(std::lround(double(sample) * 2147483648.0)); }

// Scales by 4096 and rounds: a sample of 0.5 gives position 2048.
int potFromSample(float sample) { return int(std::lround(double(sample) * 4096.0)); }

// Each record points into entries_' strings through c_str(), so entries_ must not change
// afterwards, which is why copying is deleted. An empty controlNames becomes a null pointer.
ProgramTable::ProgramTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
    for (const Entry& e : entries_)
        records_.push_back({e.name.c_str(), e.hex.c_str(), e.controlNames.empty() ? nullptr : e.controlNames.c_str()});
    // The terminating null record is not included in count().
    records_.push_back({nullptr, nullptr, nullptr});
}

} // namespace fxtest
