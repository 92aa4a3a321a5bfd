// The whole road through the built bundle, driven only through the CLAP ABI
// by the test host: load, factory, descriptor, create, extensions, activate,
// blocks with events at given frames, output events, bank and mode changes
// with rescans, MIDI controls and pulses across blocks, and the flush.
//
// The embedded programs' sound is not assumed here; exact audio is tested on
// the classes with test programs of their own.
#include "AudioBlock.h"
#include "ClapBundle.h"
#include "ClapExtensions.h"
#include "CommandTest.h"
#include "HostContext.h"
#include "HostEvents.h"
#include "PluginInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using fxhost::AudioBlock;
using fxhost::ClapBundle;
using fxhost::HostContext;
using fxhost::InputEvents;
using fxhost::OutputEvents;
using fxhost::PluginInstance;
using Changes = std::vector<OutputEvents::ParamChange>;

constexpr const char* kId = "com.brastowe.solvey-tavrin-classic";

class BundleRoad : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        bundle = ClapBundle::open(FXCORE_BUNDLE_PATH, error);
        ASSERT_NE(bundle, nullptr) << error;
        plugin = PluginInstance::create(*bundle, host, kId, error);
        ASSERT_NE(plugin, nullptr) << error;
    }
    void TearDown() override {
        plugin.reset();
        bundle.reset();
    }

    // One block of `frames` with these events; output events recorded.
    void run(uint32_t frames, const InputEvents& in) {
        out.clear();
        const clap_process p = block.process(frames, in.list(), out.list());
        ASSERT_EQ(plugin->process(p), CLAP_PROCESS_CONTINUE);
        for (int ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < frames; ++i) ASSERT_TRUE(std::isfinite(block.output(ch)[i]));
    }

    std::string text(clap_id id) { return plugin->valueToText(id, *plugin->paramValue(id)).value_or("<none>"); }

    HostContext host;
    std::unique_ptr<ClapBundle> bundle;
    std::unique_ptr<PluginInstance> plugin;
    AudioBlock block{512};
    OutputEvents out;
    InputEvents none;
};

TEST_F(BundleRoad, EntryFactoryAndDescriptor) {
    const clap_plugin_entry* entry = bundle->entry();
    EXPECT_EQ(entry->clap_version.major, 1u);
    EXPECT_EQ(entry->clap_version.minor, 2u);
    EXPECT_EQ(entry->clap_version.revision, 6u);
    EXPECT_EQ(entry->get_factory("clap.plugin-factory-info-as-vst3/1"), nullptr);
    EXPECT_EQ(bundle->pluginCount(), 1u);
    const clap_plugin_descriptor* d = bundle->descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(bundle->descriptor(1), nullptr);
    EXPECT_STREQ(d->id, kId);
    EXPECT_STREQ(d->name, "Solvey Tavrin Vozavad");
    EXPECT_STREQ(d->features[0], "audio-effect");
    EXPECT_STREQ(d->features[1], "stereo");
    EXPECT_EQ(d->features[2], nullptr);

    std::string error;
    EXPECT_EQ(PluginInstance::create(*bundle, host, "com.brastowe.other", error), nullptr);
    EXPECT_EQ(PluginInstance::create(*bundle, host, "com.brastowe.solvey-tavrin-classic ", error), nullptr);
}

TEST_F(BundleRoad, ExtensionsPortsAndTail) {
    EXPECT_EQ(plugin->extension("clap.latency"), nullptr);
    EXPECT_NE(plugin->extension("clap.state"), nullptr);
    EXPECT_EQ(plugin->tail(), 54u * 12515u); // ECHO's longest repeats, to below a 16-bit step
    EXPECT_EQ(plugin->paramCount(), 18u);
    const auto input = plugin->audioPort(0, true);
    const auto output = plugin->audioPort(0, false);
    ASSERT_TRUE(input && output);
    EXPECT_EQ(input->id, 0u);
    EXPECT_EQ(output->id, 1u);
    EXPECT_EQ(output->channel_count, 2u);
    EXPECT_FALSE(plugin->audioPort(1, true));
    EXPECT_FALSE(plugin->audioPort(1, false));
    const auto* asVst3 = plugin->extensionAs<clap_plugin_as_vst3>(CLAP_PLUGIN_AS_VST3);
    ASSERT_NE(asVst3, nullptr);
    EXPECT_EQ(asVst3->getNumMIDIChannels(plugin->plugin(), 0), 1u);
    EXPECT_EQ(asVst3->supportedNoteExpressions(plugin->plugin()), 0u);
}

