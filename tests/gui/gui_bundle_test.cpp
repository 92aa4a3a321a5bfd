// The built bundle's editor, through the CLAP ABI only, in a host's X11
// window: offered, created, shown, drawn (a screenshot is saved into the
// build tree), destroyed, and destroyed with its plug-in.
#include "AudioBlock.h"
#include "ClapBundle.h"
#include "EditorWindow.h"
#include "HostContext.h"
#include "MainLoop.h"
#include "OutputFile.h"
#include "PluginInstance.h"

#include <clap/ext/timer-support.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

using namespace std::chrono_literals;

// Each test gets a plug-in that is already processing: the bundle at FXCORE_BUNDLE_PATH is opened,
// an instance is made with this fixture's host, activated with 48000.0, 1 and 480, and started.
class GuiBundle : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // An unset or empty DISPLAY skips the test before anything is opened, so TearDown only
        // resets empty pointers.
        if (!display || !*display)
            GTEST_SKIP() << "no X display (DISPLAY is not set); tools/run_tests.sh runs these under Xvfb";
        std::string error;
        bundle = fxhost::ClapBundle::open(FXCORE_BUNDLE_PATH, error);
        ASSERT_NE(bundle, nullptr) << error;
        plugin = fxhost::PluginInstance::create(*bundle, host, nullptr, error);
        ASSERT_NE(plugin, nullptr) << error;
        ASSERT_TRUE(plugin->activate(48000.0, 1, 480));
        ASSERT_TRUE(plugin->startProcessing());
    }
    // The explicit resets run before any member is destroyed, so the editor goes before the
    // plug-in, the plug-in goes before the bundle it was created from, and all three go while loop
    // and host still exist.
    void TearDown() override {
        editor.reset();
        plugin.reset();
        bundle.reset();
    }
    // Processes one 480-frame block, the size passed to activate, so each call moves the plug-in's
    // audio on by 10 ms at 48 kHz.
    void audio() { plugin->process(block.process(480, nullptr, nullptr)); }

    // host is declared first and so destroyed last; its fds and timers lists hold what the plug-in
    // registered with it, which the tests count.
    fxhost::HostContext host;
    std::unique_ptr<fxhost::ClapBundle> bundle;
    std::unique_ptr<fxhost::PluginInstance> plugin;
    fxhost::MainLoop loop;
    std::unique_ptr<fxhost::EditorWindow> editor;
    fxhost::AudioBlock block{480};
};

TEST_F(GuiBundle, OffersTheGuiAndTheMainLoopExtensions) {
    fxhost::PluginGui gui(plugin->plugin());
    ASSERT_NE(gui.extension(), nullptr);
    EXPECT_TRUE(gui.isApiSupported(CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui.isApiSupported(CLAP_WINDOW_API_COCOA, false));
    EXPECT_FALSE(gui.isApiSupported(CLAP_WINDOW_API_X11, true));
    EXPECT_NE(plugin->extension(CLAP_EXT_TIMER_SUPPORT), nullptr);
    EXPECT_NE(plugin->extension(CLAP_EXT_POSIX_FD_SUPPORT), nullptr);
    // An X11 window with a zero-initialised handle is refused here because no editor has been
    // created yet.
    EXPECT_FALSE(gui.setParent(clap_window{CLAP_WINDOW_API_X11, {}})) << "before create";
    EXPECT_FALSE(gui.show());
    const auto size = gui.size();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, std::make_pair(394u, 722u));
}

TEST_F(GuiBundle, ShowsThePanelAndSavesAScreenshot) {
    std::string error;
    editor = fxhost::EditorWindow::open(*plugin, loop, error);
    ASSERT_NE(editor, nullptr) << error;
    // Opening puts exactly one child window into the host's window.
    EXPECT_EQ(editor->window().children().size(), 1u);
    EXPECT_EQ(host.fds.size(), 1u);
    // With the audio running, the firmware lights the LED (engaged).
    std::optional<fxhost::Image> image;
    // runUntil keeps calling the lambda until it returns true or 5 s pass; each pass plays one
    // block and captures the window. (197, 49) is the LED's centre, and blue above 200 matches the
    // lit LED colour (90, 160, 255).
    const bool lit = loop.runUntil(
        [&] {
            audio();
            image = editor->window().capture(&error);
            return image && image->at(197, 49).blue > 200;
        },
        5s);
    ASSERT_TRUE(image) << error;
    EXPECT_TRUE(lit);
    // After the LED is lit, the editor runs another 100 ms with audio flowing before the saved
    // picture is taken.
    editor->run(100ms, [&] { audio(); });
    image = editor->window().capture(&error);
    ASSERT_TRUE(image) << error;

    std::filesystem::create_directories(FXCORE_SCREENSHOT_DIR);
    const std::string path = std::string(FXCORE_SCREENSHOT_DIR) + "/panel.png";
    std::string png;
    ASSERT_TRUE(image->encodePng(png, error)) << error;
    // Through the tools' output rule: a write that fails fails the test and
    // leaves the picture of an earlier run as it was.
    ASSERT_TRUE(fxcore::writeOutputs({{path, png}}, error)) << error;
    std::cout << "screenshot: " << path << "\n";
    RecordProperty("screenshot", path);

    // Closing the editor must take back every fd and timer it registered with the host.
    editor.reset();
    EXPECT_TRUE(host.fds.empty());
    EXPECT_TRUE(host.timers.empty());
}

// The plug-in is destroyed while its editor is still created and parented, with no destroy call;
// in each of the two rounds the host and the parent window must be left with nothing.
TEST_F(GuiBundle, ThePlugInDestroyedWithItsEditorOpenAndAnotherMade) {
    std::string error;
    // This window is the test's own and outlives both instances, so its children show what each
    // destroyed editor left behind.
    auto window = fxhost::X11Window::open(394, 722, error);
    ASSERT_NE(window, nullptr) << error;
    for (int round = 0; round < 2; ++round) {
        // Each round gives the loop the current instance and takes it away again before that
        // instance is reset.
        loop.add(host, plugin->plugin());
        fxhost::PluginGui gui(plugin->plugin());
        ASSERT_TRUE(gui.create());
        ASSERT_TRUE(gui.setParent(window->clapWindow()));
        loop.runFor(50ms);
        loop.remove(plugin->plugin());
        plugin.reset(); // the editor is open
        EXPECT_TRUE(host.fds.empty());
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(window->children().empty());
        // The new instance uses the same bundle and host; the second round repeats the checks with
        // it, and TearDown releases the last one.
        plugin = fxhost::PluginInstance::create(*bundle, host, nullptr, error);
        ASSERT_NE(plugin, nullptr) << error;
    }
}

} // namespace
