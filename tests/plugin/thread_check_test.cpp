// The thread rules checked where the host offers "clap.thread-check": a
// build without NDEBUG stops at a call the host makes on a thread the CLAP
// rules do not give it; a build with NDEBUG makes the call as usual. The
// test command builds its ThreadSanitizer tree without NDEBUG, so both
// sides are run.
#include "PluginTestSupport.h"
#include "ThreadCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace fxcoreplug;

#ifdef NDEBUG
constexpr bool kThreadsChecked = false;
#else
constexpr bool kThreadsChecked = true;
#endif

// The probe program's plug-in behind the CLAP record, made by a host that
// offers "clap.thread-check", initialised and activated on this thread, the
// main thread.
struct CheckedPlugin {
    CheckedPlugin() {
        host.offerThreadCheck = true;
        instance = fxhost::PluginInstance::adopt(
            host, &(new FXCorePlugin(host.clapHost(), table.records(), table.count()))->clapPlugin);
        instance->activate(48000, 1, 64);
    }
    // Runs `call` on a thread of its own that the host calls its audio thread.
    void onAudioThread(const std::function<void()>& call) {
        std::thread([&] {
            host.setAudioThread(std::this_thread::get_id());
            call();
        }).join();
    }
    // Runs `call` on a thread the host calls neither main nor audio.
    static void onOtherThread(const std::function<void()>& call) { std::thread(call).join(); }
    clap_process_status process() {
        const clap_process p = block.process(64, in.list(), out.list());
        return instance->process(p);
    }

    fxhost::HostContext host;
    fxtest::ProgramTable table{{{"probe", fxtest::probeHex(), ""}}};
    std::unique_ptr<fxhost::PluginInstance> instance;
    fxhost::AudioBlock block{64};
    fxhost::InputEvents in;
    fxhost::OutputEvents out;
};

TEST(ThreadCheck, WhatTheHostSays) {
    fxhost::HostContext host;
    host.offerThreadCheck = true;
    ThreadCheck check;
    check.bind(host.clapHost());
    EXPECT_TRUE(check.mainThread());
    EXPECT_FALSE(check.audioThread()); // no audio thread declared yet
    std::thread([&] {
        host.setAudioThread(std::this_thread::get_id());
        EXPECT_FALSE(check.mainThread());
        EXPECT_TRUE(check.audioThread());
    }).join();
    // One thread may be both; another (an ended thread's id may be reused,
    // hence declared away first) is neither.
    host.setAudioThread(std::this_thread::get_id());
    EXPECT_TRUE(check.mainThread());
    EXPECT_TRUE(check.audioThread());
    std::thread([&] {
        EXPECT_FALSE(check.mainThread());
        EXPECT_FALSE(check.audioThread());
    }).join();

    // A host that cannot say, and none at all: every thread passes.
    fxhost::HostContext silent;
    ThreadCheck unknowing;
    unknowing.bind(silent.clapHost());
    ThreadCheck unbound;
    std::thread([&] {
        EXPECT_TRUE(unknowing.mainThread() && unknowing.audioThread());
        EXPECT_TRUE(unbound.mainThread() && unbound.audioThread());
    }).join();
}

// A life in which the host keeps the rules passes in every build: queries,
// state and the GUI's size on the main thread; processing, the flush, the
// tail and a reset on the audio thread; the main-thread callback, and the
// flush once inactive, on the main thread.
TEST(ThreadCheck, ALifeOnTheRightThreadsPasses) {
    CheckedPlugin p;
    fxhost::PluginInstance& plugin = *p.instance;
    ASSERT_EQ(plugin.paramCount(), 18u);
    ASSERT_TRUE(plugin.paramInfo(0).has_value());
    ASSERT_TRUE(plugin.valueToText(kParamPot0, 0.5).has_value());
    ASSERT_TRUE(plugin.textToValue(kParamPot0, "0.5").has_value());
    ASSERT_TRUE(plugin.paramValue(kParamPot0).has_value());
    ASSERT_TRUE(plugin.audioPort(0, true).has_value());
    fxhost::MemoryOStream saved;
    ASSERT_TRUE(plugin.saveState(saved));
    fxhost::MemoryIStream loading(saved.bytes);
    ASSERT_TRUE(plugin.loadState(loading));
    const auto* gui = plugin.extensionAs<clap_plugin_gui>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    uint32_t width = 0, height = 0;
    EXPECT_TRUE(gui->get_size(plugin.plugin(), &width, &height));

    p.in.paramValue(3, kParamPot0, 0.25);
    p.onAudioThread([&] {
        EXPECT_TRUE(plugin.startProcessing());
        EXPECT_EQ(p.process(), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(plugin.flush(nullptr, p.out.list()));
        EXPECT_TRUE(plugin.tail().has_value());
        plugin.reset();
        EXPECT_EQ(p.process(), CLAP_PROCESS_CONTINUE);
        plugin.stopProcessing();
    });
    EXPECT_EQ(plugin.paramValue(kParamPot0), 0.25);
    plugin.plugin()->on_main_thread(plugin.plugin());
    plugin.deactivate();
    EXPECT_TRUE(plugin.flush(nullptr, p.out.list()));
}

// Calls on a thread the rules do not give them. Each case builds its
// plug-in inside the call, so that in a build without NDEBUG the process
// that stops is a child of its own.
TEST(ThreadCheck, ACallOnAThreadTheRulesDoNotGiveItStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using Call = void (*)(CheckedPlugin&);
    struct Case {
        const char* what;
        Call call;
        const char* message;
    };
    const Case cases[] = {
        {"process on the main thread", [](CheckedPlugin& p) { p.process(); }, "an audio-thread call"},
        {"reset on the main thread", [](CheckedPlugin& p) { p.instance->reset(); }, "an audio-thread call"},
        {"activate on the audio thread",
         [](CheckedPlugin& p) {
             p.instance->deactivate();
             p.onAudioThread([&] { p.instance->activate(44100); });
         },
         "a main-thread call"},
        {"a state save on the audio thread",
         [](CheckedPlugin& p) {
             p.onAudioThread([&] {
                 fxhost::MemoryOStream out;
                 p.instance->saveState(out);
             });
         },
         "a main-thread call"},
        {"the main-thread callback on the audio thread",
         [](CheckedPlugin& p) { p.onAudioThread([&] { p.instance->plugin()->on_main_thread(p.instance->plugin()); }); },
         "a main-thread call"},
        {"a parameter query on the audio thread",
         [](CheckedPlugin& p) { p.onAudioThread([&] { p.instance->paramInfo(0); }); }, "a main-thread call"},
        {"the flush on a thread that is neither",
         [](CheckedPlugin& p) { CheckedPlugin::onOtherThread([&] { p.instance->flush(nullptr, p.out.list()); }); },
         "neither the main thread nor an audio thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (kThreadsChecked) {
            EXPECT_DEATH(
                {
                    CheckedPlugin p;
                    c.call(p);
                },
                c.message);
        } else {
            CheckedPlugin p;
            c.call(p); // no check: the call is made
        }
    }
}

} // namespace
