#pragma once

// The special-function-register map of the FXCore chip: what each of the 49
// SFR indices holds. The engine, the assembler (SFR operands by name) and the
// disassembler all use these names.

#include <string_view>

namespace fxcore {

enum Sfr : int {
    SFR_IN0 = 0,
    SFR_IN1,
    SFR_IN2,
    SFR_IN3, // this sample's inputs
    SFR_OUT0 = 4,
    SFR_OUT1,
    SFR_OUT2,
    SFR_OUT3,             // output latches (read as 0)
    SFR_PINS = 8,         // raw pin word
    SFR_SWITCHES = 9,     // debounced levels and edges
    SFR_POT0_SHIFT = 10,  // smoothing shifts, 10..15
    SFR_POT0_RAW = 16,    // latched positions << 19, 16..21
    SFR_POT0_SMOOTH = 22, // smoothed positions, 22..27
    SFR_LFO0_RATE = 28,   // LFO rates, 28..31
    SFR_RAMP0_RATE = 32,
    SFR_RAMP1_RATE = 33,
    SFR_LFO0_SIN = 34, // LFOk sine 34 + 2k, cosine 35 + 2k
    SFR_RAMP0 = 42,
    SFR_RAMP1 = 43,
    SFR_TAP_MAX = 44, // tap maximum interval, 0 = none
    SFR_TAP_PERIOD = 45,
    SFR_SAMPLE_COUNT = 46,
    SFR_NOISE = 47,
    SFR_RESERVED48 = 48,
};

// Names of the SFR indices 0..48, as the assembler accepts them.
inline constexpr std::string_view kSfrNames[49] = {
    "IN0",        "IN1",         "IN2",         "IN3",         "OUT0",         "OUT1",        "OUT2",
    "OUT3",       "PINS",        "SWITCHES",    "POT0_SHIFT",  "POT1_SHIFT",   "POT2_SHIFT",  "POT3_SHIFT",
    "POT4_SHIFT", "POT5_SHIFT",  "POT0_RAW",    "POT1_RAW",    "POT2_RAW",     "POT3_RAW",    "POT4_RAW",
    "POT5_RAW",   "POT0_SMOOTH", "POT1_SMOOTH", "POT2_SMOOTH", "POT3_SMOOTH",  "POT4_SMOOTH", "POT5_SMOOTH",
    "LFO0_RATE",  "LFO1_RATE",   "LFO2_RATE",   "LFO3_RATE",   "RAMP0_RATE",   "RAMP1_RATE",  "LFO0_SIN",
    "LFO0_COS",   "LFO1_SIN",    "LFO1_COS",    "LFO2_SIN",    "LFO2_COS",     "LFO3_SIN",    "LFO3_COS",
    "RAMP0",      "RAMP1",       "TAP_MAX",     "TAP_PERIOD",  "SAMPLE_COUNT", "NOISE",       "SFR48",
};

// Bits of the switch word (SFR 9).
inline constexpr int kSwitchReleasedEdgeShift = 5; // bits 5..9: SW0..SW4 became released
inline constexpr int kSwitchPressedEdgeShift = 10; // bits 10..14: SW0..SW4 became pressed
inline constexpr int kSwitchSixthLevelBit = 15;    // level of the sixth switch (pin 5)

} // namespace fxcore