TEST_F(BundleRoad, ParametersFollowTheRunningProgram) {
    // The compiled-in programs name their controls; the host sees the names.
    const char* names[] = {"REVERB", "DELAY", "MIX", "TWEAK"};
    for (uint32_t k = 0; k < 4; ++k) {
        const auto info = plugin->paramInfoById(100 + k);
        ASSERT_TRUE(info);
        EXPECT_STREQ(info->name, names[k]);
        EXPECT_STREQ(info->module, "Solvey Tavrin Vozavad (SHIMMER)");
        EXPECT_FALSE(info->flags & CLAP_PARAM_IS_HIDDEN);
    }
    EXPECT_TRUE(plugin->paramInfoById(104)->flags & CLAP_PARAM_IS_HIDDEN);
    EXPECT_STREQ(plugin->paramInfoById(204)->name, "BYPASS");
    EXPECT_TRUE(plugin->paramInfoById(300)->flags & CLAP_PARAM_IS_HIDDEN);
    EXPECT_FALSE(plugin->paramInfoById(402)->flags & CLAP_PARAM_IS_HIDDEN);
    EXPECT_EQ(text(400), "dw-solvey-vozavad");
    EXPECT_EQ(text(402), "0: dw-solvey-vozavad_0");
    EXPECT_EQ(plugin->textToValue(400, "dw-solvey-vozavad"), 0.0);
    EXPECT_EQ(plugin->valueToText(500, -3.0), "-3.0 dB");
}

TEST_F(BundleRoad, ModeChangesRescanAndRetitleTheParameters) {
    // The first blocks run the program the host was shown: no rescan, and no
    // callback asked for.
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    ASSERT_TRUE(plugin->startProcessing());
    run(512, none);
    EXPECT_FALSE(plugin->serviceCallback());
    run(512, none);
    EXPECT_FALSE(plugin->serviceCallback());
    EXPECT_TRUE(host.rescans.empty());

    const char* titles[] = {"Solvey Tavrin Vozavad (SHIMMER)", "Solvey Tavrin Vozavad (ECHO)",
                            "Solvey Tavrin Vozavad (MOD)"};
    for (int mode : {2, 1, 0}) {
        InputEvents in;
        in.paramValue(100, 402, mode);
        run(512, in);
        EXPECT_TRUE(plugin->serviceCallback());
        EXPECT_STREQ(plugin->paramInfoById(100)->module, titles[mode]);
        EXPECT_EQ(text(402), std::to_string(mode) + ": dw-solvey-vozavad_" + std::to_string(mode));
    }
    EXPECT_EQ(host.rescans, std::vector<clap_param_rescan_flags>(3, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO));

    // A "Program" past the last bank selects the last bank: no change.
    InputEvents far;
    far.paramValue(0, 400, 3);
    run(64, far);
    EXPECT_EQ(*plugin->paramValue(400), 3.0);
    EXPECT_FALSE(plugin->serviceCallback());
    EXPECT_EQ(text(400), "-");

    // Deactivate, activate: the program is applied afresh, and shows the
    // host what it was shown.
    plugin->deactivate();
    ASSERT_TRUE(plugin->activate(44100, 1, 512));
    run(64, none);
    EXPECT_FALSE(plugin->serviceCallback());
    EXPECT_EQ(host.rescans.size(), 3u);
}

