// The plug-in object's life: construction (program slots, control names and
// banks), program selection and hand-over to the engine, activation, reset
// and the main-thread callback.

#include "FXCorePlugin.h"

#include "NativePrograms.h"

#include "PanelEditor.h"
#include "PluginClap.h"
#include "ProgramNames.h"

#include <algorithm>
#include <cmath>

namespace fxcoreplug {

namespace {

constexpr int kProgramRow = paramRow(kParamProgram);
constexpr int kModeRow = paramRow(kParamMode);

// The banks tried, in this order, for the selection at construction.
constexpr const char* kDefaultBankNames[] = {"dw-solvey-classic", "passthrough"};

} // namespace

std::unique_ptr<fxcore::FXCoreProgram> FXCorePlugin::buildProgram(const std::string& hex, const std::string& name,
                                                                  std::string& error) {
    auto program = std::make_unique<fxcore::FXCoreProgram>();
    fxcore::FXCoreProgram::Result result = program->loadFromText(hex);
    if (!result.ok) {
        error = std::move(result.error);
        return nullptr;
    }
    program->name = name;
    return program;
}

FXCorePlugin::FXCorePlugin(const clap_host* h) : FXCorePlugin(h, kEmbeddedPrograms, kEmbeddedProgramCount) {}

FXCorePlugin::FXCorePlugin(const clap_host* h, const EmbeddedProgram* table, int count)
    : clapPlugin(makeClapPlugin(this)), host(h), paramValues(size_t(kParamCount)) {
    const int n = table ? std::max(count, 0) : 0;
    // The embedded programs run as the native code the build made of them;
    // any other program (a custom one from a saved state) is interpreted.
    core.setNativePrograms(kNativePrograms, kNativeProgramCount);

    const std::vector<ParamDef>& defs = paramDefs();
    for (int row = 0; row < kParamCount; ++row) storeRow(row, defs[size_t(row)].defaultValue);

    programs.resize(size_t(n) + 1);
    controlNames.resize(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const EmbeddedProgram& record = table[i];
        std::string error; // a program that fails leaves its slot empty
        if (record.hexText) programs[size_t(i)] = buildProgram(record.hexText, record.name ? record.name : "", error);
        if (record.controlNamesText && record.controlNamesText[0] != '\0')
            controlNames[size_t(i)] = ControlNames::parse(record.controlNamesText);
    }

    // Every bank there can ever be fits: at most one per loaded program, and
    // "(loaded)". The list never moves afterwards (see ProgramHandover).
    banks.reserve(size_t(n) + 1);

    for (int slot = 0; slot < n; ++slot) {
        if (!programs[size_t(slot)]) continue;
        const ProgramNameParts parts = splitProgramName(programs[size_t(slot)]->name);
        int b = findBank(parts.bank);
        if (b < 0) {
            banks.push_back(Bank{parts.bank, {}});
            b = int(banks.size()) - 1;
        }
        std::vector<int32_t>& modes = banks[size_t(b)].modes;
        if (size_t(parts.mode) >= modes.size()) modes.resize(size_t(parts.mode) + 1, -1);
        modes[size_t(parts.mode)] = slot; // a later slot with the same mode wins
    }
    // A missing mode plays the bank's first present program.
    for (Bank& bank : banks) {
        const auto first = std::find_if(bank.modes.begin(), bank.modes.end(), [](int32_t s) { return s >= 0; });
        const int32_t fill = first != bank.modes.end() ? *first : 0;
        std::replace_if(
            bank.modes.begin(), bank.modes.end(), [](int32_t s) { return s < 0; }, fill);
    }
    handover.publishBanks(banks);

    for (const char* name : kDefaultBankNames) {
        const int b = findBank(name);
        if (b < 0) continue;
        storeRow(kProgramRow, double(b));
        const std::vector<int32_t>& modes = banks[size_t(b)].modes;
        activeProgram.exchange(modes.empty() ? 0 : modes[0]);
        break;
    }

    // Slots whose control names show the host the same parameters share a
    // class. What a host reads before the first block is what this
    // construction shows: the published slot and the selected bank.
    infoClass.resize(programs.size());
    for (size_t slot = 0; slot < programs.size(); ++slot) {
        size_t same = 0;
        while (!showSameParams(controlNames[same], controlNames[slot])) ++same;
        infoClass[slot] = int32_t(same);
    }
    appliedInfo = infoSignature(activeProgram.load(), selectedBank());
    shownView.store(packView(activeProgram.load(), selectedBank()));
    reportedParams = paramsShown();
}

bool FXCorePlugin::showSameParams(const ControlNames& a, const ControlNames& b) {
    for (int row = 0; row < kParamCount; ++row)
        if (paramShown(row, a, false) != paramShown(row, b, false)) return false;
    return true;
}

// The editor goes first: it reads the engine and the parameters to the end.
FXCorePlugin::~FXCorePlugin() { guiDestroy(); }

std::string FXCorePlugin::programName(int slot) const {
    if (slot < 0 || slot > customSlot()) return "";
    if (programs[size_t(slot)]) return programs[size_t(slot)]->name;
    return slot == customSlot() ? "(no custom program)" : "";
}

bool FXCorePlugin::loadCustomHex(const std::string& hex, const std::string& name, std::string& error) {
    std::unique_ptr<fxcore::FXCoreProgram> program = buildProgram(hex, name, error);
    if (!program) return false;
    const int b = installCustom(std::move(program), hex, name);
    if (b >= 0) storeRow(kProgramRow, double(b));
    storeRow(kModeRow, 0.0);

    // Last: the audio thread takes all of the above from this increment.
    customGeneration.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

int FXCorePlugin::installCustom(std::unique_ptr<fxcore::FXCoreProgram> program, std::string hex, std::string name) {
    // What allocates comes before the first change, so that a failure (memory
    // exhausted) leaves everything as it was.
    int b = findBank(kLoadedBankName);
    std::optional<Bank> loaded;
    if (b < 0) loaded = Bank{kLoadedBankName, {int32_t(customSlot())}};
    handover.publishCustomProgram(programs[size_t(customSlot())], std::move(program));
    customHex = std::move(hex);
    customName = std::move(name);
    if (loaded) b = handover.appendBank(banks, std::move(*loaded));
    return b;
}

int FXCorePlugin::findBank(const std::string& name) const {
    for (size_t i = 0; i < banks.size(); ++i)
        if (banks[i].name == name) return int(i);
    return -1;
}

const FXCorePlugin::Bank* FXCorePlugin::selectedBankOf(const Bank* table, int count) const {
    return count > 0 ? &table[roundAndClamp(rowValue(kProgramRow), count - 1)] : nullptr;
}

int FXCorePlugin::resolveSlot(const Bank*& bank) const {
    const std::span<const Bank> published = handover.publishedBanks();
    bank = selectedBankOf(published.data(), int(published.size()));
    if (!bank || bank->modes.empty()) return 0;
    return bank->modes[size_t(roundAndClamp(rowValue(kModeRow), int(bank->modes.size()) - 1))];
}

int FXCorePlugin::resolveProgramIndex() const {
    const Bank* bank = nullptr;
    return resolveSlot(bank);
}

void FXCorePlugin::applyProgramIfChanged() {
    // The request and the generation are read before the selection, so a
    // change published after these reads is seen by the next check.
    const bool reapply = handover.takeReapplyRequest();
    const int32_t generation = customGeneration.load(std::memory_order_acquire);
    const Bank* bank = nullptr;
    const int slot = std::clamp(resolveSlot(bank), 0, customSlot());
    if (!reapply && slot == appliedProgram && generation == appliedGeneration) return;

    appliedProgram = slot;
    appliedGeneration = generation;
    activeProgram.exchange(slot);
    // Published before the callback is asked for, so that the callback
    // compares what the host was given with this change or a later one.
    shownView.store(packView(slot, bank), std::memory_order_seq_cst);
    // Applying the program again, or another one that shows the host the
    // same parameters, asks nothing of the host.
    if (const int32_t info = infoSignature(slot, bank); info != appliedInfo) {
        appliedInfo = info;
        requestParamRescan();
    }
    // An empty slot leaves the engine running what it ran.
    if (const fxcore::FXCoreProgram* program = pinProgram(slot)) program->applyTo(core);
    unpinProgram();
}

void FXCorePlugin::requestParamRescan() {
    rescanPending.exchange(true);
    if (host && host->request_callback) host->request_callback(host);
}

const fxcore::FXCoreProgram* FXCorePlugin::pinProgram(int slot) {
    if (slot < 0 || slot > customSlot()) return nullptr;
    if (slot < customSlot()) return programs[size_t(slot)].get();
    return handover.pinCustomProgram();
}

void FXCorePlugin::onMainThread() {
    handover.freeRetiredPrograms();
    if (!rescanPending.exchange(false)) return;
    // A change undone since it was published, or already read by the host
    // through get_info, asks for nothing.
    std::vector<ParamShown> shown = paramsShown();
    if (shown == reportedParams) return;
    reportedParams = std::move(shown);
    if (!host || !host->get_extension) return;
    const auto* params = static_cast<const clap_host_params*>(host->get_extension(host, CLAP_EXT_PARAMS));
    // VALUES belongs here, beside INFO, though no value changes in the call:
    // the rescan follows a state load or a mode change, after which the
    // values did change in the sense of the CLAP flags ("e.g. after loading
    // a preset"). Hosts that rebuild their parameter objects on a rescan
    // (Qtractor 1.5.4, for one) treat a rescan without VALUES as new
    // parameters: they make them anew at their defaults and send those
    // defaults back, which resets every knob and snaps "Mode" back to its
    // first program, which asks for another rescan. With VALUES they read
    // the current values again and keep everything. Do not drop it.
    if (params && params->rescan) params->rescan(host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_INFO);
}

bool FXCorePlugin::activate(double rate, uint32_t, uint32_t) {
    // A rate that is not a positive finite number is no rate: use 48000.
    sampleRate = (rate > 0.0 && std::isfinite(rate)) ? rate : 48000.0;
    core.sampleRate = sampleRate;
    handover.requestReapply();
    std::fill(std::begin(panelPulseCountdown), std::end(panelPulseCountdown), 0);
    return true;
}

void FXCorePlugin::deactivate() {}

void FXCorePlugin::reset() {
    core.reset();
    std::fill(std::begin(panelPulseCountdown), std::end(panelPulseCountdown), 0);
}

} // namespace fxcoreplug
