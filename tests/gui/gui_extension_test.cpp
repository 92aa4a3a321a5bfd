// The "clap.gui" table and its plug-in members: what is offered (the "x11"
// window API, never floating, one fixed size) and what is refused, before
// and after the editor exists. create and set_parent need an X display, so
// the cases after a successful create skip without one (gui_headless_test
// has the calls where no X server can be reached).
#include "GuiTestSupport.h"

#include "PluginGui.h"

#include <clap/ext/timer-support.h>

#include <cstring>

namespace {

using namespace fxcoreplug;
using fxtest::EditorHarness;

// Asks the plug-in's own get_extension for CLAP_EXT_GUI; the result is null when the table is not
// offered.
const clap_plugin_gui* guiOf(const FXCorePlugin& plugin) {
    return static_cast<const clap_plugin_gui*>(plugin.clapPlugin.get_extension(&plugin.clapPlugin, CLAP_EXT_GUI));
}

TEST(GuiExtension, OffersX11NeverFloating) {
    EditorHarness h;
    const clap_plugin_gui* gui = guiOf(*h.plugin);
    ASSERT_NE(gui, nullptr);
    const clap_plugin* p = &h.plugin->clapPlugin;
    struct Case {
        const char* api;
        bool floating;
        bool supported;
    };
    // Only "x11" without floating is accepted: the match is case-sensitive ("X11" is refused), and
    // a null api is refused rather than dereferenced.
    const Case cases[] = {{"x11", false, true},      {"x11", true, false},   {"cocoa", false, false},
                          {"cocoa", true, false},    {"X11", false, false},  {"win32", false, false},
                          {"wayland", false, false}, {nullptr, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(gui->is_api_supported(p, c.api, c.floating), c.supported) << (c.api ? c.api : "null") << c.floating;

    // api and floating start as null and true, so the checks below show that get_preferred_api
    // wrote both of them.
    const char* api = nullptr;
    bool floating = true;
    EXPECT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
}

TEST(GuiExtension, CreateRefusesWhatIsNotOfferedAndMakesNoEditor) {
    EditorHarness h;
    const clap_plugin_gui* gui = guiOf(*h.plugin);
    const clap_plugin* p = &h.plugin->clapPlugin;
    // Each refused create must leave panelEditor null, so none of these three calls may build even
    // a partial editor.
    EXPECT_FALSE(gui->create(p, "cocoa", false));
    EXPECT_FALSE(gui->create(p, "x11", true));
    EXPECT_FALSE(gui->create(p, nullptr, false));
    EXPECT_EQ(h.plugin->panelEditor(), nullptr);
}

TEST(GuiExtension, CreateWantsTheHostsTimersAndFds) {
    // Refused before the display is asked, so these run without one too.
    for (int lacking = 0; lacking < 2; ++lacking) {
        EditorHarness h;
        (lacking == 0 ? h.host.offerTimerSupport : h.host.offerPosixFdSupport) = false;
        EXPECT_FALSE(guiOf(*h.plugin)->create(&h.plugin->clapPlugin, "x11", false)) << lacking;
        EXPECT_EQ(h.plugin->panelEditor(), nullptr);
        EXPECT_EQ(h.host.timerRegistrations, 0) << lacking;
        EXPECT_EQ(h.host.fdRegistrations, 0) << lacking;
    }
    // Everything after this point needs a real X display; the refusals above do not.
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    EXPECT_TRUE(guiOf(*h.plugin)->create(&h.plugin->clapPlugin, "x11", false));
    EXPECT_NE(h.plugin->panelEditor(), nullptr);
}

TEST(GuiExtension, CreateTwiceKeepsOneEditorAndDestroyDeletesIt) {
    FXTEST_REQUIRE_DISPLAY();
    EditorHarness h;
    const clap_plugin_gui* gui = guiOf(*h.plugin);
    const clap_plugin* p = &h.plugin->clapPlugin;
    // destroy with no editor is a no-op, and so is a second destroy after the editor is gone.
    gui->destroy(p); // without an editor: nothing
    EXPECT_EQ(h.plugin->panelEditor(), nullptr);
    ASSERT_TRUE(gui->create(p, "x11", false));
    PanelEditor* first = h.plugin->panelEditor();
    // A second create succeeds but keeps the first editor, so the pointer compares equal.
    ASSERT_TRUE(gui->create(p, "x11", false));
    EXPECT_EQ(h.plugin->panelEditor(), first);
    EXPECT_FALSE(first->isOpen()) << "create does not open";
    gui->destroy(p);
    EXPECT_EQ(h.plugin->panelEditor(), nullptr);
    gui->destroy(p);
    EXPECT_EQ(h.plugin->panelEditor(), nullptr);
}

TEST(GuiExtension, WithoutAnEditorParentAndShowAreRefused) {
    EditorHarness h;
    const clap_plugin_gui* gui = guiOf(*h.plugin);
    const clap_plugin* p = &h.plugin->clapPlugin;
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    // A non-zero window id, so the refusal comes only from there being no editor; hide is accepted
    // even then.
    window.x11 = 0x123456;
    EXPECT_FALSE(gui->set_parent(p, &window));
    EXPECT_FALSE(gui->show(p));
    EXPECT_TRUE(gui->hide(p));

    FXTEST_REQUIRE_DISPLAY();
    ASSERT_TRUE(gui->create(p, "x11", false));
    EXPECT_TRUE(gui->show(p));
    EXPECT_TRUE(gui->hide(p));
    // After create, a null window and an X11 window of 0 are both refused, and the editor stays
    // unopened.
    EXPECT_FALSE(gui->set_parent(p, nullptr));
    window.x11 = 0; // no window
    EXPECT_FALSE(gui->set_parent(p, &window));
    EXPECT_FALSE(h.plugin->panelEditor()->isOpen());
}

TEST(GuiExtension, OneFixedSize) {
    EditorHarness h;
    const clap_plugin_gui* gui = guiOf(*h.plugin);
    const clap_plugin* p = &h.plugin->clapPlugin;
    // Pass 0 runs without an editor and pass 1 with one; every size call must give the same
    // answers in both.
    for (int withEditor = 0; withEditor < 2; ++withEditor) {
        if (withEditor) {
            FXTEST_REQUIRE_DISPLAY();
            ASSERT_TRUE(gui->create(p, "x11", false));
        }
        // Both start at 1 so the check proves get_size wrote them; a null pointer for either one
        // makes it return false.
        uint32_t width = 1, height = 1;
        EXPECT_TRUE(gui->get_size(p, &width, &height));
        EXPECT_EQ(width, 394u);
        EXPECT_EQ(height, 722u);
        EXPECT_FALSE(gui->get_size(p, nullptr, &height));
        EXPECT_FALSE(gui->get_size(p, &width, nullptr));
        // adjust_size replaces any proposal with the fixed size: 1000 x 50 comes back as 394 x
        // 722.
        width = 1000;
        height = 50;
        EXPECT_TRUE(gui->adjust_size(p, &width, &height));
        EXPECT_EQ(width, 394u);
        EXPECT_EQ(height, 722u);
        EXPECT_FALSE(gui->can_resize(p));
        clap_gui_resize_hints hints{};
        // 77 is a marker: a refused get_resize_hints must not write into the struct.
        hints.aspect_ratio_width = 77;
        EXPECT_FALSE(gui->get_resize_hints(p, &hints));
        EXPECT_EQ(hints.aspect_ratio_width, 77u) << "nothing written";
        // set_size is refused even for the editor's own size, and set_scale and set_transient are
        // refused too.
        EXPECT_FALSE(gui->set_size(p, 394, 722));
        EXPECT_FALSE(gui->set_scale(p, 2.0));
        EXPECT_FALSE(gui->set_transient(p, nullptr));
        gui->suggest_title(p, "a title");
    }
    // Checked after the loop, with the editor still created: the refused set_scale(2.0) left the
    // size at 394 x 722.
    uint32_t width = 1, height = 1;
    EXPECT_TRUE(gui->get_size(p, &width, &height));
    EXPECT_EQ(width, 394u) << "set_scale leaves the editor's size";
    EXPECT_EQ(height, 722u);
}

TEST(GuiExtension, TimerAndFdExtensionsAreOffered) {
    EditorHarness h;
    const clap_plugin* p = &h.plugin->clapPlugin;
    const auto* timers = static_cast<const clap_plugin_timer_support*>(p->get_extension(p, CLAP_EXT_TIMER_SUPPORT));
    const auto* fds = static_cast<const clap_plugin_posix_fd_support*>(p->get_extension(p, CLAP_EXT_POSIX_FD_SUPPORT));
    ASSERT_NE(timers, nullptr);
    ASSERT_NE(fds, nullptr);
    // Calls for timers and fds that are not the editor's change nothing.
    timers->on_timer(p, 12345);
    fds->on_fd(p, 0, CLAP_POSIX_FD_READ);
}

} // namespace
