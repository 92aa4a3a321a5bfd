#pragma once

// The FXCore instruction set as data: every defined operation with its name,
// its number (bits 31..25 of the instruction word) and the form of its
// operands. The interpreter, the assembler, the disassembler and the tests all
// read this one list.

#include <cstdint>
#include <string_view>

namespace fxcore {

// Operand forms, named after the fields of the word that they fill.
enum class OperandForm : uint8_t {
    None,      // no operand
    Ra,        // ra (bits 20..16)
    RaRb,      // ra, rb (bits 4..0)
    RaK16,     // ra, k16 (bits 15..0)
    RaSh5,     // ra, sh5 (bits 4..0)
    RaOff15,   // ra, off15 (bits 14..0)
    K8Off15,   // k8 (bits 23..16), off15
    RaM7,      // ra, m7 (bits 6..0)
    RaS6,      // ra, s6 (bits 5..0)
    RaSkip,    // ra, skip (bits 11..0)
    Skip,      // skip
    LfoOff15,  // LFO number (bits 18..16), invert (bit 19), off15
    RampOff15, // ramp number (bit 16), window size code (bits 19..18), off15
    RaUserBit, // ra, user output (bit 5), bit number (bits 4..0)
};

// X(name, number, form) for every defined operation, in number order.
#define FXCORE_OPERATIONS(X)      \
    X(ABS, 0, Ra)                 \
    X(CLRL, 1, None)              \
    X(ADDK, 2, RaK16)             \
    X(ADD, 3, RaRb)               \
    X(ADDS, 4, RaRb)              \
    X(ADDSH, 5, RaK16)            \
    X(SUB, 6, RaRb)               \
    X(SUBS, 7, RaRb)              \
    X(SHLK, 8, RaSh5)             \
    X(SHL, 9, RaRb)               \
    X(SHLSK, 10, RaSh5)           \
    X(SHLS, 11, RaRb)             \
    X(SHRK, 12, RaSh5)            \
    X(SHR, 13, RaRb)              \
    X(SARK, 14, RaSh5)            \
    X(SAR, 15, RaRb)              \
    X(MACL, 16, RaRb)             \
    X(MACLH, 17, RaK16)           \
    X(MACLD, 18, RaOff15)         \
    X(MACLKD, 19, K8Off15)        \
    X(MACL8, 20, RaRb)            \
    X(MACLH8, 21, RaK16)          \
    X(MACLD8, 22, RaOff15)        \
    X(MACLKD8, 23, K8Off15)       \
    X(MUL, 24, RaRb)              \
    X(MULH, 25, RaK16)            \
    X(NEG, 26, Ra)                \
    X(LOG2, 27, Ra)               \
    X(EXP2, 28, Ra)               \
    X(MOV, 48, RaRb)              \
    X(LDM, 49, RaM7)              \
    X(LDSF, 50, RaS6)             \
    X(STM, 51, RaM7)              \
    X(STSF, 52, RaS6)             \
    X(LDMX, 53, RaRb)             \
    X(LDLH, 64, Ra)               \
    X(LDLL, 65, Ra)               \
    X(STLH, 66, Ra)               \
    X(STLL, 67, Ra)               \
    X(LDD, 68, RaOff15)           \
    X(STD, 69, RaOff15)           \
    X(LDDX, 70, RaRb)             \
    X(STDX, 71, RaRb)             \
    X(LDDA, 72, RaRb)             \
    X(STDA, 73, RaRb)             \
    X(LDL8, 74, Ra)               \
    X(LDHK, 75, RaK16)            \
    X(NOT, 80, Ra)                \
    X(OR, 81, RaRb)               \
    X(ORK, 82, RaK16)             \
    X(AND, 83, RaRb)              \
    X(ANDK, 84, RaK16)            \
    X(XOR, 85, RaRb)              \
    X(XORK, 86, RaK16)            \
    X(JNN, 87, RaSkip)            \
    X(JN, 88, RaSkip)             \
    X(JNZ, 89, RaSkip)            \
    X(JZ, 90, RaSkip)             \
    X(JSD, 91, RaSkip)            \
    X(JMP, 92, Skip)              \
    X(APRDK, 96, K8Off15)         \
    X(APWDK, 97, K8Off15)         \
    X(APRD, 98, RaOff15)          \
    X(APWD, 99, RaOff15)          \
    X(APRX, 100, RaRb)            \
    X(APWX, 101, RaRb)            \
    X(APRM, 102, RaM7)            \
    X(APWM, 103, RaM7)            \
    X(LFOTAP, 104, LfoOff15)      \
    X(XFTAP, 105, RampOff15)      \
    X(SETU, 106, RaUserBit)       \
    X(FRTAP, 107, RaOff15)

// Operation numbers, for the interpreter's switch and for building words.
enum Op : uint8_t {
#define FXCORE_OP_ENUM(name, number, form) name = number,
    FXCORE_OPERATIONS(FXCORE_OP_ENUM)
#undef FXCORE_OP_ENUM
};

struct Operation {
    const char* name;
    uint8_t number;
    OperandForm form;
};

inline constexpr Operation kOperations[] = {
#define FXCORE_OP_ROW(name, number, form) {#name, number, OperandForm::form},
    FXCORE_OPERATIONS(FXCORE_OP_ROW)
#undef FXCORE_OP_ROW
};

inline constexpr int kOperationCount = int(sizeof(kOperations) / sizeof(kOperations[0]));
static_assert(kOperationCount == 72, "the chip defines 72 operations");

// The operation with this number, or null when the number is undefined.
constexpr const Operation* operationByNumber(unsigned number) {
    for (const Operation& op : kOperations)
        if (op.number == number) return &op;
    return nullptr;
}

// The operation with this name (exact, upper case), or null.
constexpr const Operation* operationByName(std::string_view name) {
    for (const Operation& op : kOperations)
        if (name == op.name) return &op;
    return nullptr;
}

// Field encoders of the 32-bit instruction word. Each masks its value to the
// field's width; a word is the OR of opWord and the fields its form names.
constexpr uint32_t opWord(unsigned op) { return uint32_t(op & 0x7F) << 25; }
constexpr uint32_t fieldRa(unsigned r) { return uint32_t(r & 31) << 16; }
constexpr uint32_t fieldRb(unsigned r) { return uint32_t(r & 31); }
constexpr uint32_t fieldK16(unsigned k) { return uint32_t(k & 0xFFFF); }
constexpr uint32_t fieldK8(int k) { return uint32_t(k & 0xFF) << 16; }
constexpr uint32_t fieldOff15(unsigned off) { return uint32_t(off & 0x7FFF); }
constexpr uint32_t fieldM7(unsigned m) { return uint32_t(m & 127); }
constexpr uint32_t fieldS6(unsigned s) { return uint32_t(s & 63); }
constexpr uint32_t fieldSkip(unsigned skip) { return uint32_t(skip & 0xFFF); }
constexpr uint32_t fieldSh5(unsigned sh) { return uint32_t(sh & 31); }
constexpr uint32_t fieldLfo(unsigned lfo, bool invert) {
    return (uint32_t(lfo & 7) << 16) | (invert ? (1u << 19) : 0u);
}
constexpr uint32_t fieldRamp(unsigned ramp, unsigned sizeCode) {
    return (uint32_t(ramp & 1) << 16) | (uint32_t(sizeCode & 3) << 18);
}
constexpr uint32_t fieldUserBit(unsigned user, unsigned bit) {
    return (uint32_t(user & 1) << 5) | uint32_t(bit & 31);
}

// The bits of 23..0 that an operand form's fields occupy; the operation
// ignores the rest of them.
constexpr uint32_t formFields(OperandForm form) {
    constexpr unsigned kAll = ~0u;
    switch (form) {
    case OperandForm::None: return 0;
    case OperandForm::Ra: return fieldRa(kAll);
    case OperandForm::RaRb: return fieldRa(kAll) | fieldRb(kAll);
    case OperandForm::RaK16: return fieldRa(kAll) | fieldK16(kAll);
    case OperandForm::RaSh5: return fieldRa(kAll) | fieldSh5(kAll);
    case OperandForm::RaOff15: return fieldRa(kAll) | fieldOff15(kAll);
    case OperandForm::K8Off15: return fieldK8(-1) | fieldOff15(kAll);
    case OperandForm::RaM7: return fieldRa(kAll) | fieldM7(kAll);
    case OperandForm::RaS6: return fieldRa(kAll) | fieldS6(kAll);
    case OperandForm::RaSkip: return fieldRa(kAll) | fieldSkip(kAll);
    case OperandForm::Skip: return fieldSkip(kAll);
    case OperandForm::LfoOff15: return fieldLfo(kAll, true) | fieldOff15(kAll);
    case OperandForm::RampOff15: return fieldRamp(kAll, kAll) | fieldOff15(kAll);
    case OperandForm::RaUserBit: return fieldRa(kAll) | fieldUserBit(kAll, kAll);
    }
    return 0;
}

// XFTAP's crossfade window in samples, indexed by the word's size code.
inline constexpr int kCrossfadeWindows[4] = {512, 1024, 2048, 4096};

// Register numbers of the 5-bit register fields.
inline constexpr int kRegR0 = 0;      // R0..R15 are 0..15
inline constexpr int kRegAcc32 = 16;
inline constexpr int kRegFlags = 17;
inline constexpr int kRegMreg0 = 18;  // MREG0..MREG13 are 18..31

} // namespace fxcore
