// The CLAP entry, factory, descriptor, callbacks and extension tables, as a
// host reaches them through the statically linked clap_entry; and the road
// of a panel edit from the editor's calls to the host's events.
#include "ClapExtensions.h"
#include "PluginEntry.h"
#include "PluginTestSupport.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fxcoreplug;
using fxhost::OutputEvents;

// Fetches the factory under the standard plugin-factory id and casts it; the helpers below
// dereference it without a check, since VersionAndFactoryIds shows it is not null.
const clap_plugin_factory* factory() {
    return static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
}

// Creates the single plugin through the factory using its exact descriptor id; the host pointer
// may be null, as CreateOnlyForTheExactId shows.
const clap_plugin* create(const clap_host* host) {
    const clap_plugin_factory* f = factory();
    return f->create_plugin(f, host, "com.brastowe.solvey-tavrin-classic");
}

TEST(ClapEntry, VersionAndFactoryIds) {
    EXPECT_EQ(clap_entry.clap_version.major, 1u);
    EXPECT_EQ(clap_entry.clap_version.minor, 2u);
    EXPECT_EQ(clap_entry.clap_version.revision, 6u);
    EXPECT_NE(factory(), nullptr);
    // Factory ids must match byte for byte. The rejected ids cover another factory id, a trailing
    // blank, upper case and the empty string.
    for (const char* id : {"clap.plugin-factory-info-as-vst3/1", "clap.plugin-factory ", "CLAP.PLUGIN-FACTORY", ""})
        EXPECT_EQ(clap_entry.get_factory(id), nullptr) << id;
    // A null id is answered with null, so get_factory must test the pointer before comparing it.
    EXPECT_EQ(clap_entry.get_factory(nullptr), nullptr);
}

// init and deinit act as a counter, and only the step from 0 to 1 prepares the toolkit. The deinit
// at 0 stays at 0, two inits reach 2 (+1), two deinits return to 0, and the next init prepares
// again (+2). After that, two of the three deinits would go below 0 and are ignored, so one init
// still prepares (+3); a negative counter would leave it at +2.
TEST(ClapEntry, InitCountsAndPreparesTheToolkitOnlyOnFirstCalls) {
    // The count is read first because earlier tests in the same process may already have prepared
    // the toolkit.
    const int before = toolkitPreparationCount();
    clap_entry.deinit(); // at 0: stays at 0
    // The path is not required to exist: a made-up path and a null pointer both succeed.
    EXPECT_TRUE(clap_entry.init("/nowhere/FXCorePedal.clap"));
    EXPECT_TRUE(clap_entry.init(nullptr));
    EXPECT_EQ(toolkitPreparationCount(), before + 1);
    clap_entry.deinit();
    clap_entry.deinit();
    EXPECT_TRUE(clap_entry.init(nullptr));
    EXPECT_EQ(toolkitPreparationCount(), before + 2);
    clap_entry.deinit();
    clap_entry.deinit(); // below 0: no
    clap_entry.deinit();
    EXPECT_TRUE(clap_entry.init(nullptr));
    EXPECT_EQ(toolkitPreparationCount(), before + 3);
    clap_entry.deinit();
}

TEST(ClapEntry, FactoryAndDescriptor) {
    const clap_plugin_factory* f = factory();
    // Exactly one plugin, so index 1 is past the end and gives null.
    EXPECT_EQ(f->get_plugin_count(f), 1u);
    const clap_plugin_descriptor* d = f->get_plugin_descriptor(f, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
    // Compared by pointer: the factory hands out the same descriptor object that descriptor()
    // returns.
    EXPECT_EQ(d, descriptor());
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 6u);
    EXPECT_STREQ(d->id, "com.brastowe.solvey-tavrin-classic");
    EXPECT_STREQ(d->name, "Solvey Tavrin Vozavad");
    EXPECT_STREQ(d->vendor, "Brastowe");
    EXPECT_TRUE(std::strstr(d->url, ".example/") != nullptr) << d->url;
    EXPECT_STREQ(d->manual_url, "");
    EXPECT_STREQ(d->support_url, "");
    EXPECT_STREQ(d->version, "0.1.0");
    EXPECT_STREQ(d->description, "Solvey Tavrin Vozavad -- FXCore emulation running the pedal's own firmware");
    ASSERT_NE(d->features, nullptr);
    // The feature list ends with a null pointer at index 2, as hosts walk it until that null.
    EXPECT_STREQ(d->features[0], "audio-effect");
    EXPECT_STREQ(d->features[1], "stereo");
    EXPECT_EQ(d->features[2], nullptr);
}

