// The audio thread never allocates or frees: every operator new and delete
// of this program is counted while a test arms the counter around an
// audio-thread call. The same counter can make allocations fail, to show
// that a plug-in that cannot be built is reported to the host as null.
#include "MemoryStreams.h"
#include "PluginEntry.h"
#include "PluginTestSupport.h"
#include "StateBlob.h"

#include <gtest/gtest.h>

#include <clap/ext/state.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool s_armed = false;
thread_local long s_allocations = 0;
thread_local long s_frees = 0;
thread_local long s_failAfter = -1; // armed: allocations left before one fails; -1 never

void* allocate(std::size_t size, std::size_t alignment) {
    if (s_armed) {
        ++s_allocations;
        if (s_failAfter == 0) throw std::bad_alloc();
        if (s_failAfter > 0) --s_failAfter;
    }
    size = size ? size : 1;
    void* p = alignment > alignof(std::max_align_t)
                  ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                  : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void release(void* p) {
    if (s_armed && p) ++s_frees;
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size, 0); }
void* operator new[](std::size_t size) { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

using namespace fxcoreplug;
using fxhost::AudioBlock;
using fxhost::InputEvents;
using fxhost::OutputEvents;

// Counts the allocations and frees made by `call` on this thread.
template <typename Call>
long countAllocations(Call&& call) {
    s_allocations = 0;
    s_frees = 0;
    s_armed = true;
    call();
    s_armed = false;
    return s_allocations + s_frees;
}

TEST(AudioThreadAllocations, NoneAcrossBlocksEventsAndProgramChanges) {
    fxhost::HostContext host;
    FXCorePlugin p(host.clapHost());
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::probeHex(), "custom")); // bank 1: "(loaded)"
    p.parameters().set(kParamProgram, 0);
    AudioBlock block(256);
    block.input(0).assign(256, 0.25f);
    block.input(1).assign(256, -0.25f);
    OutputEvents out;
    out.reserve(4096);

    std::vector<std::unique_ptr<InputEvents>> lists;
    const auto events = [&] { return lists.emplace_back(std::make_unique<InputEvents>()).get(); };
    InputEvents* modes = events();
    modes->paramValue(10, kParamMode, 1).paramValue(100, kParamMode, 2).paramValue(200, kParamPot0, 0.1);
    InputEvents* banks = events();
    banks->paramValue(5, kParamProgram, 1).paramValue(50, kParamProgram, 0).paramValue(60, kParamProgram, 1);
    InputEvents* midi = events();
    midi->controlChange(0, 50, 99).controlChange(1, 93, 127).controlChange(2, 109, 127).controlChange(3, 103, 127);
    midi->controlChange(4, 115, 127).controlChange(5, 102, 0).midi(6, 0x90, 60, 60);
    midi->paramMod(7, kParamPot0, 0.2).gestureBegin(8, kParamPot0).paramValue(9, kParamPot0, 0.3, 1);
    midi->paramValue(300, kParamInputTrim, -6); // after the block's end
    InputEvents* none = events();

    p.activate(48000, 1, 256);
    const InputEvents* sequence[] = {none, modes, banks, midi, none, modes, banks, none};
    for (const InputEvents* in : sequence) {
        p.triggerSwitch(2);
        p.panelEditBegin(kParamPot0 + 2);
        p.panelEditSetNormalized(kParamPot0 + 2, 0.9);
        const clap_process process = block.process(256, in->list(), out.list());
        EXPECT_EQ(countAllocations([&] { p.process(&process); }), 0);
    }
    // After activate, with a new custom program, through a flush and a reset.
    p.activate(44100, 1, 256);
    ASSERT_TRUE(fxtest::loadCustomProgram(p, fxtest::swapHex(), "other"));
    const clap_process process = block.process(256, none->list(), out.list());
    EXPECT_EQ(countAllocations([&] { p.process(&process); }), 0);
    EXPECT_EQ(p.activeSlot(), 3);
    p.panelEditEnd(kParamPot0 + 2);
    EXPECT_EQ(countAllocations([&] {
                  p.paramsFlush(midi->list(), out.list());
                  p.reset();
                  p.process(&process);
              }),
              0);
    EXPECT_GT(out.events().size(), 20u);
    EXPECT_GT(host.callbackRequests.load(), 5);
}

