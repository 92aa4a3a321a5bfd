// The control-names text: keyword lines, comment marks, pot sub-grammar and
// the accessors' fallbacks.
#include "ControlNames.h"

#include <gtest/gtest.h>

namespace {

using fxcoreplug::ControlKind;
using fxcoreplug::ControlNames;

// Each fallback name is the keyword plus its index: POT0–POT5, SW0–SW4, TAP and ENABLE.
void expectDefaultNames(const ControlNames& n) {
    for (int p = 0; p < 6; ++p) EXPECT_EQ(n.potName(p), "POT" + std::to_string(p));
    for (int s = 0; s < 5; ++s) EXPECT_EQ(n.switchName(s), "SW" + std::to_string(s));
    EXPECT_EQ(n.tapName(), "TAP");
    EXPECT_EQ(n.enableName(), "ENABLE");
}

TEST(ControlNames, EmptyOrProseOnlyTextHasNoPotsAndDefaultNames) {
    // The empty text and a text of only comment marks and prose must give the same result.
    for (const char* text : {"", "; just prose\n; more prose about the pedal\n#\n;;\n"}) {
        SCOPED_TRACE(text);
        const ControlNames n = ControlNames::parse(text);
        // parsed is true even for empty text, because it records that parse ran, not that any
        // keyword was found.
        EXPECT_TRUE(n.parsed);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(n.pots[size_t(p)].kind, ControlKind::None);
            EXPECT_FALSE(n.potUsed(p));
        }
        expectDefaultNames(n);
    }
}

TEST(ControlNames, UnparsedRecordUsesEveryPot) {
    // A record that was never parsed treats all six pots as plain used pots with no switches (-1).
    const ControlNames n;
    EXPECT_FALSE(n.parsed);
    for (int p = 0; p < 6; ++p) {
        EXPECT_TRUE(n.potUsed(p));
        EXPECT_EQ(n.potKind(p), ControlKind::Pot);
        EXPECT_EQ(n.pots[size_t(p)].switchUp, -1);
        EXPECT_EQ(n.pots[size_t(p)].switchDown, -1);
    }
    EXPECT_FALSE(n.combinedLeds);
    expectDefaultNames(n);
}

TEST(ControlNames, WorkedExampleAppliedLineByLine) {
    const ControlNames n = ControlNames::parse("NAME    Solvey Tavrin Vozavad (SHIMMER)\n"
                                               "#POT0   REVERB\n"
                                               "#POT4   mode   Mod/Shimmer/Echo\n"
                                               "POT2 sw-toggle sw1 sw3 Boost\n"
                                               "#POT2 NONE\n"
                                               "#SW4    BYPASS\n");
    EXPECT_EQ(n.title, "Solvey Tavrin Vozavad (SHIMMER)");
    EXPECT_EQ(n.pots[0].kind, ControlKind::Pot);
    EXPECT_EQ(n.pots[0].label, "REVERB");
    EXPECT_EQ(n.pots[4].kind, ControlKind::Mode);
    EXPECT_EQ(n.pots[4].label, "Mod/Shimmer/Echo");
    EXPECT_EQ(n.pots[2].kind, ControlKind::None);
    EXPECT_EQ(n.pots[2].label, "Boost"); // NONE keeps label and switches
    EXPECT_EQ(n.pots[2].switchUp, 1);
    EXPECT_EQ(n.pots[2].switchDown, 3);

    // Only POT0 counts as used: POT4 is a Mode pot, POT2 is None, and the others were never named.
    const bool used[6] = {true, false, false, false, false, false};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(n.potUsed(p), used[p]) << p;
    EXPECT_EQ(n.potKind(4), ControlKind::Mode);
    EXPECT_EQ(n.potName(0), "REVERB");
    EXPECT_EQ(n.potName(2), "Boost");
    // An unnamed pot falls back to its keyword name.
    EXPECT_EQ(n.potName(5), "POT5");
    EXPECT_EQ(n.switchName(4), "BYPASS");
    EXPECT_EQ(n.switchName(0), "SW0");
}

TEST(ControlNames, CrLfLineEndsParseLikeLf) {
    const std::string lf = "NAME X\nPANEL p\n#POT0 A\n#POT3 pot-toggle B\n#SW1 S\nLEDS combined\nTAP t\n";
    std::string crlf;
    // Turns every "\n" into "\r\n", leaving the other characters alone.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ControlNames a = ControlNames::parse(lf);
    const ControlNames b = ControlNames::parse(crlf);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.panel, b.panel);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(a.pots[size_t(p)].kind, b.pots[size_t(p)].kind);
        EXPECT_EQ(a.pots[size_t(p)].label, b.pots[size_t(p)].label);
    }
    EXPECT_EQ(a.switchLabels, b.switchLabels);
    EXPECT_EQ(a.tapLabel, b.tapLabel);
    EXPECT_EQ(a.combinedLeds, b.combinedLeds);
    // The "\r" before each line end must not end up in a label such as "B".
    EXPECT_EQ(b.pots[3].label, "B");
    EXPECT_TRUE(b.combinedLeds);
}

