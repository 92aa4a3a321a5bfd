#pragma once

// What a host holds of a plug-in's parameters: each one's information and
// value as the host was last given them, by its own scan or by a rescan, and
// the events it sends back on its own. Hosts answer a plug-in's request to
// rescan its parameters in different ways, and a plug-in has to survive the
// ones people use, so the answer is a named policy.

#include "HostEvents.h"

#include <clap/ext/params.h>

#include <vector>

namespace fxhost {

class PluginInstance;

enum class RescanPolicy {
    // Records the request's flags and reads nothing; the caller reads what
    // it wants.
    RecordOnly,
    // As the CLAP text describes: INFO reads every parameter's information
    // again, VALUES every value.
    ReadAgain,
    // As a host that rebuilds its parameter objects on a rescan (Qtractor
    // 1.5.4 does): a rescan without VALUES reads every parameter's
    // information again and sends the plug-in each parameter's default
    // value, as parameter events at the start of the next block; with VALUES
    // it reads the information and the values again and keeps them.
    RebuildAtDefaultsWithoutValues,
};

class HostParams {
public:
    struct Param {
        clap_param_info info;
        double value;
    };

    // Reads every parameter's information and value, as a host does when it
    // adds the plug-in.
    void scan(const PluginInstance& plugin);
    // The host's answer to a rescan with these flags under `policy`.
    void rescan(const PluginInstance& plugin, clap_param_rescan_flags flags, RescanPolicy policy);

    // What the host was last given, in the plug-in's row order; empty before
    // the first scan.
    const std::vector<Param>& known() const { return known_; }
    // Events the host sends the plug-in at the start of the next block.
    InputEvents& pending() { return pending_; }

private:
    void readInfo(const PluginInstance& plugin);
    void readValues(const PluginInstance& plugin);

    std::vector<Param> known_;
    InputEvents pending_;
};

} // namespace fxhost