TEST(ClapEntry, CreateOnlyForTheExactId) {
    const clap_plugin_factory* f = factory();
    for (const char* id : {"com.brastowe.solvey-tavrin-classic ", "COM.BRASTOWE.SOLVEY-TAVRIN-CLASSIC", "", "com"})
        EXPECT_EQ(f->create_plugin(f, nullptr, id), nullptr) << id;
    EXPECT_EQ(f->create_plugin(f, nullptr, nullptr), nullptr);

    const clap_plugin* plugin = create(nullptr); // a null host is accepted
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->desc, descriptor());
    // plugin_data is the FXCorePlugin itself, and its clapPlugin member is the very record the
    // host got, so each C callback can get from the record to the object and back.
    auto* object = static_cast<FXCorePlugin*>(plugin->plugin_data);
    EXPECT_EQ(static_cast<const void*>(&object->clapPlugin), static_cast<const void*>(plugin));
    EXPECT_TRUE(plugin->init(plugin));
    plugin->destroy(plugin);
}

TEST(ClapEntry, Extensions) {
    const clap_plugin* plugin = create(nullptr);
    const auto ext = [&](const char* id) { return plugin->get_extension(plugin, id); };
    // Ids must match exactly. The list holds standard ids that this plugin answers with null, plus
    // near-misses of ids it does serve (trailing blank, upper case).
    for (const char* id : {"clap.latency", "clap.render", "clap.configurable-audio-ports", "clap.params ",
                           "CLAP.PARAMS", "clap.state ", "clap.gui ", ""})
        EXPECT_EQ(ext(id), nullptr) << id;
    EXPECT_EQ(ext(nullptr), nullptr);

    const auto* params = static_cast<const clap_plugin_params*>(ext("clap.params"));
    ASSERT_NE(params, nullptr);
    // 18 host parameters in all.
    EXPECT_EQ(params->count(plugin), 18u);

    const auto* state = static_cast<const clap_plugin_state*>(ext("clap.state"));
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->save, nullptr);
    EXPECT_NE(state->load, nullptr);

    const auto* tail = static_cast<const clap_plugin_tail*>(ext("clap.tail"));
    ASSERT_NE(tail, nullptr);
    // The tail length in frames is 54 × 12515 = 675810.
    EXPECT_EQ(tail->get(plugin), 54u * 12515u); // ECHO's longest repeats, to below a 16-bit step

    // One MIDI channel is reported for any port index, even 5 where no note port exists, and no
    // note expressions.
    const auto* asVst3 = static_cast<const clap_plugin_as_vst3*>(ext("clap.plugin-info-as-vst3/0"));
    ASSERT_NE(asVst3, nullptr);
    EXPECT_EQ(asVst3->getNumMIDIChannels(plugin, 0), 1u);
    EXPECT_EQ(asVst3->getNumMIDIChannels(plugin, 5), 1u);
    EXPECT_EQ(asVst3->supportedNoteExpressions(plugin), 0u);
    plugin->destroy(plugin);
}

