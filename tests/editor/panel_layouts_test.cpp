// The six panel layouts and their lookup by name.
#include <gtest/gtest.h>

#include <string>

#include "EmbeddedImages.h"
#include "PanelLayouts.h"
#include "TestSupport.h"

namespace {

using namespace fxcoreplug::layouts;
using VSTGUI::CColor;

// Names match only as whole, case-sensitive strings, with no trimming or prefix matching; anything
// else, the empty name included, gives the first layout. The "tidecrest\0x" case is built with its
// length of 11, so the bytes after the embedded NUL still count and it matches nothing.
TEST(PanelLayouts, LookupTakesWholeNamesWithCaseAndFallsBackToTheFirst) {
    const struct {
        std::string name;
        int index;
    } kCases[] = {
        {"larkspin", 0},
        {"fenwillow-jr", 1},
        {"corduff-noise-2", 2},
        {"tidecrest", 3},
        {"quessel-delay-classic", 4},
        {"solvey-tavrin-classic", 5},
        {"", 0},
        {"Solvey-Tavrin-Classic", 0},
        {"SOLVEY-TAVRIN-CLASSIC", 0},
        {"solvey-tavrin-classic ", 0},
        {" solvey-tavrin-classic", 0},
        {"solvey-tavrin", 0},
        {"solvey-tavrin-classic2", 0},
        {std::string("tidecrest\0x", 11), 0},
        {"unknown-pedal", 0},
    };
    // Addresses are compared, so layoutNamed must return a reference into kPanels itself rather
    // than a copy.
    for (const auto& c : kCases) EXPECT_EQ(&layoutNamed(c.name), &kPanels[c.index]) << '"' << c.name << '"';
}

// Every layout is 394 by 722. The rows of kExpected follow the order of kPanels.
TEST(PanelLayouts, TableHoldsSixPanelsOfOneSizeWithTheirPictures) {
    const struct {
        const char* name;
        const char* panelImage;
        int knobs, footswitches, leds;
    } kExpected[] = {
        {"larkspin", "VQ-LARKSPIN", 6, 2, 2},
        {"fenwillow-jr", "vq-fenwillowjr", 6, 1, 1},
        {"corduff-noise-2", "vq-corduffnoise2", 1, 1, 1},
        {"tidecrest", "vq-tidecrest", 6, 2, 2},
        {"quessel-delay-classic", "dw-quessel-classic", 5, 1, 1},
        {"solvey-tavrin-classic", "dw-solvey-classic", 5, 1, 1},
    };
    // ASSERT rather than EXPECT, because the loop indexes kExpected, which has six rows, up to
    // kPanelCount.
    ASSERT_EQ(kPanelCount, 6);
    for (int i = 0; i < kPanelCount; ++i) {
        const PanelLayout& layout = kPanels[i];
        SCOPED_TRACE(layout.name);
        EXPECT_STREQ(layout.name, kExpected[i].name);
        EXPECT_STREQ(layout.panelImage, kExpected[i].panelImage);
        EXPECT_EQ(layout.width, 394);
        EXPECT_EQ(layout.height, 722);
        EXPECT_EQ(layout.knobCount, kExpected[i].knobs);
        EXPECT_EQ(layout.footswitchCount, kExpected[i].footswitches);
        EXPECT_EQ(layout.ledCount, kExpected[i].leds);
    }
}

// Rows are grouped by layout and listed in each layout's own knob order. next holds, per layout,
// the index of the knob that the next row is checked against. Layout 2 has a single knob, tag 101.
TEST(PanelLayouts, KnobPlaces) {
    const struct {
        int layout, id, x, y, size, large;
        const char* image;
    } kKnobs[] = {
        {0, 100, 73, 91, 73, 1, "fluted-large"},     {0, 101, 196, 91, 73, 1, "fluted-large"},
        {0, 102, 320, 91, 73, 1, "fluted-large"},    {0, 103, 72, 211, 41, 0, "small-knob"},
        {0, 104, 196, 211, 41, 0, "small-knob"},     {0, 105, 320, 211, 41, 0, "small-knob"},
        {1, 100, 73, 85, 95, 1, "lg-knob-blu"},      {1, 101, 196, 85, 95, 1, "lg-knob-org"},
        {1, 102, 319, 85, 95, 1, "lg-knob-yel"},     {1, 103, 72, 205, 41, 0, "small-knob"},
        {1, 104, 196, 205, 41, 0, "small-knob"},     {1, 105, 320, 205, 41, 0, "small-knob"},
        {2, 101, 196, 85, 107, 1, "kestrom-large"},  {3, 100, 73, 91, 73, 1, "knob-blk-large"},
        {3, 101, 196, 91, 73, 1, "knob-blk-large"},  {3, 102, 320, 91, 73, 1, "knob-blk-large"},
        {3, 103, 72, 211, 41, 0, "small-knob"},      {3, 104, 196, 211, 41, 0, "small-knob"},
        {3, 105, 320, 211, 41, 0, "small-knob"},     {4, 100, 92, 95, 73, 1, "knob-wht-large"},
        {4, 101, 92, 284, 73, 1, "knob-wht-large"},  {4, 102, 301, 95, 73, 1, "knob-wht-large"},
        {4, 103, 301, 284, 73, 1, "knob-wht-large"}, {4, 104, 197, 214, 41, 0, "small-knob"},
        {5, 100, 92, 95, 73, 1, "knob-wht-large"},   {5, 101, 301, 95, 73, 1, "knob-wht-large"},
        {5, 102, 92, 284, 73, 1, "knob-wht-large"},  {5, 103, 301, 284, 73, 1, "knob-wht-large"},
        {5, 104, 197, 214, 41, 0, "small-knob"},
    };
    int next[6] = {};
    for (const auto& k : kKnobs) {
        const KnobSpec& knob = kPanels[k.layout].knobs[next[k.layout]++];
        SCOPED_TRACE(testing::Message() << "layout " << k.layout << " knob " << k.id);
        EXPECT_EQ(knob.id, k.id);
        EXPECT_EQ(knob.x, k.x);
        EXPECT_EQ(knob.y, k.y);
        EXPECT_EQ(knob.size, k.size);
        EXPECT_EQ(knob.large, k.large);
        // Besides the table, the large flag is checked against the rule the table follows: 1 for
        // every size but 41.
        EXPECT_EQ(knob.large, knob.size != 41 ? 1 : 0);
        EXPECT_STREQ(knob.image, k.image);
    }
    // The per-layout index must end at each knob count, so every used knob had a row and no row
    // ran past the used entries.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(next[i], kPanels[i].knobCount) << "layout " << i;
}

// The same per-layout walk as for knobs. Every footswitch is momentary. The left-side picture goes
// only with the 301 switches, which sit at x = 72 in layouts 0 and 3.
TEST(PanelLayouts, Footswitches) {
    const struct {
        int layout, id, x, y, width, height;
        bool momentary, leftImage;
    } kFootswitches[] = {
        {0, 301, 72, 626, 83, 82, true, true},   {0, 204, 324, 626, 82, 82, true, false},
        {1, 204, 196, 617, 81, 83, true, false}, {2, 204, 196, 617, 81, 83, true, false},
        {3, 301, 72, 626, 83, 82, true, true},   {3, 204, 324, 626, 82, 82, true, false},
        {4, 204, 197, 592, 83, 83, true, false}, {5, 204, 197, 592, 83, 83, true, false},
    };
    int next[6] = {};
    for (const auto& f : kFootswitches) {
        const FootswitchSpec& footswitch = kPanels[f.layout].footswitches[next[f.layout]++];
        SCOPED_TRACE(testing::Message() << "layout " << f.layout << " footswitch " << f.id);
        EXPECT_EQ(footswitch.id, f.id);
        EXPECT_EQ(footswitch.x, f.x);
        EXPECT_EQ(footswitch.y, f.y);
        EXPECT_EQ(footswitch.width, f.width);
        EXPECT_EQ(footswitch.height, f.height);
        EXPECT_EQ(footswitch.momentary, f.momentary);
        EXPECT_EQ(footswitch.leftImage, f.leftImage);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(next[i], kPanels[i].footswitchCount) << "layout " << i;
}

// Layouts 0 to 3 use white LEDs of diameter 21. Layouts 4 and 5 each have one LED of diameter 30,
// green and blue respectively.
TEST(PanelLayouts, Leds) {
    const CColor kWhite{255, 255, 255, 255};
    const struct {
        int layout, x, y, diameter;
        CColor colour;
    } kLeds[] = {
        {0, 54, 552, 21, kWhite},
        {0, 338, 552, 21, kWhite},
        {1, 196, 481, 21, kWhite},
        {2, 196, 481, 21, kWhite},
        {3, 54, 552, 21, kWhite},
        {3, 338, 552, 21, kWhite},
        {4, 197, 49, 30, CColor(90, 255, 90, 255)},
        {5, 197, 49, 30, CColor(90, 160, 255, 255)},
    };
    int next[6] = {};
    for (const auto& l : kLeds) {
        const LedSpec& led = kPanels[l.layout].leds[next[l.layout]++];
        SCOPED_TRACE(testing::Message() << "layout " << l.layout << " led at " << l.x);
        EXPECT_EQ(led.x, l.x);
        EXPECT_EQ(led.y, l.y);
        EXPECT_EQ(led.diameter, l.diameter);
        EXPECT_EQ(led.colour, l.colour);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(next[i], kPanels[i].ledCount) << "layout " << i;
}

// Only entries below each count are checked, since those are the ones a layout uses. Every panel
// picture and every used knob picture must be found by findImage. Knob tags lie in 100 to 105, and
// footswitch tags are 204 or 301.
TEST(PanelLayouts, EveryUsedEntryNamesAParameterAndAnEmbeddedPicture) {
    for (const PanelLayout& layout : kPanels) {
        SCOPED_TRACE(layout.name);
        EXPECT_NE(fxcoreplug::findImage(layout.panelImage), nullptr);
        for (int i = 0; i < layout.knobCount; ++i) {
            EXPECT_GE(layout.knobs[i].id, 100);
            EXPECT_LE(layout.knobs[i].id, 105);
            EXPECT_NE(fxcoreplug::findImage(layout.knobs[i].image), nullptr) << layout.knobs[i].image;
        }
        for (int i = 0; i < layout.footswitchCount; ++i)
            EXPECT_TRUE(layout.footswitches[i].id == 204 || layout.footswitches[i].id == 301);
    }
}

} // namespace
