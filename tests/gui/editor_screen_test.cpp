// What the host's window shows, read back from the X server while the host's
// main loop and the audio run side by side: the LED that the firmware lights,
// and two editors that share one process.
#include "GuiTestSupport.h"

#include "LedView.h"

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
    EXPECT_GT(h.editor().leds[0]->brightness, 0.99f);

    // A click on the footswitch toggles bypass: USER0 goes off.
    h.plugin->guiClickForTesting(kFootswitchX, kFootswitchY);
    ASSERT_TRUE(runUntilPixel(h, kLedX, kLedY, dark, seen)) << "bypassed: dark; seen " << text(seen);
    EXPECT_EQ(h.editor().leds[0]->brightness, 0.f);

    // And back.
    h.plugin->guiClickForTesting(kFootswitchX, kFootswitchY);
    EXPECT_TRUE(runUntilPixel(h, kLedX, kLedY, litBlue, seen)) << "engaged again: lit; seen " << text(seen);
}

// Runs the main loop until two captures in a row agree (the frame has done
// drawing) and `done` holds for them; the last capture.
template <typename Done>
std::optional<fxhost::Image> settledCapture(EditorHarness& h, Done&& done) {
    std::optional<fxhost::Image> last, image;
    const bool settled = h.loop.runUntil(
        [&] {
            last = std::move(image);
            image = h.window->capture();
            return image && last && image->pixels == last->pixels && done(*image);
        },
        5s);
    return settled ? image : std::nullopt;
}

TEST(EditorScreen, ThePanelAndItsKnobsAreDrawn) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    const auto before = settledCapture(h, [](const fxhost::Image& image) { return !dark(image.at(20, 400)); });
    ASSERT_TRUE(before) << "the panel picture shows";
    // POT0 turned fully up: its knob's picture turns, and nothing else moves.
    const auto inKnob = [](uint32_t x, uint32_t y) { return x >= 55 && x <= 129 && y >= 58 && y <= 132; };
    const auto changes = [&](const fxhost::Image& after, bool knob) {
        int count = 0;
        for (uint32_t y = 0; y < 722; ++y)
            for (uint32_t x = 0; x < 394; ++x)
                if (inKnob(x, y) == knob && !(before->at(x, y) == after.at(x, y))) ++count;
        return count;
    };
    h.setParam(kParamPot0, 1.0);
    const auto after = settledCapture(h, [&](const fxhost::Image& image) { return changes(image, true) > 100; });
    ASSERT_TRUE(after) << "the knob at (92, 95) turned";
    EXPECT_EQ(changes(*after, false), 0);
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
    ASSERT_TRUE(
        first->loop.runUntil([&] { return second.control(kParamPot0 + 1)->getValueNormalized() == 0.125f; }, 5s))
        << "the second editor refreshes through the first host's loop";

    // The first plug-in goes, editor open: its host is left with nothing,
    // and the second editor carries on through its own host.
    first->loop.remove(&second.plugin->clapPlugin);
    first.reset();
    EXPECT_EQ(second.host.fds.size(), 1u);
    EXPECT_FALSE(second.host.timers.empty());
    second.setParam(kParamPot0 + 1, 0.75);
    EXPECT_TRUE(
        second.loop.runUntil([&] { return second.control(kParamPot0 + 1)->getValueNormalized() == 0.75f; }, 5s));
    Rgb seen{};
    EXPECT_TRUE(runUntilPixel(second, kLedX, kLedY, litBlue, seen)) << "still drawing; seen " << text(seen);
}

} // namespace
