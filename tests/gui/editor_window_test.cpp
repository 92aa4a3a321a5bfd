// The editor opened into a host's X11 window: the views it builds for the
// layouts, the window it embeds and maps, what it registers with the host's
// main loop, and how it closes, reopens and dies with the plug-in.
#include "GuiTestSupport.h"

#include "FootswitchView.h"
#include "LedView.h"
#include "RotaryKnob.h"
#include "ToggleView.h"

#include "vstgui/lib/cframe.h"

namespace {

using namespace fxcoreplug;
using fxtest::EditorHarness;

VSTGUI::CRect rectOf(const VSTGUI::CView* view) { return view->getViewSize(); }

TEST(EditorWindow, OpensIntoTheParentWindowAndRegistersWithTheMainLoop) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    ASSERT_NE(h.editor().frame, nullptr);
    const std::vector<uint32_t> children = h.window->children();
    ASSERT_EQ(children.size(), 1u) << "the frame's window, embedded";
    EXPECT_TRUE(h.window->isMapped(children[0]));
    // The X connection's fd, the frame's own redraw timer and the 33 ms
    // refresh, each registered once.
    ASSERT_EQ(h.host.fds.size(), 1u);
    EXPECT_EQ(h.host.fds[0].flags, uint32_t(CLAP_POSIX_FD_READ));
    EXPECT_EQ(h.host.fdRegistrations, 1);
    ASSERT_EQ(h.host.timers.size(), 2u);
    EXPECT_EQ(h.host.timerRegistrations, 2);
    int refreshes = 0;
    for (const auto& timer : h.host.timers) refreshes += timer.periodMs == 33 ? 1 : 0;
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(h.plugin->guiShow());

    h.plugin->guiDestroy();
    EXPECT_EQ(h.plugin->panelEditor(), nullptr);
    EXPECT_TRUE(h.host.fds.empty()) << "the host holds nothing of a destroyed editor";
    EXPECT_TRUE(h.host.timers.empty());
    EXPECT_TRUE(h.window->children().empty());
}

TEST(EditorWindow, TheShippedPedalsPanel) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    PanelEditor& e = h.editor();
    std::vector<int32_t> tags;
    for (VSTGUI::CControl* c : e.controls) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int32_t>{100, 101, 102, 103, 204}));
    for (int i = 0; i < 4; ++i) {
        auto* knob = dynamic_cast<RotaryKnob*>(e.controls[size_t(i)]);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->frames.size(), 128u);
        EXPECT_EQ(knob->frames, dynamic_cast<RotaryKnob*>(e.controls[0])->frames) << "one shared set";
        EXPECT_EQ(rectOf(knob).getWidth(), 73.0);
    }
    ASSERT_EQ(e.frameCache.size(), 1u);
    EXPECT_EQ(e.frameCache.begin()->first, "knob-wht-large@73");
    EXPECT_EQ(rectOf(e.controls[0]), VSTGUI::CRect(55.5, 58.5, 128.5, 131.5)) << "centred on (92, 95)";

    auto* footswitch = dynamic_cast<FootswitchView*>(e.controls[4]);
    ASSERT_NE(footswitch, nullptr);
    EXPECT_TRUE(footswitch->momentary);
    EXPECT_EQ(footswitch->image.get(), e.rightFootswitchImage.get());
    EXPECT_EQ(rectOf(footswitch), VSTGUI::CRect(155.5, 550.5, 238.5, 633.5));

    ASSERT_EQ(e.toggles.size(), 1u);
    const PanelEditor::ToggleBinding& mode = e.toggles[0];
    EXPECT_EQ(mode.kind, ControlKind::Mode);
    EXPECT_EQ(mode.potIndex, 4);
    EXPECT_EQ(mode.switchUp, -1);
    EXPECT_EQ(mode.switchDown, -1);
    EXPECT_EQ(mode.view->getTag(), 402);
    EXPECT_EQ(mode.view->positionCount, 3) << "the bank has three modes";
    EXPECT_EQ(rectOf(mode.view), VSTGUI::CRect(172.5, 184.5, 221.5, 243.5)) << "49 x 59 at (197, 214)";
    EXPECT_EQ(mode.view->position(), 1);

    ASSERT_NE(e.leds[0], nullptr);
    EXPECT_EQ(e.leds[1], nullptr);
    EXPECT_EQ(rectOf(e.leds[0]), VSTGUI::CRect(168.5, 20.5, 225.5, 77.5)) << "57 x 57 at (197, 49)";
    EXPECT_FALSE(e.leds[0]->biColour);
    EXPECT_EQ(e.leds[0]->colour, VSTGUI::CColor(90, 160, 255, 255));
    EXPECT_EQ(e.frame->getBackground(), e.background.get());

    // Knobs and footswitches show their parameters from the start.
    for (VSTGUI::CControl* c : e.controls)
        EXPECT_FLOAT_EQ(c->getValueNormalized(), float(h.plugin->paramValue(uint32_t(c->getTag())))) << c->getTag();
}