TEST_F(BundleRoad, MidiControlsAndPulsesAcrossBlocks) {
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    InputEvents in;
    in.controlChange(7, 50, 127).controlChange(8, 115, 127, 15).controlChange(9, 109, 127, 3);
    run(512, in);
    EXPECT_EQ(out.paramChanges(), (Changes{{100, 1.0}, {200, 1.0}, {200, 0.0}}));
    for (const auto& e : out.events()) EXPECT_EQ(e.header.time, 0u);
    // SW0's pulse: 5760 frames from frame 8; toggled off at once by CC 109,
    // the pulse still ends with its own 0.
    Changes later;
    for (int b = 1; b < 13; ++b) {
        run(512, none);
        for (const auto& c : out.paramChanges()) later.push_back(c);
    }
    EXPECT_EQ(later, (Changes{{200, 0.0}}));
    EXPECT_EQ(plugin->paramValue(200), 0.0);
    EXPECT_EQ(plugin->paramValue(100), 1.0);
}

TEST_F(BundleRoad, FlushAppliesEventsWhileNotProcessing) {
    InputEvents in;
    in.paramValue(0, 501, -30).controlChange(0, 52, 0).paramValue(0, 999, 1);
    OutputEvents flushOut;
    ASSERT_TRUE(plugin->flush(in.list(), flushOut.list()));
    EXPECT_EQ(plugin->paramValue(501), -24.0);
    EXPECT_EQ(plugin->paramValue(102), 0.0);
    EXPECT_EQ(flushOut.paramChanges(), (Changes{{102, 0.0}}));
    EXPECT_FALSE(plugin->paramValue(999));
}

TEST_F(BundleRoad, BuffersOfEveryShape) {
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    struct Case {
        int in;
        int out;
    };
    for (const Case c :
         {Case{2, 2}, Case{1, 1}, Case{AudioBlock::kNoPort, 2}, Case{2, 0}, Case{2, AudioBlock::kNoPort}}) {
        AudioBlock shaped(128, c.in, c.out);
        for (int ch = 0; ch < c.in; ++ch) shaped.input(ch).assign(128, 0.1f);
        const clap_process p = shaped.process(128, none.list(), nullptr);
        EXPECT_EQ(plugin->process(p), CLAP_PROCESS_CONTINUE);
        for (int ch = 0; ch < c.out; ++ch)
            for (float s : shaped.output(ch)) EXPECT_TRUE(std::isfinite(s));
    }
}

TEST_F(BundleRoad, TwoInstancesAreIndependent) {
    HostContext otherHost;
    std::string error;
    auto other = PluginInstance::create(*bundle, otherHost, kId, error);
    ASSERT_NE(other, nullptr) << error;
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    ASSERT_TRUE(other->activate(48000, 1, 512));
    InputEvents in;
    in.paramValue(0, 100, 0.9);
    run(64, in);
    EXPECT_EQ(plugin->paramValue(100), 0.9);
    EXPECT_EQ(other->paramValue(100), 0.5);
    EXPECT_EQ(otherHost.callbackRequests, 0);
}

// State saved by one instance and loaded into another through the host's
// streams, a few bytes per call: the second instance takes every value and
// runs the saved mode from its next block.
TEST_F(BundleRoad, StateMovesBetweenInstances) {
    HostContext otherHost;
    std::string error;
    auto other = PluginInstance::create(*bundle, otherHost, kId, error);
    ASSERT_NE(other, nullptr) << error;
    ASSERT_TRUE(plugin->activate(48000, 1, 512));
    ASSERT_TRUE(other->activate(48000, 1, 512));
    InputEvents in;
    in.paramValue(0, 402, 2).paramValue(0, 101, 0.25).paramValue(0, 501, -6);
    run(64, in);

    fxhost::MemoryOStream saved;
    saved.maxPerCall = 7;
    ASSERT_TRUE(plugin->saveState(saved));
    fxhost::MemoryIStream loading(saved.bytes);
    loading.maxPerCall = 3;
    ASSERT_TRUE(other->loadState(loading));
    for (clap_id id : {101u, 402u, 501u, 400u}) EXPECT_EQ(other->paramValue(id), plugin->paramValue(id)) << id;

    const clap_process p = block.process(64, none.list(), nullptr);
    other->process(p);
    other->serviceCallback();
    ASSERT_FALSE(otherHost.rescans.empty());
    EXPECT_EQ(other->valueToText(402, 2), "2: dw-solvey-vozavad_2");

    fxhost::MemoryIStream garbage(std::vector<uint8_t>{'F', 'X', 'C', '2'});
    EXPECT_FALSE(other->loadState(garbage));
}

