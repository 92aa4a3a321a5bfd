#pragma once

// The words of the FXCore assembly language that the assembler and the
// disassembler share: operand names (registers, memory registers, SFRs,
// LFO outputs, ramps, user outputs), the scales of fractions and the preset
// timing names. The operations themselves (names, numbers, operand forms with
// their fields and synopses, how each reads its 16-bit constant) are
// FXCoreOperations.h's.
//
// All names of the language are case-insensitive; the functions here take
// names already turned to upper case.

#include "AsciiText.h"
#include "FXCoreCore.h"
#include "FXCoreOperations.h"
#include "FXCoreSfrMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fxcore {

bool equalsIgnoringCase(std::string_view a, std::string_view b);

// Register operands (ra, rb): R0..R15, ACC32, FLAGS, MREG0..MREG13 for the
// register numbers 0..31.
std::string registerName(unsigned number);
std::optional<int> registerByName(std::string_view upperName);

// Memory registers (m7 operands and .mreg): MREG0..MREG127.
std::optional<int> memoryRegisterByName(std::string_view upperName);

// SFR operands: the names of kSfrNames, for indices 0..48.
std::optional<int> sfrByName(std::string_view upperName);
inline constexpr int kHighestSfr = FXCoreCore::kSfrCount - 1;

// LFOTAP's LFO output operand: LFO0_SIN, LFO0_COS, ... LFO3_COS for the
// output numbers 0..7 (the SFR names of indices 34..41).
inline constexpr int kLfoOutputs = 2 * FXCoreCore::kLfos;
std::string lfoOutputName(unsigned number);
std::optional<int> lfoOutputByName(std::string_view upperName);

// LFOTAP's invert operand: INV 1, NOINV 0.
inline constexpr std::string_view kInvertName = "INV";
inline constexpr std::string_view kNoInvertName = "NOINV";
std::optional<int> invertByName(std::string_view upperName);

// XFTAP's ramp operand (RAMP0, RAMP1); its window operand is one of
// kCrossfadeWindows.
std::optional<int> rampByName(std::string_view upperName);

// SETU's user-output operand: USER0, USER1.
std::optional<int> userOutputByName(std::string_view upperName);

// A name the language gives a meaning of its own (operation, register,
// memory register, SFR, keyword): labels and constants may not take it.
bool isReservedName(std::string_view upperName);

// Fractions: a literal with a decimal point. Scales at which a fraction
// becomes the integer a field holds (rounded to nearest, halves away from 0).
inline constexpr double kUpperHalfScale = 32768.0;  // k16 of ConstantKind::UpperHalf operations
inline constexpr double kCoefficient8Scale = 128.0; // k8
inline constexpr double kWordScale = 2147483648.0;  // 32-bit preset values

// The shortest decimal fraction text that the assembler turns back into
// `value` at `scale` ("0.5", "-0.25", "0.000030517578125").
std::string formatFraction(int64_t value, double scale);

// Preset timing values (.timing NAME value): the name as written in sources
// and the Presets field it fills.
struct TimingField {
    std::string_view name;
    int32_t FXCoreCore::Presets::*field;
};
inline constexpr TimingField kTimingFields[] = {
    {"tapLongPress", &FXCoreCore::Presets::tapLongPress},     {"tapDebounce", &FXCoreCore::Presets::tapDebounce},
    {"switchDebounce", &FXCoreCore::Presets::switchDebounce}, {"extraTiming0", &FXCoreCore::Presets::extraTiming0},
    {"extraTiming1", &FXCoreCore::Presets::extraTiming1},
};

// The smoothing-shift SFRs, which a preset sets to 0..31. Which SFRs a
// program image can preset at all is FXCoreProgram::sfrBlockHolds.
inline constexpr int kFirstPotShiftSfr = SFR_POT0_SHIFT;
inline constexpr int kLastPotShiftSfr = SFR_POT0_SHIFT + FXCoreCore::kPots - 1;

} // namespace fxcore