TEST(AudioThreadAllocations, TheCounterSeesAnAllocation) {
    EXPECT_EQ(countAllocations([] { delete new int(3); }), 2);
}

// A state load that runs out of memory at any of its allocations (reading
// the strings, building the custom program, the bank "(loaded)") fails and
// changes nothing: the next save gives the same bytes.
TEST(StateLoadAllocations, MemoryExhaustedAnywhereChangesNothing) {
    FXCorePlugin p(nullptr);
    const clap_plugin* plugin = &p.clapPlugin;
    const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    const auto save = [&] {
        fxhost::MemoryOStream out;
        EXPECT_TRUE(state->save(plugin, out.stream()));
        return out.bytes;
    };
    p.parameters().set(kParamPot0, 0.125);
    const std::vector<uint8_t> before = save();
    const auto blob =
        fxtest::StateBlob::make(2, {{kParamPot0, 0.75}, {kParamMode, 2}}, "custom", fxtest::probeHex(), "(loaded)");
    int failures = 0;
    bool loaded = false;
    for (long k = 0; !loaded && k < 10000; ++k) {
        fxhost::MemoryIStream in(blob.data());
        s_failAfter = k;
        s_armed = true;
        loaded = state->load(plugin, in.stream());
        s_armed = false;
        s_failAfter = -1;
        if (loaded) break;
        ++failures;
        ASSERT_EQ(save(), before) << "failed at allocation " << k;
        ASSERT_EQ(p.programSelector().banks().size(), 1u);
        ASSERT_EQ(p.programSelector().program(p.programSelector().customSlot()), nullptr);
    }
    ASSERT_TRUE(loaded);
    EXPECT_GT(failures, 3);
    EXPECT_EQ(p.paramValue(kParamPot0), 0.75);
    EXPECT_EQ(p.programSelector().customName(), "custom");
}

// The main-thread callback builds the parameter information it compares
// with what the host was shown. Memory exhausted there lets no exception out
// to the host (a C caller), asks for no rescan, and the next change is
// rescanned once as usual.
TEST(MainThreadCallbackAllocations, MemoryExhaustedLetsNoExceptionOut) {
    fxhost::HostContext host;
    FXCorePlugin p(host.clapHost());
    const clap_plugin* plugin = &p.clapPlugin;
    p.activate(48000, 1, 64);
    AudioBlock block(64);
    const auto runToMode = [&](double mode) {
        p.parameters().set(kParamMode, mode); // each mode titles the pots otherwise
        fxtest::runBlock(p, block, 64);
        ASSERT_TRUE(p.paramsShown().rescanPending());
    };
    runToMode(1);
    s_failAfter = 0;
    s_armed = true;
    EXPECT_NO_THROW(plugin->on_main_thread(plugin));
    s_armed = false;
    s_failAfter = -1;
    EXPECT_TRUE(host.rescans.empty());

    runToMode(2);
    plugin->on_main_thread(plugin);
    EXPECT_EQ(host.rescans, std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO});
}

TEST(FactoryCreate, MemoryExhaustionGivesNullAndLeaksNothing) {
    const auto* factory = static_cast<const clap_plugin_factory*>(clap_entry.get_factory(CLAP_PLUGIN_FACTORY_ID));
    int failures = 0;
    const clap_plugin* plugin = nullptr;
    for (long k = 0; !plugin && k < 100000; ++k) {
        s_failAfter = k;
        s_armed = true;
        plugin = factory->create_plugin(factory, nullptr, "com.brastowe.solvey-tavrin-classic");
        s_armed = false;
        s_failAfter = -1;
        if (!plugin) ++failures;
    }
    ASSERT_NE(plugin, nullptr);
    EXPECT_GT(failures, 10);
    plugin->destroy(plugin);
}

} // namespace