TEST(BundleReload, OpenCloseOpen) {
    for (int i = 0; i < 2; ++i) {
        std::string error;
        auto bundle = ClapBundle::open(FXCORE_BUNDLE_PATH, error);
        ASSERT_NE(bundle, nullptr) << error;
        HostContext host;
        auto plugin = PluginInstance::create(*bundle, host, kId, error);
        ASSERT_NE(plugin, nullptr) << error;
    }
}

// Installed at any depth (/root/.clap/FXCorePedal.clap has three path
// components), the bundle loads and makes its plug-in.
TEST(BundleReload, LoadsFromShallowFolders) {
    const std::string unique = std::to_string(getpid());
    const std::filesystem::path places[] = {
        "/tmp/fxcore_bundle_" + unique + "/FXCorePedal.clap",     // three levels
        "/tmp/FXCorePedal_" + unique + ".clap",                   // two
        "/tmp/fxcore_bundle_" + unique + "/a/b/FXCorePedal.clap", // deep enough
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place);
        std::filesystem::create_directories(place.parent_path());
        std::filesystem::copy_file(FXCORE_BUNDLE_PATH, place, std::filesystem::copy_options::overwrite_existing);
        {
            std::string error;
            auto bundle = ClapBundle::open(place.string(), error);
            ASSERT_NE(bundle, nullptr) << error;
            HostContext host;
            auto plugin = PluginInstance::create(*bundle, host, kId, error);
            EXPECT_NE(plugin, nullptr) << error;
        }
        std::filesystem::remove(place);
    }
    std::filesystem::remove_all("/tmp/fxcore_bundle_" + unique);
}

// A bare file name is a file in the current folder (dlopen alone would look
// it up in the library search path), and the entry learns the absolute path.
TEST(BundleReload, ABareFileNameIsTheFileInTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::path(FXCORE_BUNDLE_PATH).parent_path();
    std::filesystem::current_path(folder);
    std::string error;
    auto bundle = ClapBundle::open("FXCorePedal.clap", error);
    std::filesystem::current_path(before);
    ASSERT_NE(bundle, nullptr) << error;
    EXPECT_EQ(std::filesystem::path(bundle->path()), std::filesystem::absolute(FXCORE_BUNDLE_PATH));
    HostContext host;
    EXPECT_NE(PluginInstance::create(*bundle, host, kId, error), nullptr) << error;
}

// What is no bundle is refused before the loader sees it, with a reason in
// plain words; a file that is no shared object gets the loader's reason
// without the path it starts with.
class BundleRefusal : public fxtest::CommandTest {};

TEST_F(BundleRefusal, WhatIsNoBundleIsRefusedWithItsReason) {
    struct Case {
        const char* label;
        const char* prepare; // a shell command run in the folder
        const char* why;
    };
    const Case cases[] = {
        {"nothing there", "true", "No such file or directory"},
        {"a folder", "mkdir b.clap", "it is a folder"},
        {"a link to a folder", "mkdir d && ln -s d b.clap", "it is a folder"},
        // The loader would wait on a pipe until something wrote to it.
        {"a pipe", "mkfifo b.clap", "it is not a file (a bundle is a shared object file)"},
        {"a text file", "echo 'no shared object' >b.clap", "file too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = scratchFolder();
        const fxtest::CommandOutcome prepared = runCommand("cd " + folder + " && " + c.prepare);
        ASSERT_EQ(prepared.status, 0) << prepared.err;
        std::string error;
        EXPECT_EQ(ClapBundle::open(folder + "/b.clap", error), nullptr);
        EXPECT_EQ(error, c.why);
    }
}

} // namespace
