// The LED: when its setters redraw, which colour it shows, and how it draws.
#include <gtest/gtest.h>

#include <cmath>

#include "LedView.h"
#include "TestSupport.h"

namespace {

using namespace fxcoreplug;
using namespace fxtest;

// The lamp colours of these tests. White is also what a new view holds as its second, both-on and
// shown colour.
const CColor kBlue{90, 160, 255, 255};
const CColor kGreen{90, 255, 90, 255};
const CColor kAmber{255, 190, 60, 255};
const CColor kWhite{255, 255, 255, 255};

// Counts redraw requests instead of passing them on, so a test can tell from redraws whether a
// setter asked for one.
class CountingLed : public LedView {
public:
    using LedView::LedView;
    void invalid() override { ++redraws; }
    int redraws = 0;
};

// A 57 x 57 view with a 30-point lamp, blue unless a colour is given.
SharedPointer<CountingLed> makeLed(CColor colour = kBlue) {
    return makeOwned<CountingLed>(CRect(0, 0, 57, 57), colour, 30.0);
}

TEST(LedView, StartsDarkWhiteBackedAndDeafToTheMouse) {
    auto led = makeLed();
    EXPECT_EQ(led->colour, kBlue);
    EXPECT_EQ(led->secondColour, kWhite);
    EXPECT_EQ(led->bothColour, kWhite);
    EXPECT_EQ(led->shownColour, kWhite);
    EXPECT_FALSE(led->biColour);
    EXPECT_EQ(led->diameter, 30.0);
    EXPECT_EQ(led->brightness, 0.f);
    EXPECT_FALSE(led->getMouseEnabled());
    EXPECT_TRUE(led->getTransparency());
}

// Each case starts from a fresh LED whose level is written straight into brightness, so the
// setter's call is the only possible redraw. The cases show a redraw only for a change larger than
// 0.004. Going from 0.3 to 0.303 or 0.297 is ignored, but 0.305 or 0.295 redraws; from 0.0, a step
// to 0.004 is ignored while 0.0041 redraws.
TEST(LedView, SingleChannelRedrawsOnlyOnAVisibleChange) {
    const struct {
        float stored, given;
        bool redraws;
    } kCases[] = {
        {0.3f, 0.303f, false}, {0.3f, 0.305f, true}, {0.3f, 0.297f, false}, {0.3f, 0.295f, true}, {0.0f, 0.004f, false},
        {0.0f, 0.0041f, true}, {0.5f, 2.0f, true},   {0.5f, -1.0f, true},   {1.0f, 1.0f, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.stored << " given " << c.given);
        auto led = makeLed();
        led->brightness = c.stored;
        led->setBrightness(c.given);
        // A change too small to redraw is dropped, not stored: brightness keeps the old level, so
        // later calls are measured against that old level.
        EXPECT_EQ(led->redraws, c.redraws ? 1 : 0);
        EXPECT_EQ(led->brightness, c.redraws ? c.given : c.stored) << "values outside 0..1 are stored as given";
        // The one-channel setter leaves the shown colour alone.
        EXPECT_EQ(led->shownColour, kWhite);
    }
}

// The cases fit one rule: when both channels are above 0.02 the both-on colour shows; otherwise
// the larger channel picks its colour, with a tie going to the first. In every case the level is
// the larger value. So (0.02, 0.9) is green but (0.03, 0.9) is amber, and (0.01, 0.011) is green
// although neither channel passes 0.02.
TEST(LedView, TwoColoursFollowWhichChannelIsOn) {
    const struct {
        float a, b;
        CColor shown;
        float level;
    } kCases[] = {
        {0.0f, 0.0f, kBlue, 0.0f},       {0.5f, 0.01f, kBlue, 0.5f},   {0.01f, 0.5f, kGreen, 0.5f},
        {0.5f, 0.5f, kAmber, 0.5f},      {0.03f, 0.9f, kAmber, 0.9f},  {0.02f, 0.9f, kGreen, 0.9f},
        {0.9f, 0.02f, kBlue, 0.9f},      {0.02f, 0.02f, kBlue, 0.02f}, {0.021f, 0.021f, kAmber, 0.021f},
        {0.01f, 0.011f, kGreen, 0.011f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "(" << c.a << ", " << c.b << ")");
        auto led = makeLed();
        led->setBiColour(kGreen, kAmber);
        EXPECT_EQ(led->redraws, 0) << "setBiColour does not redraw";
        led->setBrightness(c.a, c.b);
        EXPECT_EQ(led->shownColour, c.shown);
        EXPECT_EQ(led->brightness, c.level);
        EXPECT_EQ(led->redraws, 1) << "the first update changes the colour from white";
    }
}

TEST(LedView, AColourChangeRedrawsEvenWhenTheLevelHardlyMoves) {
    auto led = makeLed();
    led->setBiColour(kGreen, kAmber);
    led->setBrightness(0.5f, 0.01f);
    // ASSERT stops here because the counts below build on this first redraw.
    ASSERT_EQ(led->redraws, 1);

    led->setBrightness(0.01f, 0.502f); // same level within 0.004, new colour
    EXPECT_EQ(led->redraws, 2);
    EXPECT_EQ(led->shownColour, kGreen);
    EXPECT_EQ(led->brightness, 0.502f);

    led->setBrightness(0.0f, 0.505f); // same colour, level within 0.004
    EXPECT_EQ(led->redraws, 2);
    EXPECT_EQ(led->brightness, 0.502f);

    // Measured from the kept 0.502 rather than the ignored 0.505, 0.507 is 0.005 away and so
    // redraws.
    led->setBrightness(0.0f, 0.507f); // same colour, level beyond 0.004
    EXPECT_EQ(led->redraws, 3);
    EXPECT_EQ(led->brightness, 0.507f);
}

// Without setBiColour the second channel is ignored and the level follows the first, 0.7 then 0.1.
// The step from 0.1 to 0.102 is too small to redraw.
TEST(LedView, TwoChannelsWithoutBiColourFollowTheFirst) {
    auto led = makeLed();
    led->setBrightness(0.7f, 0.1f);
    EXPECT_EQ(led->brightness, 0.7f);
    led->setBrightness(0.1f, 0.9f);
    EXPECT_EQ(led->brightness, 0.1f);
    EXPECT_EQ(led->redraws, 2);
    led->setBrightness(0.102f, 0.0f);
    EXPECT_EQ(led->redraws, 2);
    EXPECT_EQ(led->shownColour, kWhite) << "never changed";
}

// An 80 x 80 view with a 40-point lamp centred at (40, 40): the body spans
// 20..60, the core 25.6..54.4 and the halo rings reach 36.8, 34, 31.2, 28.4,
// 25.6 and 22.8 points from the centre.
SharedPointer<COffscreenContext> drawnLed(CColor colour, float brightness, double diameter = 40.0, int width = 80,
                                          int height = 80) {
    // A plain LedView with brightness written directly, so the level drawn is exactly the one
    // given, out-of-range values included, with no setter threshold in between.
    auto led = makeOwned<LedView>(CRect(0, 0, width, height), colour, diameter);
    led->brightness = brightness;
    return drawnView(led, width, height);
}

// The colour the unlit body shows. Its alpha of 200 is what the rings are laid over in the halo
// test.
const CColor kLens{30, 30, 34, 200};

// Brightness 0 and -1 both draw the unlit lamp: the lens over the body, and a faint white rim at x
// = 60, which is 20 points from the centre. From 62 outwards nothing is drawn, so there is no
// halo.
TEST(LedView, DarkLampIsTheLensAndTheRimAlone) {
    for (float brightness : {0.0f, -1.0f}) {
        SCOPED_TRACE(brightness);
        auto context = drawnLed(kBlue, brightness);
        CBitmap* drawn = context->getBitmap();
        EXPECT_TRUE(near(pixelAt(drawn, 40, 40), kLens, 1));
        EXPECT_TRUE(near(pixelAt(drawn, 27, 33), kLens, 1));
        // Just outside the body only the faint white rim shows.
        const CColor rim = pixelAt(drawn, 60, 40);
        EXPECT_GT(rim.alpha, 0);
        EXPECT_LE(rim.alpha, 60);
        EXPECT_TRUE(near(rim, CColor(255, 255, 255, rim.alpha), 3));
        for (int x : {62, 70, 79}) EXPECT_EQ(pixelAt(drawn, x, 40), kClear) << x;
    }
}

// The cases fit a factor f = 0.35 + 0.65 x brightness, applied to each channel and truncated. At
// 0.5, f = 0.675, and blue's 90, 160, 255 become 60.75, 108 and 172.1, drawn as 60, 108, 172.
// Brightness 0 itself draws the lens instead, so a lit core starts at 0.35 of the colour. Pixel 28
// lies just inside the core's edge at 25.6.
TEST(LedView, CoreShowsTheLampColourScaledByBrightness) {
    const struct {
        float brightness;
        CColor core;
    } kCases[] = {
        {1.0f, kBlue},                // f = 1: the colour itself
        {2.0f, kBlue},                // drawn as 1
        {0.5f, {60, 108, 172, 255}},  // f = 0.675
        {0.0001f, {31, 56, 89, 255}}, // f just above 0.35
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.brightness);
        auto context = drawnLed(kBlue, c.brightness);
        EXPECT_EQ(pixelAt(context->getBitmap(), 40, 40), c.core);
        EXPECT_EQ(pixelAt(context->getBitmap(), 28, 40), c.core);
    }
}

