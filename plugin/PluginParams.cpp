// The host's parameter interface: the count, the information as the running
// program shows it, the values and the value texts both ways.

#include "FXCorePlugin.h"

#include <cstdio>

namespace fxcoreplug {

uint32_t FXCorePlugin::paramsCount() const { return uint32_t(kParamCount); }

bool FXCorePlugin::paramsInfo(uint32_t index, clap_param_info* info) const { return shown_.info(index, info); }

bool FXCorePlugin::paramsValue(uint32_t id, double* out) const {
    const std::optional<double> value = params_.find(id);
    if (!value || !out) return false;
    *out = *value;
    return true;
}

// "Program" and "Mode" name banks and programs; the store writes the rest.
bool FXCorePlugin::paramsValueToText(uint32_t id, double value, char* buffer, uint32_t size) const {
    if (!buffer || (id != kParamProgram && id != kParamMode))
        return ParameterStore::valueToText(id, value, buffer, size);
    const std::string text = id == kParamProgram ? selector_.programText(value) : selector_.modeText(value);
    std::snprintf(buffer, size, "%s", text.c_str());
    return true;
}

// "Program" reads a bank's exact name, never a number.
bool FXCorePlugin::paramsTextToValue(uint32_t id, const char* text, double* out) const {
    if (id != kParamProgram) return ParameterStore::textToValue(id, text, out);
    if (!text || !out) return false;
    const int b = selector_.findBank(text);
    if (b >= 0) *out = double(b);
    return b >= 0;
}

} // namespace fxcoreplug
