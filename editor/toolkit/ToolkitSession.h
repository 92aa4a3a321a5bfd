#pragma once

// VSTGUI set-up shared by everything that draws with it: the plug-in's entry
// and the programs of our own (tests, tools, benchmarks).

namespace fxcoreplug {

// A failed VSTGUI assertion must never abort or throw into a host or a test:
// the handler installed here ignores it.
void silenceToolkitAssertions();

// VSTGUI prepared for a program of our own for the lifetime of the object,
// as the plug-in's entry prepares it (prepareToolkit, without a path: such a
// program has no bundle) and with silenced assertions. One per program, made
// before any bitmap or frame.
class ToolkitSession {
public:
    ToolkitSession();
    ~ToolkitSession();
    ToolkitSession(const ToolkitSession&) = delete;
    ToolkitSession& operator=(const ToolkitSession&) = delete;
};

} // namespace fxcoreplug