TEST(LedView, HaloRingsStackTowardsTheBody) {
    // Each ring's alpha at full brightness, largest ring first, and where a
    // pixel covered by the rings up to that one lies (its centre's distance
    // from the lamp's centre, well inside the band).
    const int kRingAlpha[6] = {6, 7, 13, 23, 37, 54};
    // x = 75 is 35 points from the centre, inside the widest ring at 36.8 but outside the next at
    // 34. Each later x moves one band inwards, down to 61 at 21 points, which is inside 22.8 and
    // outside the body's 20.
    const int kPixelX[6] = {75, 72, 69, 66, 64, 61};
    auto context = drawnLed(kWhite, 1.0f);
    double covered = 0;
    for (int k = 0; k < 6; ++k) {
        // Each ring is laid over those already counted: a ring of alpha a turns the coverage into
        // a + covered x (1 - a / 255). After the first ring the coverage is 6; after the second it
        // is 7 + 6 x 248 / 255, about 12.8.
        covered = kRingAlpha[k] + covered * (1 - kRingAlpha[k] / 255.0);
        const CColor pixel = pixelAt(context->getBitmap(), kPixelX[k], 40);
        EXPECT_NEAR(pixel.alpha, covered, 2) << "band " << k;
        EXPECT_TRUE(near(pixel, CColor(255, 255, 255, pixel.alpha), 2)) << "band " << k;
    }
    EXPECT_EQ(pixelAt(context->getBitmap(), 78, 40), kClear) << "beyond the widest ring";
    // Between core and rim all six rings cover the lens.
    const double overLens = 255 - (255 - covered) * (255 - kLens.alpha) / 255.0;
    EXPECT_NEAR(pixelAt(context->getBitmap(), 57, 40).alpha, overLens, 3);
}