TEST(ClapEntry, AudioAndNotePorts) {
    const clap_plugin* plugin = create(nullptr);
    const auto* audio = static_cast<const clap_plugin_audio_ports*>(plugin->get_extension(plugin, "clap.audio-ports"));
    ASSERT_NE(audio, nullptr);
    // Each direction has one stereo main port. Input has id 0 and output has id 1, and neither is
    // paired for in-place processing.
    for (bool isInput : {true, false}) {
        EXPECT_EQ(audio->count(plugin, isInput), 1u);
        clap_audio_port_info info{};
        ASSERT_TRUE(audio->get(plugin, 0, isInput, &info));
        EXPECT_EQ(info.id, isInput ? 0u : 1u);
        EXPECT_STREQ(info.name, isInput ? "Input" : "Output");
        EXPECT_EQ(info.flags, uint32_t(CLAP_AUDIO_PORT_IS_MAIN));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
        // The sentinel id 55 shows that a failed get for the missing index 1 leaves the caller's
        // struct unwritten.
        clap_audio_port_info untouched{};
        untouched.id = 55;
        EXPECT_FALSE(audio->get(plugin, 1, isInput, &untouched));
        EXPECT_EQ(untouched.id, 55u);
    }

    const auto* notes = static_cast<const clap_plugin_note_ports*>(plugin->get_extension(plugin, "clap.note-ports"));
    ASSERT_NE(notes, nullptr);
    // There is one MIDI input note port and no note output.
    EXPECT_EQ(notes->count(plugin, true), 1u);
    EXPECT_EQ(notes->count(plugin, false), 0u);
    clap_note_port_info info{};
    ASSERT_TRUE(notes->get(plugin, 0, true, &info));
    EXPECT_EQ(info.id, 0u);
    EXPECT_EQ(info.supported_dialects, uint32_t(CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ(info.preferred_dialect, uint32_t(CLAP_NOTE_DIALECT_MIDI));
    EXPECT_STREQ(info.name, "MIDI Control");
    // The sentinel 9 must survive all three failures: the output side, index 1, and a null info
    // pointer.
    clap_note_port_info untouched{};
    untouched.id = 9;
    EXPECT_FALSE(notes->get(plugin, 0, false, &untouched));
    EXPECT_FALSE(notes->get(plugin, 1, true, &untouched));
    EXPECT_FALSE(notes->get(plugin, 0, true, nullptr));
    EXPECT_EQ(untouched.id, 9u);
    plugin->destroy(plugin);
}

TEST(ClapEntry, LifecycleCallbacks) {
    fxhost::HostContext host;
    const clap_plugin* plugin = create(host.clapHost());
    EXPECT_TRUE(plugin->init(plugin));
    // 44100 Hz with a minimum and maximum of 32 frames per block.
    EXPECT_TRUE(plugin->activate(plugin, 44100, 32, 32));
    EXPECT_TRUE(plugin->start_processing(plugin));
    fxhost::AudioBlock block(32);
    // Both event lists are null, so process must cope with no input and no output events.
    const clap_process p = block.process(32, nullptr, nullptr);
    EXPECT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(host.callbackRequests, 0); // the program applied shows what the host was shown
    plugin->on_main_thread(plugin);
    // With nothing pending, the main-thread callback asks the host for no rescan.
    EXPECT_TRUE(host.rescans.empty());
    plugin->stop_processing(plugin);
    plugin->reset(plugin);
    plugin->deactivate(plugin);

    // A record without an object is not destroyed.
    clap_plugin empty = *plugin;
    // A copy of the record with null plugin_data: its destroy must do nothing. The real object is
    // still destroyed exactly once on the next line.
    empty.plugin_data = nullptr;
    empty.destroy(&empty);
    plugin->destroy(plugin);
}

TEST(ClapEntry, SilentProcessStillContinues) {
    // The plugin is built directly on a one-record program table instead of through the factory,
    // and with a null host.
    fxtest::ProgramTable table({{"bad", fxtest::kBrokenHex, ""}});
    FXCorePlugin object(nullptr, table.records(), table.count());
    const clap_plugin* plugin = &object.clapPlugin;
    fxhost::AudioBlock block(16);
    const clap_process p = block.process(16, nullptr, nullptr);
    // Even with that program, process reports CONTINUE, not an error.
    EXPECT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
}

// The road of one knob drag: the editor's calls queue records and ask for a
// flush; the host's flush, or the next block, turns them into events.
TEST(ClapEntry, PanelEditsLeaveThroughFlushAndThroughProcess) {
    fxhost::HostContext host;
    const clap_plugin* plugin = create(host.clapHost());
    plugin->init(plugin);
    auto* editor = static_cast<FXCorePlugin*>(plugin->plugin_data); // what the editor holds
    const auto* params = static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, "clap.params"));

    // Each of the four editor calls asks the host for a flush, so flushRequests counts 4.
    editor->panelEditBegin(kParamPot0);
    editor->panelEditSetNormalized(kParamPot0, 0.2);
    editor->panelEditSetNormalized(kParamPot0, 0.3);
    editor->panelEditEnd(kParamPot0);
    EXPECT_EQ(host.flushRequests, 4);
    double value = 0;
    // The edit is stored at once: get_value reads the last value, 0.3, before any flush has run.
    ASSERT_TRUE(params->get_value(plugin, kParamPot0, &value));
    EXPECT_EQ(value, 0.3);

    // Not active: the host flushes on the main thread.
    fxhost::InputEvents none;
    OutputEvents out;
    // Flushing while inactive drains the queue in call order: begin, both values (0.2 is kept, not
    // merged into 0.3), then end, all on id 100, which is kParamPot0.
    params->flush(plugin, none.list(), out.list());
    EXPECT_EQ(out.types(), (std::vector<uint16_t>{CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE,
                                                  CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END}));
    EXPECT_EQ(out.paramChanges(), (std::vector<OutputEvents::ParamChange>{{100, 0.2}, {100, 0.3}}));

    // Active: the next block carries them.
    plugin->activate(plugin, 48000, 64, 64);
    plugin->start_processing(plugin);
    editor->panelEditBegin(kParamTap);
    // SetValue takes a plain value where SetNormalized took a 0..1 position. TAP is id 301.
    editor->panelEditSetValue(kParamTap, 1.0);
    editor->panelEditEnd(kParamTap);
    fxhost::AudioBlock block(64);
    OutputEvents blockOut;
    // While processing, the queued records leave through this block's output list instead of
    // through a flush.
    const clap_process p = block.process(64, none.list(), blockOut.list());
    plugin->process(plugin, &p);
    EXPECT_EQ(blockOut.paramChanges(), (std::vector<OutputEvents::ParamChange>{{301, 1.0}}));
    // Three events: gesture begin, the one value, gesture end.
    EXPECT_EQ(blockOut.events().size(), 3u);
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

} // namespace
