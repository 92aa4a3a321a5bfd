#pragma once

// Words of the few instructions that tests build small programs from: moving
// values, talking to the peripherals and setting the user outputs.

#include "FXCoreOperations.h"

#include <cstdint>

namespace fxcore::test {

// A word that does nothing: a jump over zero words.
inline constexpr uint32_t kNop = opWord(JMP) | fieldSkip(0);

constexpr uint32_t ldsf(unsigned ra, unsigned sfr) { return opWord(LDSF) | fieldRa(ra) | fieldS6(sfr); }
constexpr uint32_t stsf(unsigned ra, unsigned sfr) { return opWord(STSF) | fieldRa(ra) | fieldS6(sfr); }
constexpr uint32_t stm(unsigned ra, unsigned m) { return opWord(STM) | fieldRa(ra) | fieldM7(m); }
constexpr uint32_t addk(unsigned ra, unsigned k) { return opWord(ADDK) | fieldRa(ra) | fieldK16(k); }
constexpr uint32_t mov(unsigned ra, unsigned rb) { return opWord(MOV) | fieldRa(ra) | fieldRb(rb); }
constexpr uint32_t setu(unsigned ra, unsigned user, unsigned bit) {
    return opWord(SETU) | fieldRa(ra) | fieldUserBit(user, bit);
}

} // namespace fxcore::test
