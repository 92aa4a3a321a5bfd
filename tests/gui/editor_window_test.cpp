// The plug-in's editor opened into a host's X11 window through the GUI
// extension: the window it embeds and maps, what it registers with the
// host's main loop, the panel the running program's names and bank ask for,
// and how it is destroyed, made again and dies with the plug-in. (The panel's
// own rules, on a fake of the plug-in: panel_controls_test.cpp.)
#include "GuiTestSupport.h"

namespace {

using namespace fxcoreplug;
using fxtest::EditorHarness;
using Type = ShownControl::Type;

TEST(EditorWindow, OpensIntoTheParentWindowAndRegistersWithTheMainLoop) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    EXPECT_TRUE(h.editor().isOpen());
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

    // set_parent on the open editor: true, and nothing is built again.
    const clap_window parent = h.window->clapWindow();
    EXPECT_TRUE(h.plugin->guiSetParent(&parent));
    EXPECT_EQ(h.window->children(), children);
    EXPECT_EQ(h.host.fdRegistrations, 1);
    EXPECT_EQ(h.host.timerRegistrations, 2);

    h.plugin->guiDestroy();
    EXPECT_EQ(h.plugin->panelEditor(), nullptr);
    EXPECT_TRUE(h.host.fds.empty()) << "the host holds nothing of a destroyed editor";
    EXPECT_TRUE(h.host.timers.empty());
    EXPECT_TRUE(h.window->children().empty());
}

// The compiled-in programs' names and bank reach the editor: their panel,
// the bank's three modes, and every control at its parameter's value.
TEST(EditorWindow, TheShippedPedalsPanel) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    ASSERT_TRUE(h.open());
    const PanelEditor& e = h.editor();
    EXPECT_EQ(fxtest::tagsOf(e, Type::Knob), (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(fxtest::tagsOf(e, Type::Footswitch), std::vector<int32_t>{204});
    ASSERT_EQ(fxtest::tagsOf(e, Type::Toggle), std::vector<int32_t>{402});
    EXPECT_EQ(h.control(kParamMode).frameCount, 3) << "the bank has three modes";
    EXPECT_EQ(h.control(kParamMode).frame, 1);
    const std::vector<ShownLed> leds = e.leds();
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_FALSE(leds[0].twoColoured);
    EXPECT_EQ(leds[0].colour, VSTGUI::CColor(90, 160, 255, 255));

    // Knobs and footswitches show their parameters from the start.
    for (const ShownControl& c : e.controls()) {
        if (c.type == Type::Toggle) continue;
        EXPECT_FLOAT_EQ(c.value, float(h.plugin->paramValue(uint32_t(c.tag)))) << c.tag;
    }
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
        EXPECT_EQ(fxtest::knobAndFootswitchTags(h.editor()).size(), 5u);
        EXPECT_EQ(h.host.fds.size(), 1u);
        // The refresh runs on the new editor.
        h.setParam(kParamPot0 + 1, 0.25);
        ASSERT_TRUE(h.loop.runUntil([&] { return h.control(kParamPot0 + 1).value == 0.25f; }, std::chrono::seconds(5)));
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