// Only ASCII blanks are trimmed: a label keeps every byte of its UTF-8
// characters, even one that a single-byte locale would call blank.
TEST(ControlNames, LabelsKeepEveryByteButTheAsciiBlanksAround) {
    // "\v", "\f", "\t" and "\r" at the line edges are ASCII blanks and are trimmed. The inner
    // space and every non-ASCII byte are kept, even at the ends of the label.
    const ControlNames n =
        ControlNames::parse("\v\fTITLE Pedal \f\nPOT0 Tempo \xC3\xA0\t\r\nSW1 \xC2\xA0On\xC2\xA0 \n");
    EXPECT_EQ(n.title, "Pedal");
    EXPECT_EQ(n.pots[0].label, "Tempo \xC3\xA0");
    EXPECT_EQ(n.switchLabels[1], "\xC2\xA0On\xC2\xA0");
}

TEST(ControlNames, CommentMarksAreStrippedSoKeywordCommentsAreLive) {
    // Leading blanks and any run of ';' and '#' marks are removed before the keyword is matched,
    // so this first line is an ordinary POT0 line.
    const ControlNames n =
        ControlNames::parse(" ; # ;# POT0 REVERB\n"
                            "; POT1 as DELAY, POT2 as MIX and POT3 as TWEAK -- the panel's own reading\n");
    EXPECT_EQ(n.pots[0].label, "REVERB");
    EXPECT_EQ(n.pots[1].kind, ControlKind::Pot);
    // The prose line becomes a live POT1 line, and all the text after the keyword, punctuation
    // included, becomes its label.
    EXPECT_EQ(n.pots[1].label, "as DELAY, POT2 as MIX and POT3 as TWEAK -- the panel's own reading");

    // A later keyword line for the same pot replaces that accidental label.
    const ControlNames later = ControlNames::parse(
        "; POT1 as DELAY, POT2 as MIX and POT3 as TWEAK -- the panel's own reading\n#POT1   DELAY\n");
    EXPECT_EQ(later.pots[1].label, "DELAY");
}

TEST(ControlNames, KeywordsMatchInAnyCaseAndValuesKeepTheirs) {
    // Keywords match in any case ("pot3", "Title", "sw2"), while the values keep their own case.
    const ControlNames n = ControlNames::parse("pot3 Gain Knob\nTitle my Title\npanel Some-Panel\nsw2 Lo\n");
    EXPECT_EQ(n.pots[3].kind, ControlKind::Pot);
    EXPECT_EQ(n.pots[3].label, "Gain Knob");
    EXPECT_EQ(n.title, "my Title");
    EXPECT_EQ(n.panel, "Some-Panel");
    EXPECT_EQ(n.switchLabels[2], "Lo");
}

TEST(ControlNames, TabSeparatesAndAKeywordWithoutValueChangesNothing) {
    // A tab separates keyword and value like a space does. "NAME" with only blanks or nothing
    // after it leaves the title at "First", and a bare "#POT1" leaves POT1 None.
    const ControlNames n = ControlNames::parse("NAME\tFirst\nNAME   \t \nNAME\nPOT0\t\tLevel\n#POT1 \t\n");
    EXPECT_EQ(n.title, "First");
    EXPECT_EQ(n.pots[0].label, "Level");
    EXPECT_EQ(n.pots[1].kind, ControlKind::None);
}

