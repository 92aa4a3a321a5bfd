// The parameter table and the host's parameter interface: lookups by id, the
// clamp rule, parameter information with the names and visibility that
// follow the running program, and the value texts both ways.

#include "FXCorePlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fxcoreplug {

namespace {

constexpr int kProgramRow = paramRow(kParamProgram);

// The control names number the pots as the table does, and the switches
// "SW0".."SW4" as the switch indices below "TAP".
static_assert(ControlNames::kPots == kPotCount && ControlNames::kSwitches == kTapSwitch);

// The switch index of "SW0".."SW4"; -1 for any other id, "TAP" included.
int plainSwitchIndexFor(uint32_t id) {
    const int k = switchIndexFor(id);
    return k < kTapSwitch ? k : -1;
}

bool isPot(uint32_t id) { return potIndexFor(id) >= 0; }
bool isSwitch(uint32_t id) { return plainSwitchIndexFor(id) >= 0; }

// The on/off parameters: the switches, "ENABLE" and "TAP".
bool isSwitchLike(uint32_t id) { return isSwitch(id) || id == kParamEnable || id == kParamTap; }

} // namespace

const std::vector<FXCorePlugin::ParamDef>& FXCorePlugin::paramDefs() {
    static const std::vector<ParamDef> defs = [] {
        // Every bank index lies within 0..maxProgram: at most one bank per
        // embedded program, plus "(loaded)".
        const double maxProgram = double(kEmbeddedProgramCount);
        std::vector<ParamDef> rows(std::begin(kParamRows), std::end(kParamRows));
        rows[size_t(kProgramRow)].maxValue = maxProgram;
        return rows;
    }();
    return defs;
}

const FXCorePlugin::ParamDef* FXCorePlugin::defFor(uint32_t id) const {
    const int row = paramRow(id);
    return row < 0 ? nullptr : &paramDefs()[size_t(row)];
}

std::atomic<double>* FXCorePlugin::slotFor(uint32_t id) {
    const int row = paramRow(id);
    return row < 0 ? nullptr : &paramValues[size_t(row)];
}

double FXCorePlugin::paramValue(uint32_t id) const {
    const int row = paramRow(id);
    return row < 0 ? 0.0 : rowValue(row);
}

std::optional<double> FXCorePlugin::storeParam(uint32_t id, double value) {
    const int row = paramRow(id);
    if (row < 0) return std::nullopt;
    const std::optional<double> stored = clampToRow(paramDefs()[size_t(row)], value);
    if (stored) storeRow(row, *stored);
    return stored;
}

void FXCorePlugin::setParamFromGui(uint32_t id, double value) { storeParam(id, value); }

uint32_t FXCorePlugin::paramsCount() const { return uint32_t(kParamCount); }

FXCorePlugin::ParamShown FXCorePlugin::paramShown(int row, const ControlNames& names, bool modeShown) {
    const ParamDef& def = paramDefs()[size_t(row)];
    ParamShown shown{def.name, def.module, def.flags};
    bool hidden = false;

    if (const int pot = potIndexFor(def.id); pot >= 0) {
        shown.name = names.potName(pot);
        hidden = !names.potUsed(pot);
    } else if (const int sw = plainSwitchIndexFor(def.id); sw >= 0) {
        shown.name = names.switchName(sw);
        hidden = names.parsed && names.switchLabels[size_t(sw)].empty();
    } else if (def.id == kParamEnable) {
        shown.name = names.enableName();
        hidden = true;
    } else if (def.id == kParamTap) {
        shown.name = names.tapName();
        hidden = names.parsed && names.tapLabel.empty();
    } else if (def.id == kParamMode) {
        hidden = !modeShown;
    }
    if ((isPot(def.id) || isSwitchLike(def.id)) && !names.title.empty()) shown.module = names.title;
    if (hidden) shown.flags |= CLAP_PARAM_IS_HIDDEN;
    return shown;
}

std::vector<FXCorePlugin::ParamShown> FXCorePlugin::paramsShown() const {
    const int32_t view = shownView.load(std::memory_order_acquire);
    const ControlNames& names = namesOfSlot(view / 2);
    const bool modeShown = (view & 1) != 0;
    std::vector<ParamShown> shown;
    shown.reserve(size_t(kParamCount));
    for (int row = 0; row < kParamCount; ++row) shown.push_back(paramShown(row, names, modeShown));
    return shown;
}