TEST(LedView, JustAboveDarkTheRingsAreInvisible) {
    auto context = drawnLed(kWhite, 0.001f);
    for (int x : {75, 72, 69, 66, 64}) EXPECT_EQ(pixelAt(context->getBitmap(), x, 40), kClear) << x;
    // At 0.001 none of the sampled ring pixels has any colour, while the core already shows 255 x
    // 0.35065 = 89.4, truncated to 89.
    EXPECT_EQ(pixelAt(context->getBitmap(), 40, 40), CColor(89, 89, 89, 255)) << "core at f = 0.35065";
}

TEST(LedView, OutOfRangeBrightnessDrawsAsTheNearestEnd) {
    const struct { float given, drawnAs; } kCases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& c : kCases) {
        auto given = drawnLed(kBlue, c.given);
        auto expected = drawnLed(kBlue, c.drawnAs);
        // Every second pixel of the two drawings must match. ASSERT stops at the first difference
        // instead of reporting hundreds.
        for (int y = 0; y < 80; y += 2)
            for (int x = 0; x < 80; x += 2)
                ASSERT_EQ(pixelAt(given->getBitmap(), x, y), pixelAt(expected->getBitmap(), x, y))
                    << c.given << " at " << x << ", " << y;
    }
}

TEST(LedView, NoDiameterFillsTheShorterSide) {
    // A 40 x 60 view: a body of 40 spans the whole width, a body of 20 does not.
    auto whole = drawnLed(kBlue, 0.0f, 0.0, 40, 60);
    auto negative = drawnLed(kBlue, 0.0f, -3.0, 40, 60);
    auto small = drawnLed(kBlue, 0.0f, 20.0, 40, 60);
    // With no usable diameter the body takes the 40-point width. Pixel (2, 30) is 18 points from
    // the centre (20, 30): inside a radius of 20, outside a radius of 10. Pixel (20, 5) is 25
    // points above the centre, so the body does not stretch to the 60-point height.
    EXPECT_TRUE(near(pixelAt(whole->getBitmap(), 2, 30), kLens, 1));
    EXPECT_TRUE(near(pixelAt(negative->getBitmap(), 2, 30), kLens, 1));
    EXPECT_EQ(pixelAt(small->getBitmap(), 2, 30), kClear);
    EXPECT_EQ(pixelAt(whole->getBitmap(), 20, 5), kClear) << "above the centred body";
}

