// VSTGUI's Linux (cairo) platform draws into an offscreen bitmap and gives
// the pixels back.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/coffscreencontext.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstguidebug.h"
#include "vstgui/lib/vstguiinit.h"

namespace {

class VstguiOffscreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A handler that does nothing keeps VSTGUI assertions from stopping the test run.
        VSTGUI::setAssertionHandler([](const char*, const char*, const char*, const char*) {});
        // The test runs inside an executable, so the main program's dlopen handle stands in for a
        // plug-in's.
        VSTGUI::init(dlopen(nullptr, RTLD_LAZY));
    }
    static void TearDownTestSuite() { VSTGUI::exit(); }
};

TEST_F(VstguiOffscreen, FilledRectangleReadsBackItsColour) {
    using namespace VSTGUI;
    // A 16 by 16 context at scale 1.0, so one unit is one pixel.
    auto context = COffscreenContext::create(CPoint(16, 16), 1.0);
    ASSERT_TRUE(context);
    context->beginDraw();
    context->setFillColor(CColor(255, 255, 255, 255));
    context->drawRect(CRect(0, 0, 16, 16), kDrawFilled);
    context->setFillColor(CColor(200, 40, 10, 255));
    context->drawRect(CRect(4, 4, 12, 12), kDrawFilled);
    context->endDraw();

    CBitmap* bitmap = context->getBitmap();
    ASSERT_NE(bitmap, nullptr);
    // owned() takes over the reference that create returns, so the access is released when it
    // leaves scope.
    auto access = owned(CBitmapPixelAccess::create(bitmap, false));
    ASSERT_TRUE(access);
    CColor inside, outside;
    // Pixel (8,8) lies inside the square drawn from 4 to 12, while (1,1) has only the white fill.
    ASSERT_TRUE(access->setPosition(8, 8));
    access->getColor(inside);
    ASSERT_TRUE(access->setPosition(1, 1));
    access->getColor(outside);
    EXPECT_EQ(inside, CColor(200, 40, 10, 255));
    EXPECT_EQ(outside, CColor(255, 255, 255, 255));
}

} // namespace
