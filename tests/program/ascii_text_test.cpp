// What counts as blank in the texts the system reads (program images,
// assembler sources, control-names texts): the six ASCII whitespace
// characters, trimmed at either end; everything else stays, the bytes of
// UTF-8 characters among it whatever the locale.
#include "AsciiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fxcore::trimBlanks;

TEST(AsciiBlanks, TrimmingTakesTheSixAsciiBlanksAtTheEndsOnly) {
    struct Case {
        const char* what;
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"every blank, nothing else", " \t\n\v\f\r", ""},
        {"a record between line ends", "\r\n\t:00000001FF \r\n", ":00000001FF"},
        {"blanks inside stay", " POT0\t Level  Knob \t", "POT0\t Level  Knob"},
        {"a UTF-8 character whose last byte is 0xA0", "Tempo \xC3\xA0", "Tempo \xC3\xA0"},
        {"no-break spaces are no ASCII blanks", "\xC2\xA0Mix\xC2\xA0", "\xC2\xA0Mix\xC2\xA0"},
        {"nor is a next-line character", "\xC2\x85x\xC2\x85", "\xC2\x85x\xC2\x85"},
        {"nor a control character", "\x1Fx\x1C", "\x1Fx\x1C"},
        {"a NUL at the end stays", std::string("x\0", 2), std::string("x\0", 2)},
    };
    for (const Case& c : cases) EXPECT_EQ(trimBlanks(c.text), c.trimmed) << c.what;
}

// Keywords match in any case: a..z become A..Z and every other byte stays,
// whatever the locale (the bytes of UTF-8 characters, 'i' without a dot).
TEST(AsciiText, UpperCaseTouchesTheAsciiLettersOnly) {
    EXPECT_EQ(fxcore::toUpperAscii("pot0 Title bicolour"), "POT0 TITLE BICOLOUR");
    EXPECT_EQ(fxcore::toUpperAscii("az AZ 09 @[`{"), "AZ AZ 09 @[`{");
    EXPECT_EQ(fxcore::toUpperAscii("caf\xC3\xA9 \xC4\xB1"), "CAF\xC3\xA9 \xC4\xB1");
    EXPECT_EQ(fxcore::toUpperAscii(std::string("x\0y", 3)), std::string("X\0Y", 3));
}

} // namespace
