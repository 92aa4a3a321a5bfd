/*
 * Decides, for each parameter row, the name, module and hidden flag the host sees, taken from the
 * running slot's control names, and tracks when the host must rescan. At construction each slot
 * gets an info class: the first slot that shows identical rows. On the audio thread, publish
 * stores the packed view and sets a pending check only when the class or the "Mode" bit changes.
 * On the main thread, takeRescan then compares that view's rows with what info last handed out.
 */
#include "ParamsShown.h"

#include "ParameterStore.h"

#include <cstdio>

namespace fxcoreplug {

namespace {

// The control names number the pots as the table does, and the switches
// "SW0".."SW4" as the switch indices below "TAP".
static_assert(ControlNames::kPots == kPotCount && ControlNames::kSwitches == kTapSwitch);

} // namespace

ParamsShown::ParamsShown(const std::vector<ControlNames>& namesBySlot, int slot, bool modeShown)
    : namesBySlot_(namesBySlot), infoClass_(namesBySlot.size()) {
    for (size_t s = 0; s < namesBySlot.size(); ++s) {
        size_t same = 0;
        while (!showSameParams(namesBySlot[same], namesBySlot[s])) ++same;
        infoClass_[s] = int32_t(same);
    }
    appliedInfo_ = summary(slot, modeShown);
    view_.store(packView(slot, modeShown));
    // The host is taken to have read the starting view, so a first callback asks for no rescan
    // unless the view has changed.
    given_ = rows();
}

ParamsShown::Row ParamsShown::rowShown(int row, const ControlNames& names, bool modeShown) {
    const ParamDef& def = ParameterStore::paramDefs()[size_t(row)];
    Row shown{def.name, def.module, def.flags};
    bool hidden = false;
    const int sw = switchIndexFor(def.id);

    if (const int pot = potIndexFor(def.id); pot >= 0) {
        shown.name = names.potName(pot);
        hidden = !names.potUsed(pot);
    } else if (sw >= 0 && sw < kTapSwitch) {
        shown.name = names.switchName(sw);
        hidden = names.parsed && names.switchLabels[size_t(sw)].empty();
    } else if (def.id == kParamEnable) {
        shown.name = names.enableName();
        // "ENABLE" is hidden whatever the names say.
        hidden = true;
    } else if (def.id == kParamTap) {
        shown.name = names.tapName();
        hidden = names.parsed && names.tapLabel.empty();
    } else if (def.id == kParamMode) {
        hidden = !modeShown;
    }
    // "Program", "Monitor", "Mode" and the trims keep the table's module.
    if ((potIndexFor(def.id) >= 0 || isSwitchLike(def.id)) && !names.title.empty()) shown.module = names.title;
    if (hidden) shown.flags |= CLAP_PARAM_IS_HIDDEN;
    return shown;
}

bool ParamsShown::showSameParams(const ControlNames& a, const ControlNames& b) {
    // "Mode" is compared as hidden on both sides: whether it is shown lives in the summary's low
    // bit, not in the class.
    for (int row = 0; row < kParamCount; ++row)
        if (rowShown(row, a, false) != rowShown(row, b, false)) return false;
    return true;
}

const ControlNames& ParamsShown::namesOf(int slot) const {
    static const ControlNames none;
    if (slot < 0 || size_t(slot) >= namesBySlot_.size()) return none;
    return namesBySlot_[size_t(slot)];
}

bool ParamsShown::publish(int slot, bool modeShown) {
    // Published before the check is set pending, so that the callback that
    // takes it compares what the host was given with this view or a later one.
    view_.store(packView(slot, modeShown), std::memory_order_seq_cst);
    const int32_t info = summary(slot, modeShown);
    // Views are compared by class: moving from slot 0 to another slot of class 0, with the same
    // "Mode" bit, returns false and leaves nothing pending.
    if (info == appliedInfo_) return false;
    appliedInfo_ = info;
    pending_.exchange(true);
    return true;
}

std::vector<ParamsShown::Row> ParamsShown::rows() const {
    const int32_t view = view_.load(std::memory_order_acquire);
    // The slot and the "Mode" bit come from one load, so the rows never mix two views.
    const ControlNames& names = namesOf(view >> 1);
    std::vector<Row> shown;
    shown.reserve(size_t(kParamCount));
    for (int row = 0; row < kParamCount; ++row) shown.push_back(rowShown(row, names, (view & 1) != 0));
    return shown;
}

bool ParamsShown::info(uint32_t index, clap_param_info* info) const {
    if (index >= uint32_t(kParamCount) || !info) return false;
    const ParamDef& def = ParameterStore::paramDefs()[index];
    const int32_t view = view_.load(std::memory_order_acquire);
    Row shown = rowShown(int(index), namesOf(view >> 1), (view & 1) != 0);

    info->id = def.id;
    info->flags = shown.flags;
    info->cookie = nullptr;
    std::snprintf(info->name, sizeof(info->name), "%s", shown.name.c_str());
    std::snprintf(info->module, sizeof(info->module), "%s", shown.module.c_str());
    info->min_value = def.minValue;
    info->max_value = def.maxValue;
    info->default_value = def.defaultValue;
    // Recorded so that takeRescan does not ask the host again for a row it has already read.
    given_[index] = std::move(shown);
    return true;
}

bool ParamsShown::takeRescan() {
    if (!pending_.exchange(false)) return false;
    std::vector<Row> shown = rows();
    if (shown == given_) return false;
    given_ = std::move(shown);
    return true;
}

} // namespace fxcoreplug
