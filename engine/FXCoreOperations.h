#pragma once

// The FXCore instruction set as data: every defined operation with its name,
// its number (bits 31..25 of the instruction word) and the form of its
// operands. The interpreter, the assembler, the disassembler and the tests all
// read this one list.

#include <cstdint>
#include <string_view>

namespace fxcore {

// The fields of the instruction word that operands fill: where each sits,
// how wide it is, and whether its value is signed.
enum class Field : uint8_t {
    Ra,     // register number, bits 20..16
    Rb,     // second register number, bits 4..0
    K16,    // 16-bit constant, bits 15..0, read as the operation's ConstantKind says
    Sh5,    // shift count, bits 4..0
    Off15,  // delay offset, bits 14..0
    K8,     // signed 8-bit coefficient, bits 23..16, used as k8 x 2^24
    M7,     // memory register number, bits 6..0
    S6,     // SFR number, bits 5..0
    Skip,   // jump distance, bits 11..0
    Lfo,    // LFO output number (LFO0 sine .. LFO3 cosine), bits 18..16
    Invert, // LFOTAP's invert flag, bit 19
    Ramp,   // XFTAP's ramp number, bit 16
    Window, // XFTAP's window size code, bits 19..18
    User,   // SETU's user output, bit 5
    Bit,    // SETU's bit number, bits 4..0
};

struct FieldLayout {
    uint8_t shift;
    uint32_t mask; // of the value, before the shift
    bool isSigned;
};

inline constexpr FieldLayout kFieldLayouts[] = {
    {16, 0x1F, false},  // Ra
    {0, 0x1F, false},   // Rb
    {0, 0xFFFF, false}, // K16
    {0, 0x1F, false},   // Sh5
    {0, 0x7FFF, false}, // Off15
    {16, 0xFF, true},   // K8
    {0, 0x7F, false},   // M7
    {0, 0x3F, false},   // S6
    {0, 0xFFF, false},  // Skip
    {16, 0x7, false},   // Lfo
    {19, 0x1, false},   // Invert
    {16, 0x1, false},   // Ramp
    {18, 0x3, false},   // Window
    {5, 0x1, false},    // User
    {0, 0x1F, false},   // Bit
};

static_assert(sizeof(kFieldLayouts) / sizeof(kFieldLayouts[0]) == size_t(Field::Bit) + 1, "one layout per field");
constexpr const FieldLayout& fieldLayout(Field f) { return kFieldLayouts[size_t(f)]; }

// The field's bits in a word holding `value`; the value is cut to the field.
constexpr uint32_t encodeField(Field f, int64_t value) {
    return (uint32_t(uint64_t(value)) & fieldLayout(f).mask) << fieldLayout(f).shift;
}

// The field's value in a word; signed fields come back sign-extended.
constexpr int32_t fieldValue(Field f, uint32_t word) {
    const FieldLayout& l = fieldLayout(f);
    const uint32_t raw = (word >> l.shift) & l.mask;
    if (!l.isSigned) return int32_t(raw);
    const uint32_t top = (l.mask >> 1) + 1;
    return int32_t(raw ^ top) - int32_t(top);
}

// Operand forms: which fields an operation's operands fill, in the order the
// operands are written.
enum class OperandForm : uint8_t {
    None,
    Ra,
    RaRb,
    RaK16,
    RaSh5,
    RaOff15,
    K8Off15,
    RaM7,
    RaS6,
    RaSkip,
    Skip,
    LfoOff15,
    RampOff15,
    RaUserBit,
};

struct FormInfo {
    OperandForm form;
    uint8_t operandCount;
    Field operands[3];
    const char* synopsis; // how the operands are written, for messages
};

inline constexpr FormInfo kForms[] = {
    {OperandForm::None, 0, {}, "no operands"},
    {OperandForm::Ra, 1, {Field::Ra}, "register"},
    {OperandForm::RaRb, 2, {Field::Ra, Field::Rb}, "register, register"},
    {OperandForm::RaK16, 2, {Field::Ra, Field::K16}, "register, constant"},
    {OperandForm::RaSh5, 2, {Field::Ra, Field::Sh5}, "register, shift 0..31"},
    {OperandForm::RaOff15, 2, {Field::Ra, Field::Off15}, "register, delay offset 0..32767"},
    {OperandForm::K8Off15, 2, {Field::K8, Field::Off15}, "coefficient, delay offset 0..32767"},
    {OperandForm::RaM7, 2, {Field::Ra, Field::M7}, "register, memory register"},
    {OperandForm::RaS6, 2, {Field::Ra, Field::S6}, "register, SFR"},
    {OperandForm::RaSkip, 2, {Field::Ra, Field::Skip}, "register, label"},
    {OperandForm::Skip, 1, {Field::Skip}, "label"},
    {OperandForm::LfoOff15, 3, {Field::Lfo, Field::Invert, Field::Off15}, "LFO output, INV or NOINV, delay offset"},
    {OperandForm::RampOff15,
     3,
     {Field::Ramp, Field::Window, Field::Off15},
     "RAMP0 or RAMP1, window 512/1024/2048/4096, delay offset"},
    {OperandForm::RaUserBit, 3, {Field::Ra, Field::User, Field::Bit}, "register, USER0 or USER1, bit 0..31"},
};

constexpr const FormInfo& formInfo(OperandForm form) { return kForms[size_t(form)]; }

constexpr bool formHas(OperandForm form, Field field) {
    const FormInfo& info = formInfo(form);
    for (int i = 0; i < info.operandCount; ++i)
        if (info.operands[i] == field) return true;
    return false;
}

// The bits of 23..0 that an operand form's fields occupy; the operation
// ignores the rest of them.
constexpr uint32_t formFields(OperandForm form) {
    const FormInfo& info = formInfo(form);
    uint32_t bits = 0;
    for (int i = 0; i < info.operandCount; ++i) bits |= encodeField(info.operands[i], -1);
    return bits;
}

// How an operation reads its k16 field.
enum class ConstantKind : uint8_t {
    None,      // no k16 field
    Unsigned,  // K16, zero-extended (ORK, ANDK, XORK): written as integers 0..65535
    Signed,    // SK16, sign-extended (ADDK): integers -32768..32767
    UpperHalf, // H16, the upper half of an S.31 value (ADDSH, MACLH, MULH, LDHK):
               // integers -32768..32767, or fractions x -> round(x * 32768)
    Eighth,    // E(k16), one eighth of the signed value rounded down, in the
               // upper half (MACLH8): written as integers -32768..32767
};

// The 32-bit value an operation takes from its k16 field.
constexpr int32_t constantValue(ConstantKind kind, uint32_t k16) {
    k16 &= 0xFFFF;
    switch (kind) {
    case ConstantKind::None: return 0;
    case ConstantKind::Unsigned: return int32_t(k16);
    case ConstantKind::Signed: return int32_t(int16_t(uint16_t(k16)));
    case ConstantKind::UpperHalf: return int32_t(k16 << 16);
    case ConstantKind::Eighth: return int32_t(uint32_t(int32_t(int16_t(uint16_t(k16))) >> 3) << 16);
    }
    return 0;
}

// X(name, number, form, constant kind) for every defined operation, in
// number order.
#define FXCORE_OPERATIONS(X)                                                                                           \
    X(ABS, 0, Ra, None)                                                                                                \
    X(CLRL, 1, None, None)                                                                                             \
    X(ADDK, 2, RaK16, Signed)                                                                                          \
    X(ADD, 3, RaRb, None)                                                                                              \
    X(ADDS, 4, RaRb, None)                                                                                             \
    X(ADDSH, 5, RaK16, UpperHalf)                                                                                      \
    X(SUB, 6, RaRb, None)                                                                                              \
    X(SUBS, 7, RaRb, None)                                                                                             \
    X(SHLK, 8, RaSh5, None)                                                                                            \
    X(SHL, 9, RaRb, None)                                                                                              \
    X(SHLSK, 10, RaSh5, None)                                                                                          \
    X(SHLS, 11, RaRb, None)                                                                                            \
    X(SHRK, 12, RaSh5, None)                                                                                           \
    X(SHR, 13, RaRb, None)                                                                                             \
    X(SARK, 14, RaSh5, None)                                                                                           \
    X(SAR, 15, RaRb, None)                                                                                             \
    X(MACL, 16, RaRb, None)                                                                                            \
    X(MACLH, 17, RaK16, UpperHalf)                                                                                     \
    X(MACLD, 18, RaOff15, None)                                                                                        \
    X(MACLKD, 19, K8Off15, None)                                                                                       \
    X(MACL8, 20, RaRb, None)                                                                                           \
    X(MACLH8, 21, RaK16, Eighth)                                                                                       \
    X(MACLD8, 22, RaOff15, None)                                                                                       \
    X(MACLKD8, 23, K8Off15, None)                                                                                      \
    X(MUL, 24, RaRb, None)                                                                                             \
    X(MULH, 25, RaK16, UpperHalf)                                                                                      \
    X(NEG, 26, Ra, None)                                                                                               \
    X(LOG2, 27, Ra, None)                                                                                              \
    X(EXP2, 28, Ra, None)                                                                                              \
    X(MOV, 48, RaRb, None)                                                                                             \
    X(LDM, 49, RaM7, None)                                                                                             \
    X(LDSF, 50, RaS6, None)                                                                                            \
    X(STM, 51, RaM7, None)                                                                                             \
    X(STSF, 52, RaS6, None)                                                                                            \
    X(LDMX, 53, RaRb, None)                                                                                            \
    X(LDLH, 64, Ra, None)                                                                                              \
    X(LDLL, 65, Ra, None)                                                                                              \
    X(STLH, 66, Ra, None)                                                                                              \
    X(STLL, 67, Ra, None)                                                                                              \
    X(LDD, 68, RaOff15, None)                                                                                          \
    X(STD, 69, RaOff15, None)                                                                                          \
    X(LDDX, 70, RaRb, None)                                                                                            \
    X(STDX, 71, RaRb, None)                                                                                            \
    X(LDDA, 72, RaRb, None)                                                                                            \
    X(STDA, 73, RaRb, None)                                                                                            \
    X(LDL8, 74, Ra, None)                                                                                              \
    X(LDHK, 75, RaK16, UpperHalf)                                                                                      \
    X(NOT, 80, Ra, None)                                                                                               \
    X(OR, 81, RaRb, None)                                                                                              \
    X(ORK, 82, RaK16, Unsigned)                                                                                        \
    X(AND, 83, RaRb, None)                                                                                             \
    X(ANDK, 84, RaK16, Unsigned)                                                                                       \
    X(XOR, 85, RaRb, None)                                                                                             \
    X(XORK, 86, RaK16, Unsigned)                                                                                       \
    X(JNN, 87, RaSkip, None)                                                                                           \
    X(JN, 88, RaSkip, None)                                                                                            \
    X(JNZ, 89, RaSkip, None)                                                                                           \
    X(JZ, 90, RaSkip, None)                                                                                            \
    X(JSD, 91, RaSkip, None)                                                                                           \
    X(JMP, 92, Skip, None)                                                                                             \
    X(APRDK, 96, K8Off15, None)                                                                                        \
    X(APWDK, 97, K8Off15, None)                                                                                        \
    X(APRD, 98, RaOff15, None)                                                                                         \
    X(APWD, 99, RaOff15, None)                                                                                         \
    X(APRX, 100, RaRb, None)                                                                                           \
    X(APWX, 101, RaRb, None)                                                                                           \
    X(APRM, 102, RaM7, None)                                                                                           \
    X(APWM, 103, RaM7, None)                                                                                           \
    X(LFOTAP, 104, LfoOff15, None)                                                                                     \
    X(XFTAP, 105, RampOff15, None)                                                                                     \
    X(SETU, 106, RaUserBit, None)                                                                                      \
    X(FRTAP, 107, RaOff15, None)

// Operation numbers, for the interpreter's switch and for building words.
enum Op : uint8_t {
#define FXCORE_OP_ENUM(name, number, form, constant) name = number,
    FXCORE_OPERATIONS(FXCORE_OP_ENUM)
#undef FXCORE_OP_ENUM
};

struct Operation {
    const char* name;
    uint8_t number;
    OperandForm form;
    ConstantKind constant;
};

inline constexpr Operation kOperations[] = {
#define FXCORE_OP_ROW(name, number, form, constant) {#name, number, OperandForm::form, ConstantKind::constant},
    FXCORE_OPERATIONS(FXCORE_OP_ROW)
#undef FXCORE_OP_ROW
};

inline constexpr int kOperationCount = int(sizeof(kOperations) / sizeof(kOperations[0]));
static_assert(kOperationCount == 72, "the chip defines 72 operations");

constexpr bool formsInOrder() {
    for (size_t i = 0; i < sizeof(kForms) / sizeof(kForms[0]); ++i)
        if (size_t(kForms[i].form) != i) return false;
    return true;
}
static_assert(formsInOrder(), "kForms is indexed by OperandForm");

// An operation has a constant kind exactly when its form has a k16 field.
constexpr bool constantKindsMatchForms() {
    for (const Operation& op : kOperations)
        if (formHas(op.form, Field::K16) != (op.constant != ConstantKind::None)) return false;
    return true;
}
static_assert(constantKindsMatchForms(), "k16 operations, and only they, name a constant kind");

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
constexpr uint32_t fieldRa(unsigned r) { return encodeField(Field::Ra, r); }
constexpr uint32_t fieldRb(unsigned r) { return encodeField(Field::Rb, r); }
constexpr uint32_t fieldK16(unsigned k) { return encodeField(Field::K16, k); }
constexpr uint32_t fieldK8(int k) { return encodeField(Field::K8, k); }
constexpr uint32_t fieldOff15(unsigned off) { return encodeField(Field::Off15, off); }
constexpr uint32_t fieldM7(unsigned m) { return encodeField(Field::M7, m); }
constexpr uint32_t fieldS6(unsigned s) { return encodeField(Field::S6, s); }
constexpr uint32_t fieldSkip(unsigned skip) { return encodeField(Field::Skip, skip); }
constexpr uint32_t fieldSh5(unsigned sh) { return encodeField(Field::Sh5, sh); }
constexpr uint32_t fieldLfo(unsigned lfo, bool invert) {
    return encodeField(Field::Lfo, lfo) | encodeField(Field::Invert, invert ? 1 : 0);
}
constexpr uint32_t fieldRamp(unsigned ramp, unsigned sizeCode) {
    return encodeField(Field::Ramp, ramp) | encodeField(Field::Window, sizeCode);
}
constexpr uint32_t fieldUserBit(unsigned user, unsigned bit) {
    return encodeField(Field::User, user) | encodeField(Field::Bit, bit);
}

// XFTAP's crossfade window in samples, indexed by the word's size code.
inline constexpr int kCrossfadeWindows[4] = {512, 1024, 2048, 4096};

// Register numbers of the 5-bit register fields.
inline constexpr int kRegR0 = 0; // R0..R15 are 0..15
inline constexpr int kRegAcc32 = 16;
inline constexpr int kRegFlags = 17;
inline constexpr int kRegMreg0 = 18; // MREG0..MREG13 are 18..31

} // namespace fxcore
