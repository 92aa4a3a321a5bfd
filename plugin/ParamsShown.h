#pragma once

// What the host is shown of the parameters beyond the fixed table: the names
// and modules of the pots, switches, "TAP" and "ENABLE" and which of them are
// hidden follow the running program's control names, and "Mode" is shown
// only while the bank it was applied from has several modes. Also when the
// host is to be asked to read them again.
//
// A host may rebuild its parameters on a rescan, and some reset them to their
// defaults then, so a rescan is asked for only when what the host is shown
// changes, and what it is shown is decided from one consistent view: the
// slot the audio thread applied last and whether its bank shows "Mode",
// published together as one atomic. get_info and the callback read only that
// view, never the "Program" value a state load may just have written, so
// the host is never shown a bank that was not applied.
//
// Threads: `publish` on the audio thread; everything else on the main thread.

#include "ControlNames.h"

#include <clap/ext/params.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace fxcoreplug {

class ParamsShown {
public:
    // What the host is shown of one parameter: name, module and flags.
    struct Row {
        std::string name;
        std::string module;
        uint32_t flags = 0;
        bool operator==(const Row&) const = default;
    };

    // `namesBySlot`: the control names of every program slot, which outlive
    // this and never change. The view before the first block is `slot`
    // applied from a bank that shows "Mode" or not; the host is taken to
    // have read it.
    ParamsShown(const std::vector<ControlNames>& namesBySlot, int slot, bool modeShown);
    ParamsShown(const ParamsShown&) = delete;
    ParamsShown& operator=(const ParamsShown&) = delete;

    // Row `row` of the parameter table as shown while `names` are the running
    // program's and "Mode" is shown or not.
    static Row rowShown(int row, const ControlNames& names, bool modeShown);

    // Audio thread: the program of `slot` was applied from a bank that shows
    // "Mode" or not. Publishes the view; true when it shows the host other
    // parameters than the view before it, which leaves a check pending: the
    // caller asks the host for a main-thread callback. Allocates nothing.
    bool publish(int slot, bool modeShown);

    // Main thread: parameter information of row `index` as the published
    // view shows it; false for an index past the table. The host has then
    // been given that row.
    bool info(uint32_t index, clap_param_info* info) const;
    // Every row as the published view shows it.
    std::vector<Row> rows() const;
    // The slot of the published view: the running program's, as far as the
    // main thread knows (the editor's view of it too).
    int slot() const { return view_.load(std::memory_order_acquire) >> 1; }
    // That slot's control names; a default record for a slot without any.
    const ControlNames& names() const { return namesOf(slot()); }

    // Main thread, in the main-thread callback: takes the pending check.
    // True when the host is to be asked to rescan: what the published view
    // shows differs from what the host was last given, which it is now
    // given. A change undone before the callback, or already read through
    // `info`, asks for nothing.
    bool takeRescan();
    bool rescanPending() const { return pending_.load(); }

private:
    // slot x 2 + "Mode" shown; `>> 1` gives the slot back, a negative one too.
    static int32_t packView(int slot, bool modeShown) { return int32_t(slot) * 2 + (modeShown ? 1 : 0); }
    const ControlNames& namesOf(int slot) const;
    // What a view shows, summed up: its slot's class x 2 + "Mode" shown. A
    // slot outside the list (default names) has a class of its own, -1.
    int32_t summary(int slot, bool modeShown) const {
        const bool known = slot >= 0 && size_t(slot) < infoClass_.size();
        return packView(known ? infoClass_[size_t(slot)] : -1, modeShown);
    }
    // Whether two programs' control names show the host the same parameters.
    static bool showSameParams(const ControlNames& a, const ControlNames& b);

    const std::vector<ControlNames>& namesBySlot_;
    // Per slot, the first slot whose names show the same parameters: the
    // audio thread compares views by class, not by slot.
    std::vector<int32_t> infoClass_;
    int32_t appliedInfo_ = 0; // audio thread: class x 2 + "Mode" shown, of the published view
    std::atomic<int32_t> view_{0};
    std::atomic<bool> pending_{false};
    mutable std::vector<Row> given_; // main thread: per row, what the host was last given
};

} // namespace fxcoreplug
