#pragma once

// The embedded programs as native code, generated at build time by
// fxtranslate from the firmware images (see resources/CMakeLists.txt). Hand
// the table to FXCoreCore::setNativePrograms: a core then runs the function
// of a program whose words are exactly those of an entry.

#include "FXCoreCore.h"

#include <cstddef>

namespace fxcoreplug {

extern const fxcore::NativeProgram kNativePrograms[];
extern const size_t kNativeProgramCount;

} // namespace fxcoreplug