TEST(LedView, TwoColourLampDrawsItsShownColour) {
    auto led = makeOwned<LedView>(CRect(0, 0, 80, 80), kBlue, 40.0);
    led->setBiColour(kGreen, kAmber);
    // The one-channel setter leaves the shown colour white, so at f = 1 the core is white.
    led->setBrightness(1.0f);
    // Before any two-channel update the shown colour is white.
    EXPECT_EQ(pixelAt(drawnView(led, 80, 80)->getBitmap(), 40, 40), kWhite);
    led->setBrightness(0.01f, 0.9f);
    // At (0.01, 0.9) green shows at f = 0.35 + 0.65 x 0.9 = 0.935: 255 x 0.935 = 238.4 gives 238,
    // and 90 x 0.935 = 84.15 gives 84. Amber at the same factor gives 238, 177, 56.
    EXPECT_EQ(pixelAt(drawnView(led, 80, 80)->getBitmap(), 40, 40), CColor(84, 238, 84, 255)) << "green at f = 0.935";
    led->setBrightness(0.9f, 0.9f);
    EXPECT_EQ(pixelAt(drawnView(led, 80, 80)->getBitmap(), 40, 40), CColor(238, 177, 56, 255)) << "amber";
}

TEST(LedView, DrawingLeavesTheViewClean) {
    auto led = makeOwned<LedView>(CRect(0, 0, 20, 20), kBlue, 10.0);
    // Drawing must clear the dirty flag set here. newCopy keeps the lamp colour and the diameter.
    led->setDirty(true);
    drawnView(led, 20, 20);
    EXPECT_FALSE(led->isDirty());
    auto copy = owned(static_cast<LedView*>(led->newCopy()));
    EXPECT_EQ(copy->colour, kBlue);
    EXPECT_EQ(copy->diameter, 10.0);
}

} // namespace
