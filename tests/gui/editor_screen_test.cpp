// What the host's window shows, read back from the X server while the host's
// main loop and the audio run side by side: the LED that the firmware lights,
// and two editors that share one process. (The panel and a knob drawn, on a
// fake of the plug-in: panel_refresh_test.cpp.)
#include "GuiTestSupport.h"

#include <chrono>
#include <sstream>

namespace {

using namespace fxcoreplug;
using fxhost::Rgb;
using fxtest::EditorHarness;
using fxtest::kFootswitchX;
using fxtest::kFootswitchY;
using fxtest::kLedX;
using fxtest::kLedY;
using namespace std::chrono_literals;

// The LED's lamp colour is (90, 160, 255).
bool litBlue(Rgb p) { return p.blue > 200 && p.red < 150 && p.green > 110; }
bool dark(Rgb p) { return p.red < 60 && p.green < 60 && p.blue < 70; }

std::string text(Rgb p) {
    std::ostringstream os;
    os << "(" << int(p.red) << ", " << int(p.green) << ", " << int(p.blue) << ")";
    return os.str();
}

// Runs the host's main loop with 10 ms of audio per pass, as a running host
// would, until `done` holds for what the window shows at (x, y) in two
// captures in a row (so not in the middle of a redraw).
bool runUntilPixel(EditorHarness& h, uint32_t x, uint32_t y, bool (*done)(Rgb), Rgb& seen,
                   std::chrono::milliseconds timeout = 5s) {
    std::optional<Rgb> last;
    return h.loop.runUntil(
        [&] {
            h.process(480);
            const auto image = h.window->capture();
            if (!image) return false;
            const std::optional<Rgb> previous = last;
            seen = image->at(x, y);
            last = seen;
            return previous == seen && done(seen);
        },
        timeout);
}

TEST(EditorScreen, TheLedIsLitWhileEngagedAndDarkWhileBypassed) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h; // the pedal's own firmware: engaged from the start, USER0 = engaged
    ASSERT_TRUE(h.open());
    Rgb seen{};
    ASSERT_TRUE(runUntilPixel(h, kLedX, kLedY, litBlue, seen)) << "engaged: lit; seen " << text(seen);
    EXPECT_GT(h.editor().leds().at(0).brightness, 0.99f);

    // A click on the footswitch toggles bypass: USER0 goes off.
    h.editor().clickAt(kFootswitchX, kFootswitchY);
    ASSERT_TRUE(runUntilPixel(h, kLedX, kLedY, dark, seen)) << "bypassed: dark; seen " << text(seen);
    EXPECT_EQ(h.editor().leds().at(0).brightness, 0.f);

    // And back.
    h.editor().clickAt(kFootswitchX, kFootswitchY);
    EXPECT_TRUE(runUntilPixel(h, kLedX, kLedY, litBlue, seen)) << "engaged again: lit; seen " << text(seen);
}

TEST(EditorScreen, TwoEditorsInOneProcessAndTheFirstPlugInGoes) {
    FXTEST_REQUIRE_DISPLAY();
    auto first = std::make_unique<EditorHarness>();
    EditorHarness second;
    ASSERT_TRUE(first->open());
    ASSERT_TRUE(second.open());
    // The toolkit's registrations are all with the first host.
    EXPECT_EQ(first->host.fds.size(), 1u);
    EXPECT_TRUE(second.host.fds.empty());
    EXPECT_TRUE(second.host.timers.empty());
    first->loop.add(second.host, &second.plugin->clapPlugin);
    second.setParam(kParamPot0 + 1, 0.125);
    ASSERT_TRUE(first->loop.runUntil([&] { return second.control(kParamPot0 + 1).value == 0.125f; }, 5s))
        << "the second editor refreshes through the first host's loop";

    // The first plug-in goes, editor open: its host is left with nothing,
    // and the second editor carries on through its own host.
    first->loop.remove(&second.plugin->clapPlugin);
    first.reset();
    EXPECT_EQ(second.host.fds.size(), 1u);
    EXPECT_FALSE(second.host.timers.empty());
    second.setParam(kParamPot0 + 1, 0.75);
    EXPECT_TRUE(second.loop.runUntil([&] { return second.control(kParamPot0 + 1).value == 0.75f; }, 5s));
    Rgb seen{};
    EXPECT_TRUE(runUntilPixel(second, kLedX, kLedY, litBlue, seen)) << "still drawing; seen " << text(seen);
}

} // namespace