bool FXCorePlugin::paramsInfo(uint32_t index, clap_param_info* info) const {
    if (index >= uint32_t(kParamCount) || !info) return false;
    const ParamDef& row = paramDefs()[index];
    const int32_t view = shownView.load(std::memory_order_acquire);
    ParamShown shown = paramShown(int(index), namesOfSlot(view / 2), (view & 1) != 0);

    info->id = row.id;
    info->flags = shown.flags;
    info->cookie = nullptr;
    std::snprintf(info->name, sizeof(info->name), "%s", shown.name.c_str());
    std::snprintf(info->module, sizeof(info->module), "%s", shown.module.c_str());
    info->min_value = row.minValue;
    info->max_value = row.maxValue;
    info->default_value = row.defaultValue;
    // The host has now seen this row as it is.
    reportedParams[index] = std::move(shown);
    return true;
}

bool FXCorePlugin::paramsValue(uint32_t id, double* out) const {
    const int row = paramRow(id);
    if (row < 0 || !out) return false;
    *out = rowValue(row);
    return true;
}

bool FXCorePlugin::paramsValueToText(uint32_t id, double value, char* buffer, uint32_t size) const {
    if (paramRow(id) < 0 || !buffer) return false;
    const auto put = [&](const char* text) { std::snprintf(buffer, size, "%s", text); };

    if (isPot(id)) {
        std::snprintf(buffer, size, "%.3f", value);
    } else if (isSwitch(id) || id == kParamTap) {
        put(value >= 0.5 ? "pressed" : "released");
    } else if (id == kParamEnable) {
        put(value >= 0.5 ? "engaged" : "off");
    } else if (id == kParamProgram) {
        const int b = roundedIndexBelow(value, int(banks.size()));
        put(b >= 0 && !banks[size_t(b)].name.empty() ? banks[size_t(b)].name.c_str() : "-");
    } else if (id == kParamMonitor) {
        put(value >= 0.5 ? "OUT2 / OUT3" : "OUT0 / OUT1");
    } else if (id == kParamMode) {
        // The mode list is the selected bank's, whatever value is given.
        const Bank* bank = selectedBank();
        const int count = bank && !bank->modes.empty() ? int(bank->modes.size()) : 1;
        const int m = roundedIndexBelow(value, count);
        if (m < 0) {
            put("-");
        } else {
            const std::string name = bank && size_t(m) < bank->modes.size() ? programName(bank->modes[size_t(m)]) : "";
            std::snprintf(buffer, size, "%d: %s", m, name.empty() ? "-" : name.c_str());
        }
    } else { // the trims
        std::snprintf(buffer, size, "%.1f dB", value);
    }
    return true;
}

bool FXCorePlugin::paramsTextToValue(uint32_t id, const char* text, double* out) const {
    if (!text || !out) return false;
    if (isSwitchLike(id)) {
        const bool on = std::strstr(text, "press") || std::strstr(text, "engag") || std::strstr(text, "on");
        *out = on ? 1.0 : 0.0;
        return true;
    }
    if (id == kParamProgram) {
        const int b = findBank(text);
        if (b >= 0) *out = double(b);
        return b >= 0;
    }
    // A text that reads as no number (a NaN) gives no value either: the host
    // would only send it back, to be ignored.
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || std::isnan(v)) return false;
    *out = v;
    return true;
}

const ControlNames& FXCorePlugin::namesOfSlot(int slot) const {
    static const ControlNames none;
    if (slot < 0 || size_t(slot) >= controlNames.size()) return none;
    return controlNames[size_t(slot)];
}

const ControlNames& FXCorePlugin::activeControlNames() const {
    return namesOfSlot(activeProgram.load(std::memory_order_acquire));
}

int FXCorePlugin::modeCountFor(int bank) const {
    if (bank < 0 || size_t(bank) >= banks.size()) return 1;
    return std::max(1, int(banks[size_t(bank)].modes.size()));
}

std::string FXCorePlugin::bankName(int bank) const {
    if (bank < 0 || size_t(bank) >= banks.size()) return "";
    return banks[size_t(bank)].name;
}

} // namespace fxcoreplug
