#include "FXCoreDecode.h"

#include "FXCoreSfrMap.h"

#include <array>

namespace fxcore {

namespace {

// Handler of each operation number: its position in kOperations, or the
// undefined-word handler.
constexpr auto kHandlerIndex = [] {
    std::array<uint8_t, 128> table{};
    table.fill(kUndefinedHandler);
    for (int i = 0; i < kOperationCount; ++i) table[kOperations[i].number] = uint8_t(i);
    return table;
}();

} // namespace

DecodedWord decodeWord(uint32_t word) {
    DecodedWord d{};
    d.handler = kUndefinedHandler;
    if ((word & 0x01000000u) != 0) return d; // bit 24 set: undefined
    const unsigned op = word >> 25;
    if (kHandlerIndex[op] == kUndefinedHandler) return d;
    d.handler = kHandlerIndex[op];
    // Each operand field becomes what the handler uses.
    const Operation& operation = kOperations[d.handler];
    const FormInfo& form = formInfo(operation.form);
    for (int i = 0; i < form.operandCount; ++i) {
        const Field field = form.operands[i];
        const int32_t v = fieldValue(field, word);
        switch (field) {
        case Field::Ra: d.a = uint8_t(v); break;
        case Field::Rb: d.b = uint8_t(v); break;
        case Field::K16: d.k = constantValue(operation.constant, uint32_t(v)); break;
        case Field::Sh5:
        case Field::S6:
        case Field::Skip:
        case Field::Bit: d.k = v; break;
        case Field::Off15: d.offset = v; break;
        case Field::K8: d.k = int32_t(uint32_t(v) << 24); break;
        case Field::M7:
            d.k = kRegMreg0 + v;
            break; // the register file holds the memory registers from MREG0's number on
        case Field::Lfo: d.k = SFR_LFO0_SIN + v; break;
        case Field::Window: d.k = kCrossfadeWindows[v]; break;
        case Field::Invert:
        case Field::Ramp:
        case Field::User: d.select = uint8_t(v); break;
        }
    }
    return d;
}

} // namespace fxcore
