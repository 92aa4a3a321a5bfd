// Writes the test programs of the translator's tests as Intel-HEX images:
//
//   random_programs FOLDER
//
// FOLDER/every_operation_N.hex, N = 0..3: programs of random words that use
// every operation of the instruction set with random operands, undefined
// words among them, and jumps that land inside or past the end. Programs 0
// and 1 never use LDMX (so their memory registers can live in locals);
// programs 2 and 3 do. Their presets are random too. The seed is fixed, so
// every build writes the same images.

#include "FXCoreDecode.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"
#include "IntelHexWriter.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

using namespace fxcore;

uint32_t randomWord(std::mt19937& rng, bool allowLdmx, size_t index, size_t count) {
    // One word in twenty is undefined: an undefined number, or bit 24 set.
    if (rng() % 20 == 0) return rng() % 2 ? (opWord(29 + rng() % 19) | (rng() & 0xFFFFFFu)) : (rng() | 0x01000000u);
    const Operation* op;
    do {
        op = &kOperations[rng() % kOperationCount];
    } while (op->number == LDMX && !allowLdmx);
    uint32_t w = opWord(op->number);
    const FormInfo& form = formInfo(op->form);
    for (int i = 0; i < form.operandCount; ++i) {
        const Field field = form.operands[i];
        uint32_t v = rng();
        // Jumps mostly land inside the program, now and then past its end.
        if (field == Field::Skip) v = rng() % 8 == 0 ? uint32_t(count - index + rng() % 50) : rng() % 12;
        w |= encodeField(field, v);
    }
    return w;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: random_programs FOLDER\n";
        return 2;
    }
    std::mt19937 rng(4242);
    for (int n = 0; n < 4; ++n) {
        FXCoreProgram program;
        const size_t count = 200 + rng() % 300;
        for (size_t i = 0; i < count; ++i) program.words.push_back(randomWord(rng, n >= 2, i, count));
        for (int32_t& v : program.presets.creg) v = int32_t(rng());
        for (int32_t& v : program.presets.mreg) v = int32_t(rng());
        for (int k = 0; k < 4; ++k) program.presets.sfr[28 + k] = int32_t(rng() % 4000000) - 2000000; // LFO rates
        program.presets.sfr[32] = int32_t(rng());                                                     // ramp rates
        program.presets.sfr[33] = int32_t(rng());
        const std::string path = std::string(argv[1]) + "/every_operation_" + std::to_string(n) + ".hex";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << writeIntelHex(program);
        if (!out.flush()) {
            std::cerr << "random_programs: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
