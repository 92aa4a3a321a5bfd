#include "ProgramSelector.h"

#include "ProgramNames.h"

#include <algorithm>
#include <cstdio>

namespace fxcoreplug {

namespace {

constexpr int kProgramRow = paramRow(kParamProgram);
constexpr int kModeRow = paramRow(kParamMode);

// The banks tried, in this order, for the selection at construction: the
// bank the pedal's own programs "dw-solvey-vozavad_<mode>" form, else a
// plain pass-through.
constexpr const char* kDefaultBankNames[] = {"dw-solvey-vozavad", "passthrough"};

} // namespace

std::unique_ptr<fxcore::FXCoreProgram> ProgramSelector::buildProgram(const std::string& hex, const std::string& name,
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

ProgramSelector::ProgramSelector(ParameterStore& params, const EmbeddedProgram* table, int count) : params_(params) {
    const int n = table ? std::max(count, 0) : 0;
    programs_.resize(size_t(n) + 1);
    controlNames_.resize(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const EmbeddedProgram& record = table[i];
        std::string error; // a program that fails leaves its slot empty
        if (record.hexText) programs_[size_t(i)] = buildProgram(record.hexText, record.name ? record.name : "", error);
        if (record.controlNamesText && record.controlNamesText[0] != '\0')
            controlNames_[size_t(i)] = ControlNames::parse(record.controlNamesText);
    }

    // Every bank there can ever be fits: at most one per loaded program, and
    // "(loaded)". The list never moves afterwards (see ProgramHandover).
    banks_.reserve(size_t(n) + 1);
    for (int slot = 0; slot < n; ++slot) {
        if (!programs_[size_t(slot)]) continue;
        const ProgramNameParts parts = splitProgramName(programs_[size_t(slot)]->name);
        int b = findBank(parts.bank);
        if (b < 0) {
            banks_.push_back(Bank{parts.bank, {}});
            b = int(banks_.size()) - 1;
        }
        std::vector<int32_t>& modes = banks_[size_t(b)].modes;
        if (size_t(parts.mode) >= modes.size()) modes.resize(size_t(parts.mode) + 1, -1);
        modes[size_t(parts.mode)] = slot; // a later slot with the same mode wins
    }
    // A missing mode plays the bank's first present program.
    for (Bank& bank : banks_) {
        const auto first = std::find_if(bank.modes.begin(), bank.modes.end(), [](int32_t s) { return s >= 0; });
        const int32_t fill = first != bank.modes.end() ? *first : 0;
        std::replace_if(
            bank.modes.begin(), bank.modes.end(), [](int32_t s) { return s < 0; }, fill);
    }
    handover_.publishBanks(banks_);

    for (const char* name : kDefaultBankNames) {
        const int b = findBank(name);
        if (b < 0) continue;
        params_.setRow(kProgramRow, double(b));
        const std::vector<int32_t>& modes = banks_[size_t(b)].modes;
        defaultSlot_ = modes.empty() ? 0 : modes[0];
        break;
    }
}

const fxcore::FXCoreProgram* ProgramSelector::program(int slot) const {
    return slot >= 0 && slot < slotCount() ? programs_[size_t(slot)].get() : nullptr;
}

std::string ProgramSelector::programName(int slot) const {
    if (slot < 0 || slot > customSlot()) return "";
    if (programs_[size_t(slot)]) return programs_[size_t(slot)]->name;
    return slot == customSlot() ? "(no custom program)" : "";
}

int ProgramSelector::findBank(const std::string& name) const {
    for (size_t i = 0; i < banks_.size(); ++i)
        if (banks_[i].name == name) return int(i);
    return -1;
}

std::string ProgramSelector::bankName(int bank) const {
    if (bank < 0 || size_t(bank) >= banks_.size()) return "";
    return banks_[size_t(bank)].name;
}

int ProgramSelector::modeCountFor(int bank) const {
    if (bank < 0 || size_t(bank) >= banks_.size()) return 1;
    return std::max(1, int(banks_[size_t(bank)].modes.size()));
}

const ProgramSelector::Bank* ProgramSelector::selectedBankOf(const Bank* table, int count) const {
    return count > 0 ? &table[roundAndClamp(params_.rowValue(kProgramRow), count - 1)] : nullptr;
}

const ProgramSelector::Bank* ProgramSelector::selectedBank() const {
    return selectedBankOf(banks_.data(), int(banks_.size()));
}

std::string ProgramSelector::programText(double value) const {
    const int b = roundedIndexBelow(value, int(banks_.size()));
    return b >= 0 && !banks_[size_t(b)].name.empty() ? banks_[size_t(b)].name : "-";
}

std::string ProgramSelector::modeText(double value) const {
    // The mode list is the selected bank's, whatever value is given.
    const Bank* bank = selectedBank();
    const int count = bank && !bank->modes.empty() ? int(bank->modes.size()) : 1;
    const int m = roundedIndexBelow(value, count);
    if (m < 0) return "-";
    const std::string name = bank && size_t(m) < bank->modes.size() ? programName(bank->modes[size_t(m)]) : "";
    return std::to_string(m) + ": " + (name.empty() ? "-" : name);
}

bool ProgramSelector::loadCustomHex(const std::string& hex, const std::string& name, std::string& error) {
    std::unique_ptr<fxcore::FXCoreProgram> program = buildProgram(hex, name, error);
    if (!program) return false;
    const int b = installCustom(std::move(program), hex, name);
    if (b >= 0) params_.setRow(kProgramRow, double(b));
    params_.setRow(kModeRow, 0.0);
    requestReapply(); // last: the audio thread takes all of the above from it
    return true;
}

int ProgramSelector::installCustom(std::unique_ptr<fxcore::FXCoreProgram> program, std::string hex, std::string name) {
    // What allocates comes before the first change, so that a failure (memory
    // exhausted) leaves everything as it was.
    int b = findBank(kLoadedBankName);
    std::optional<Bank> loaded;
    if (b < 0) loaded = Bank{kLoadedBankName, {int32_t(customSlot())}};
    handover_.publishCustomProgram(programs_[size_t(customSlot())], std::move(program));
    customHex_ = std::move(hex);
    customName_ = std::move(name);
    if (loaded) b = handover_.appendBank(banks_, std::move(*loaded));
    return b;
}

int ProgramSelector::resolveSlot(const Bank*& bank) const {
    const std::span<const Bank> published = handover_.publishedBanks();
    bank = selectedBankOf(published.data(), int(published.size()));
    if (!bank || bank->modes.empty()) return 0;
    return bank->modes[size_t(roundAndClamp(params_.rowValue(kModeRow), int(bank->modes.size()) - 1))];
}

int ProgramSelector::resolveSlot() const {
    const Bank* bank = nullptr;
    return resolveSlot(bank);
}

std::optional<ProgramSelector::Applied> ProgramSelector::applyIfChanged(fxcore::FXCoreCore& engine) {
    // The request is taken before the selection is read, so a change
    // published after this read is seen by the next check.
    const bool reapply = handover_.takeReapplyRequest();
    const Bank* bank = nullptr;
    const int slot = std::clamp(resolveSlot(bank), 0, customSlot());
    if (!reapply && slot == appliedSlot_) return std::nullopt;

    appliedSlot_ = slot;
    // An empty slot leaves the engine running what it ran.
    if (const fxcore::FXCoreProgram* program = holdProgram(slot)) program->applyTo(engine);
    releaseProgram();
    return Applied{slot, showsMode(bank)};
}

const fxcore::FXCoreProgram* ProgramSelector::holdProgram(int slot) {
    if (slot < 0 || slot > customSlot()) return nullptr;
    if (slot < customSlot()) return programs_[size_t(slot)].get();
    return handover_.pinCustomProgram();
}

} // namespace fxcoreplug
