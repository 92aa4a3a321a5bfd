#include "ProgramSelector.h"

#include "ProgramNames.h"

#include <algorithm>

namespace fxcoreplug {

namespace {

constexpr int kProgramRow = paramRow(kParamProgram);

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

// One slot per record, and the custom slot, empty, after them.
std::vector<std::unique_ptr<fxcore::FXCoreProgram>> ProgramSelector::loadSlots(const EmbeddedProgram* table,
                                                                               int count) {
    const int n = table ? std::max(count, 0) : 0;
    std::vector<std::unique_ptr<fxcore::FXCoreProgram>> slots(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const EmbeddedProgram& record = table[i];
        std::string error; // a program that fails leaves its slot empty
        if (record.hexText) slots[size_t(i)] = buildProgram(record.hexText, record.name ? record.name : "", error);
    }
    return slots;
}

ProgramSelector::ProgramSelector(ParameterStore& params, const EmbeddedProgram* table, int count)
    : params_(params), programs_(loadSlots(table, count)), controlNames_(programs_.size()),
      applier_(params, handover_, {programs_.data(), programs_.size() - 1}) {
    const int n = customSlot();
    for (int i = 0; i < n; ++i)
        if (const char* names = table[i].controlNamesText; names && names[0] != '\0')
            controlNames_[size_t(i)] = ControlNames::parse(names);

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
        params_.set(kParamProgram, double(b)); // the range holds every bank of the compiled-in table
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

int ProgramSelector::findBank(std::string_view name) const {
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

const ProgramSelector::Bank* ProgramSelector::selectedBank() const {
    return bankSelectedBy(banks_, params_.rowValue(kProgramRow));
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

ProgramSelector::CustomProgram::CustomProgram(std::unique_ptr<fxcore::FXCoreProgram> program, std::string hex,
                                              Bank loadedBank)
    : program_(std::move(program)), hex_(std::move(hex)), loadedBank_(std::move(loadedBank)) {}

// The bank "(loaded)" is made here, whether the list needs it or not: it
// allocates, and the change that installs the program must not.
std::optional<ProgramSelector::CustomProgram> ProgramSelector::buildCustom(std::string hex, std::string name,
                                                                           std::string& error) const {
    std::unique_ptr<fxcore::FXCoreProgram> program = buildProgram(hex, name, error);
    if (!program) return std::nullopt;
    return CustomProgram(std::move(program), std::move(hex), Bank{kLoadedBankName, {int32_t(customSlot())}});
}

const std::string& ProgramSelector::customName() const {
    static const std::string s_none;
    const std::unique_ptr<fxcore::FXCoreProgram>& custom = programs_[size_t(customSlot())];
    return custom ? custom->name : s_none;
}

void ProgramSelector::installCustom(CustomProgram&& custom) noexcept {
    handover_.publishCustomProgram(programs_[size_t(customSlot())], std::move(custom.program_));
    customHex_ = std::move(custom.hex_);
    if (findBank(kLoadedBankName) < 0) handover_.appendBank(banks_, std::move(custom.loadedBank_));
}

void ProgramSelector::change(std::optional<CustomProgram> custom, const Selection& selection) noexcept {
    if (custom) installCustom(std::move(*custom));
    const int named = selection.bankName.empty() ? -1 : findBank(selection.bankName);
    if (named >= 0) {
        params_.set(kParamProgram, double(named));
    } else if (selection.program) {
        params_.set(kParamProgram, *selection.program);
    }
    if (selection.mode) params_.set(kParamMode, *selection.mode);
    handover_.requestReapply(); // last: the audio thread takes all of the above from it
}

} // namespace fxcoreplug