TEST(ControlNames, PotSubGrammar) {
    struct Case {
        const char* line;
        ControlKind kind;
        const char* label;
        int up;
        int down;
    };
    // The rules these cases trace: a switch word takes the form SWn, in any case, with n from 0 to
    // 4. An out-of-range word such as SW7 is still consumed but stores -1. Missing words give -1
    // and an empty label. "none" and "-" both mean None. A first word that is not a kind word
    // starts the label, and the label keeps its inner double space.
    const Case cases[] = {
        {"POT0 SW-TOGGLE SW0 SW4 Drive", ControlKind::SwToggle, "Drive", 0, 4},
        {"POT0 swtoggle sw2 sw1 Two words", ControlKind::SwToggle, "Two words", 2, 1},
        {"POT0 SW-TOGGLE SW1 SW7 Label", ControlKind::SwToggle, "Label", 1, -1},
        {"POT0 SW-TOGGLE", ControlKind::SwToggle, "", -1, -1},
        {"POT0 SW-TOGGLE SW3", ControlKind::SwToggle, "", 3, -1},
        {"POT0 MODE", ControlKind::Mode, "", -1, -1},
        {"POT0 pot-toggle Range", ControlKind::PotToggle, "Range", -1, -1},
        {"POT0 POTTOGGLE", ControlKind::PotToggle, "", -1, -1},
        {"POT0 none", ControlKind::None, "", -1, -1},
        {"POT0 -", ControlKind::None, "", -1, -1},
        {"POT0 Volume  Level", ControlKind::Pot, "Volume  Level", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ControlNames n = ControlNames::parse(c.line);
        EXPECT_EQ(n.pots[0].kind, c.kind);
        EXPECT_EQ(n.pots[0].label, c.label);
        EXPECT_EQ(n.pots[0].switchUp, c.up);
        EXPECT_EQ(n.pots[0].switchDown, c.down);
    }
    // "MODE" alone leaves the default name.
    EXPECT_EQ(ControlNames::parse("POT2 MODE").potName(2), "POT2");
    // A pot toggle counts as used, a switch toggle and the mode toggle not.
    const ControlNames n = ControlNames::parse("POT0 pot-toggle A\nPOT1 sw-toggle sw0 sw1 B\nPOT2 mode C\n");
    // Of the three kinds, only pot-toggle counts as used.
    EXPECT_TRUE(n.potUsed(0));
    EXPECT_FALSE(n.potUsed(1));
    EXPECT_FALSE(n.potUsed(2));
}

TEST(ControlNames, LedLinesAssignTheFlagEveryTime) {
    struct Case {
        const char* text;
        bool combined;
    };
    // CENTER, CENTRE, BICOLOR, BICOLOUR and COMBINED, in any case, after LEDS or LAMPS, set the
    // flag. Any other value, or an extra word, clears it. Each line assigns the flag, so the last
    // line wins.
    const Case cases[] = {
        {"LEDS CENTER", true},
        {"LAMPS centre", true},
        {"LEDS BiColor", true},
        {"LEDS bicolour", true},
        {"LEDS Combined", true},
        {"LEDS separate", false},
        {"LEDS CENTRE x", false},
        {"LEDS CENTER\nLAMPS two", false},
        {"LAMPS two\nLEDS CENTER", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ControlNames::parse(c.text).combinedLeds, c.combined) << c.text;
}

TEST(ControlNames, NumberedKeywordsOutOfRangeAreIgnored) {
    // Numbers out of range are ignored: SW5 and up, USER2 and up, POT6 and up, the two-digit POT10
    // and SW01, and SW with no number. USER0 and USER1 are accepted in either order.
    const ControlNames n = ControlNames::parse("SW5 a\nSW9 b\nUSER2 c\nUSER9 d\nPOT6 e\nPOT9 f\nPOT10 g\nSW01 h\n"
                                               "SW x\nUSER1 Second\nUSER0 First\nTAP Tap it\nENABLE On\n");
    for (int s = 0; s < 5; ++s) EXPECT_EQ(n.switchLabels[size_t(s)], "");
    for (int p = 0; p < 6; ++p) EXPECT_EQ(n.pots[size_t(p)].kind, ControlKind::None);
    EXPECT_EQ(n.userLabels[0], "First");
    EXPECT_EQ(n.userLabels[1], "Second");
    EXPECT_EQ(n.tapName(), "Tap it");
    EXPECT_EQ(n.enableName(), "On");
}

TEST(ControlNames, LaterLinesOverwriteEarlierOnes) {
    // NAME and TITLE set the same field, so "b" wins.
    const ControlNames n = ControlNames::parse("NAME a\nTITLE b\nPOT0 sw-toggle sw1 sw2 X\nPOT0 Knob\n");
    EXPECT_EQ(n.title, "b");
    EXPECT_EQ(n.pots[0].kind, ControlKind::Pot);
    EXPECT_EQ(n.pots[0].label, "Knob");
    EXPECT_EQ(n.pots[0].switchUp, 1); // only SW-TOGGLE words change them
    EXPECT_EQ(n.pots[0].switchDown, 2);
}

TEST(ControlNames, IndexesOutsideTheRangeReadAsEmptyPlaces) {
    // The same fallbacks hold for a record that was never parsed and for one that was.
    for (const ControlNames& n : {ControlNames(), ControlNames::parse("POT0 A")}) {
        EXPECT_FALSE(n.potUsed(6));
        EXPECT_FALSE(n.potUsed(-1));
        EXPECT_EQ(n.potKind(6), ControlKind::None);
        EXPECT_EQ(n.potName(7), "POT7");
        EXPECT_EQ(n.switchName(5), "SW5");
        // A negative index also falls back, with its sign spelled out.
        EXPECT_EQ(n.switchName(-1), "SW-1");
    }
}

} // namespace
