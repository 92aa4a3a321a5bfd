#pragma once

// Helpers shared by the assembler and disassembler tests.

#include "Assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fxcore::test {

// The words of a source that must assemble; reports the errors otherwise.
inline std::vector<uint32_t> words(const std::string& source) {
    const AssemblyResult r = assemble(source, "t.fxasm");
    EXPECT_TRUE(r.ok) << "source:\n" << source << "errors:\n" << ::testing::PrintToString(r.errors);
    return r.words;
}

// The only word of a one-statement source.
inline uint32_t word(const std::string& source) {
    const std::vector<uint32_t> w = words(source);
    return w.size() == 1 ? w[0] : 0xDEADBEEFu;
}

inline std::vector<std::string> errors(const std::string& source) { return assemble(source, "t.fxasm").errors; }

} // namespace fxcore::test
