#pragma once

// An instruction word with its fields taken apart once, when a program is
// loaded: each operand field turned into what the operation uses (a
// register-file index, a decoded constant, a delay offset). The interpreter
// runs decoded words; the native-code translator reads them too.

#include "FXCoreOperations.h"

#include <cstdint>

namespace fxcore {

struct DecodedWord {
    uint8_t handler; // position of the operation in kOperations, or one of the two below
    uint8_t a;       // register number of ra
    uint8_t b;       // register number of rb
    uint8_t select;  // LFOTAP invert, XFTAP ramp, SETU user output
    int32_t k;       // the constant in the form the operation uses; for m7
                     // the memory register's register-file index
    int32_t offset;  // off15
};

inline constexpr uint8_t kUndefinedHandler = uint8_t(kOperationCount); // changes nothing
inline constexpr uint8_t kEndHandler = uint8_t(kOperationCount + 1);   // ends the code
inline constexpr DecodedWord kEndMarker = {kEndHandler, 0, 0, 0, 0, 0};

DecodedWord decodeWord(uint32_t word);

} // namespace fxcore
