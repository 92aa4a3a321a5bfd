// The disassembler prints source that assembles back to the same words and
// presets: every operation with varied fields, every constant value, and
// words that no statement produces.

#include "AsmSyntax.h"
#include "AsmTestSupport.h"
#include "Disassembler.h"
#include "FXCoreOperations.h"
#include "FXCoreProgram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace fxcore::test {
namespace {

// Checks that the listing of words and presets assembles back to them.
void expectRoundTrip(const std::vector<uint32_t>& w, const FXCoreCore::Presets& presets) {
    const std::string text = disassemble(w, presets);
    const AssemblyResult r = assemble(text, "dis.fxasm");
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r.errors) << "\n" << text;
    EXPECT_EQ(r.words, w) << text;
    EXPECT_EQ(std::memcmp(&r.presets, &presets, sizeof presets), 0) << text;
}

// A word of the operation with random fields, as its form allows; a jump
// lands at most on the address after the last word.
uint32_t randomWord(const Operation& op, size_t address, size_t count, std::mt19937& rng) {
    const auto any = [&](unsigned n) { return unsigned(rng() % n); };
    uint32_t w = opWord(op.number);
    const FormInfo& form = formInfo(op.form);
    for (int i = 0; i < form.operandCount; ++i) {
        const Field field = form.operands[i];
        unsigned values = fieldLayout(field).mask + 1;
        if (field == Field::S6) values = FXCoreCore::kSfrCount;
        if (field == Field::Skip) values = unsigned(count - address);
        w |= encodeField(field, any(values));
    }
    return w;
}

TEST(Disassembler, EveryOperationRoundTrips) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 12; ++round) {
        std::vector<uint32_t> w;
        const size_t count = size_t(kOperationCount) * 2;
        for (size_t i = 0; i < count; ++i)
            w.push_back(randomWord(kOperations[(i + size_t(round)) % size_t(kOperationCount)], i, count, rng));
        expectRoundTrip(w, FXCoreProgram::defaultPresets());
    }
}

TEST(Disassembler, EveryConstantValueRoundTrips) {
    // One operation of each way of reading k16, and k8, over all values.
    for (unsigned op : {unsigned(MULH), unsigned(ADDK), unsigned(ORK)}) {
        for (unsigned base = 0; base < 65536; base += 1024) {
            std::vector<uint32_t> w;
            for (unsigned k = base; k < base + 1024; ++k) w.push_back(opWord(op) | fieldRa(k % 32) | fieldK16(k));
            expectRoundTrip(w, FXCoreProgram::defaultPresets());
        }
    }
    std::vector<uint32_t> w;
    for (int k = -128; k < 128; ++k) w.push_back(opWord(APWDK) | fieldK8(k) | fieldOff15(unsigned(k + 128)));
    expectRoundTrip(w, FXCoreProgram::defaultPresets());
}

TEST(Disassembler, WordsWithoutAStatementBecomeWordDirectives) {
    const std::vector<uint32_t> w = {
        0x3A000000u,                             // operation 29 is undefined
        0x01000000u,                             // bit 24 set
        opWord(ABS) | fieldRa(3) | 0x5u,         // bits that ABS ignores
        opWord(JMP) | fieldSkip(1) | (1u << 20), // likewise, bits 23..12 of a jump
        opWord(LDSF) | fieldRa(1) | fieldS6(50), // no SFR 50
        opWord(XFTAP) | (1u << 17),              // bit 17 is not part of XFTAP
        opWord(JZ) | fieldRa(2) | fieldSkip(2),  // lands past the label after the last word
        opWord(CLRL),
    };
    const std::string text = disassemble(w, FXCoreProgram::defaultPresets());
    size_t directives = 0;
    for (size_t at = text.find(".word"); at != std::string::npos; at = text.find(".word", at + 1)) ++directives;
    EXPECT_EQ(directives, 7u) << text;
    expectRoundTrip(w, FXCoreProgram::defaultPresets());
}

TEST(Disassembler, PresetsRoundTrip) {
    FXCoreCore::Presets p = FXCoreProgram::defaultPresets();
    p.creg[0] = int32_t(0xC0000001u);
    p.creg[15] = -1;
    p.mreg[0] = 7;
    p.mreg[127] = int32_t(0x80000000u);
    p.sfr[10] = 0;
    p.sfr[15] = 31;
    p.sfr[28] = 754975;
    p.sfr[33] = -2097152;
    p.sfr[44] = 0;
    p.sfr[45] = 99;
    p.tapLongPress = 65535;
    p.extraTiming1 = 0;
    p.userInit[1] = 1;
    expectRoundTrip({opWord(CLRL)}, p);
}

TEST(Disassembler, ListingReadsLikeSource) {
    FXCoreCore::Presets p = FXCoreProgram::defaultPresets();
    p.creg[1] = int32_t(0xB3400001u);
    p.sfr[29] = 889192;
    const std::vector<uint32_t> w = {
        opWord(LDSF) | fieldRa(2) | fieldS6(0),
        opWord(JZ) | fieldRa(2) | fieldSkip(1),
        opWord(MULH) | fieldRa(2) | fieldK16(0xC000),
        opWord(STSF) | fieldRa(2) | fieldS6(4),
    };
    EXPECT_EQ(disassemble(w, p), "; 4 words\n"
                                 ".creg   R1 0xB3400001\n"
                                 ".sfr    LFO1_RATE 889192\n"
                                 "\n"
                                 "        LDSF    R2, IN0                         ;    0\n"
                                 "        JZ      R2, L3                          ;    1\n"
                                 "        MULH    R2, -0.5                        ;    2\n"
                                 "L3:\n"
                                 "        STSF    R2, OUT0                        ;    3\n");
}

} // namespace
} // namespace fxcore::test
