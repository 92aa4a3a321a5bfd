/*
 * Turns the plug-in's output event lists into HostEvent records a test can compare, and runs an
 * FXCorePlugin activated at 48000 Hz with blocks of up to 4096 frames. open makes a window, adds
 * the plug-in to the main loop, then creates the GUI and parents it into that window. process,
 * flush and setParam each build fresh event lists, so the events returned belong to that one call
 * alone.
 */
#include "GuiTestSupport.h"

namespace fxtest {

using namespace fxcoreplug;

std::ostream& operator<<(std::ostream& os, const HostEvent& event) {
    switch (event.type) {
    case CLAP_EVENT_PARAM_GESTURE_BEGIN: return os << "begin(" << event.id << ")";
    case CLAP_EVENT_PARAM_GESTURE_END: return os << "end(" << event.id << ")";
    case CLAP_EVENT_PARAM_VALUE: return os << "value(" << event.id << ", " << event.value << ")";
    // Other types print as their raw number, so an unexpected event is still readable in a failure
    // message.
    default: return os << "event type " << event.type;
    }
}

std::vector<HostEvent> hostEvents(const fxhost::OutputEvents& out) {
    std::vector<HostEvent> events;
    // Keeps every event in list order. Events that are neither values nor gestures stay in with
    // CLAP_INVALID_ID, so an unexpected one makes a comparison fail instead of vanishing.
    for (const fxhost::AnyEvent& e : out.events()) {
        if (e.header.type == CLAP_EVENT_PARAM_VALUE)
            events.push_back({e.header.type, e.paramValue.param_id, e.paramValue.value});
        else if (e.header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e.header.type == CLAP_EVENT_PARAM_GESTURE_END)
            events.push_back({e.header.type, e.gesture.param_id, 0.0});
        else
            events.push_back({e.header.type, CLAP_INVALID_ID, 0.0});
    }
    return events;
}

EditorHarness::EditorHarness() : plugin(std::make_unique<FXCorePlugin>(host.clapHost())) {
    // The largest block, 4096 frames, matches the capacity of `block`, which process draws its
    // frames from.
    plugin->activate(48000.0, 1, 4096);
}

EditorHarness::EditorHarness(std::vector<ProgramTable::Entry> programs)
    : table(std::make_unique<ProgramTable>(std::move(programs))),
      plugin(std::make_unique<FXCorePlugin>(host.clapHost(), table->records(), table->count())) {
    plugin->activate(48000.0, 1, 4096);
}

EditorHarness::~EditorHarness() {
    // The plug-in is taken off the loop before it goes. A test may already have reset `plugin`,
    // hence the null check.
    if (plugin) loop.remove(&plugin->clapPlugin);
    plugin.reset(); // with its editor, before the window
}

bool EditorHarness::open() {
    window = openPanelWindow();
    if (!window) return false;
    loop.add(host, &plugin->clapPlugin);
    if (!plugin->guiCreate(CLAP_WINDOW_API_X11, false)) return false;
    const clap_window parent = window->clapWindow();
    return plugin->guiSetParent(&parent);
}

std::vector<HostEvent> EditorHarness::process(uint32_t frames) {
    fxhost::OutputEvents out;
    // The block has no input events, only the output list that is read back.
    const clap_process p = block.process(frames, nullptr, out.list());
    plugin->process(&p);
    return hostEvents(out);
}

std::vector<HostEvent> EditorHarness::flush() {
    fxhost::InputEvents in;
    fxhost::OutputEvents out;
    plugin->paramsFlush(in.list(), out.list());
    return hostEvents(out);
}

void EditorHarness::setParam(uint32_t id, double value) {
    fxhost::InputEvents in;
    in.paramValue(0, id, value);
    // Unlike flush, no output list is read back, so nothing is returned.
    plugin->paramsFlush(in.list(), nullptr);
}

} // namespace fxtest
