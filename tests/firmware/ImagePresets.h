#pragma once

// What the three embedded program images hold besides their instruction
// words: the presets that differ from the program defaults, and the section
// checksums that follow from them.

#include "FXCoreProgram.h"
#include "FXCoreSfrMap.h"

#include <cstdint>

namespace fxcore::images {

struct ImagePresets {
    uint32_t r0, r1;
    uint32_t mreg25;
    int32_t lfo0Rate;
    int32_t ramp1Rate;
    unsigned mregChecksum, cregChecksum, sfrChecksum;
};

// Index: mode 0 (SHIMMER), 1 (ECHO), 2 (MOD).
inline constexpr ImagePresets kImagePresets[3] = {
    {0xC0000001, 0xB3400001, 0, 754975, -2097152, 1933, 437, 2648},
    {0xBB000001, 0xB9800001, 0, 754975, 0, 1933, 502, 2169},
    {0xC0000001, 0xB3400001, 0x00100000, 838861, 0, 1949, 437, 2415},
};
inline constexpr int32_t kLfo1Rate = 889192;

// The memory registers every image sets, with their values.
struct MregPreset {
    int index;
    uint32_t value;
};
inline constexpr MregPreset kCommonMregPresets[] = {
    {98, 255}, {99, 0x7DD3458B}, {109, 0x0000F000}, {124, 0x7FFFFFFF}, {126, 1}, {127, 1},
};

// The whole power-up image of the program of `mode`.
inline FXCoreCore::Presets expectedPresets(int mode) {
    FXCoreCore::Presets p = FXCoreProgram::defaultPresets();
    p.creg[0] = int32_t(kImagePresets[mode].r0);
    p.creg[1] = int32_t(kImagePresets[mode].r1);
    p.mreg[25] = int32_t(kImagePresets[mode].mreg25);
    for (const MregPreset& m : kCommonMregPresets) p.mreg[m.index] = int32_t(m.value);
    p.sfr[SFR_LFO0_RATE] = kImagePresets[mode].lfo0Rate;
    p.sfr[SFR_LFO0_RATE + 1] = kLfo1Rate;
    p.sfr[SFR_RAMP1_RATE] = kImagePresets[mode].ramp1Rate;
    return p;
}

} // namespace fxcore::images
