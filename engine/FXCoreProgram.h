#pragma once

// One assembled FXCore program: its instruction words, the chip's power-up
// image and a display name, loaded from Intel-HEX text.
//
// The program image is a flat 10242-byte space with four sections at fixed
// addresses, each closed by a 16-bit little-endian sum of its data bytes:
//   MREG    0..2047  128 memory registers (32-bit little-endian)
//   CREG 2048..4095   16 core registers
//   SFR  4096..6143  a fixed 48-byte block of SFR settings and timing values
//   PRG  6144..10241 up to 1024 instruction words
// A section's extent is decided by the highest address a data record wrote
// inside its range; unwritten bytes below it read as zero.
//
// Loading never throws: the first fatal problem ends the load with an error
// text, recoverable ones are collected as warnings.

#include "FXCoreCore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fxcore {

struct FXCoreProgram {
    // ---- Image layout, shared with the Intel-HEX writer ------------------
    static constexpr uint32_t kImageBytes = 10242;
    static constexpr uint32_t kMregSectionAddress = 0;
    static constexpr uint32_t kCregSectionAddress = 2048;
    static constexpr uint32_t kSfrSectionAddress = 4096;
    static constexpr uint32_t kPrgSectionAddress = 6144;
    static constexpr uint32_t kSectionSpan = 2048; // MREG, CREG and SFR ranges
    static constexpr int kMaxWords = FXCoreCore::kProgramWords;
    static constexpr uint32_t kSfrBlockBytes = 48;
    using SfrBlock = std::array<uint8_t, kSfrBlockBytes>;

    struct Result {
        bool ok = false;
        std::string error;                 // the fatal error; empty when ok
        std::vector<std::string> warnings; // in the order raised
    };

    std::vector<uint32_t> words;
    // Starts at the defaults, so that a default-made program is well defined.
    FXCoreCore::Presets presets = defaultPresets();
    std::string name;

    // The power-up image a program starts from before its sections apply.
    static FXCoreCore::Presets defaultPresets();

    // Rebuilds `words` and `presets` from the text; `name` is left alone.
    Result loadFromText(const std::string& text);

    // Loads a file's bytes as text. When the file cannot be opened the
    // program is untouched; after a successful load into a program without a
    // name, the name becomes the file name without folder and extension.
    Result loadFromFile(const std::string& path);

    // Installs presets and words into the core; true when it now holds a
    // program (false for a program without words).
    bool applyTo(FXCoreCore& core) const;

    // The SFR block as the image stores it, and back. Encoding keeps what the
    // block's fields can hold: smoothing shifts keep their low five bits (the
    // chip reads only those), timing values are clamped to 0..65535, a user
    // output's initial level is on for any non-zero value, and the sfr
    // entries the block has no field for are not stored.
    static SfrBlock encodeSfrBlock(const FXCoreCore::Presets& presets);
    static void decodeSfrBlock(const uint8_t* block, FXCoreCore::Presets& presets);
    // Whether the SFR block has a field for this SFR index: the smoothing
    // shifts, the LFO and ramp rates, the tap maximum interval and the tap
    // period. These are the SFRs a program image can preset.
    static bool sfrBlockHolds(int sfrIndex);
};

} // namespace fxcore