TEST(EditorWindow, AProgramWithoutControlNamesGetsTheFirstLayout) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h({{"bare", fxtest::userOutputHex(), ""}});
    ASSERT_TRUE(h.open());
    PanelEditor& e = h.editor();
    std::vector<int32_t> tags;
    for (VSTGUI::CControl* c : e.controls) tags.push_back(c->getTag());
    EXPECT_EQ(tags, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 301, 204})) << "six knobs, tap, SW4";
    EXPECT_TRUE(e.toggles.empty());
    EXPECT_EQ(e.frameCache.size(), 2u) << "large and small knobs";
    EXPECT_EQ(dynamic_cast<FootswitchView*>(e.controls[6])->image.get(), e.leftFootswitchImage.get());
    EXPECT_EQ(dynamic_cast<FootswitchView*>(e.controls[7])->image.get(), e.rightFootswitchImage.get());
    ASSERT_NE(e.leds[0], nullptr);
    ASSERT_NE(e.leds[1], nullptr);
    EXPECT_EQ(rectOf(e.leds[0]).getWidth(), 40.0) << "lround(21 x 1.9)";
    EXPECT_EQ(rectOf(e.leds[1]).getHeight(), 40.0);
}

TEST(EditorWindow, OpenTwiceBuildsOnceAndReopeningRebuilds) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    PanelEditor& e = h.editor();
    VSTGUI::CFrame* frame = e.frame;
    VSTGUI::CControl* knob = e.controls[0];
    const auto frames = e.frameCache.begin()->second;
    const clap_window parent = h.window->clapWindow();
    EXPECT_TRUE(h.plugin->guiSetParent(&parent));
    EXPECT_EQ(e.frame, frame);
    EXPECT_EQ(e.controls.size(), 5u);
    EXPECT_EQ(e.controls[0], knob);
    EXPECT_EQ(h.window->children().size(), 1u);

    e.close();
    EXPECT_EQ(e.frame, nullptr);
    EXPECT_TRUE(e.controls.empty());
    EXPECT_TRUE(e.toggles.empty());
    EXPECT_TRUE(e.frameCache.empty());
    EXPECT_EQ(e.leds[0], nullptr);
    EXPECT_EQ(e.timer, nullptr);
    EXPECT_EQ(e.background, nullptr);
    e.close(); // harmless when closed
    e.clickAt(fxtest::kFootswitchX, fxtest::kFootswitchY);
    EXPECT_EQ(h.plugin->queuedPanelEdits(), 0u);

    EXPECT_TRUE(e.open(reinterpret_cast<void*>(uintptr_t(h.window->id()))));
    EXPECT_EQ(e.controls.size(), 5u);
    ASSERT_EQ(e.frameCache.size(), 1u);
    EXPECT_NE(e.frameCache.begin()->second[0], frames[0]) << "the knob frames are rendered again";
    EXPECT_EQ(h.window->children().size(), 1u);
}

TEST(EditorWindow, DestroyAndCreateAgain) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    for (int round = 0; round < 2; ++round) {
        h.plugin->guiDestroy();
        EXPECT_TRUE(h.host.timers.empty());
        ASSERT_TRUE(h.plugin->guiCreate(CLAP_WINDOW_API_X11, false));
        const clap_window parent = h.window->clapWindow();
        ASSERT_TRUE(h.plugin->guiSetParent(&parent));
        EXPECT_EQ(h.editor().controls.size(), 5u);
        EXPECT_EQ(h.host.fds.size(), 1u);
        // The refresh runs on the new editor.
        h.setParam(kParamPot0 + 1, 0.25);
        ASSERT_TRUE(h.loop.runUntil([&] { return h.editor().controls[1]->getValueNormalized() == 0.25f; },
                                    std::chrono::seconds(5)));
    }
}

TEST(EditorWindow, ThePlugInDestroyedWithItsEditorOpen) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    h.loop.runFor(std::chrono::milliseconds(50));
    h.loop.remove(&h.plugin->clapPlugin);
    h.plugin.reset();
    EXPECT_TRUE(h.host.fds.empty());
    EXPECT_TRUE(h.host.timers.empty());
    EXPECT_TRUE(h.window->children().empty()) << "the embedded window is gone";
}

} // namespace
