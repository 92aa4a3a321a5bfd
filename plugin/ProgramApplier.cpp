#include "ProgramApplier.h"

#include <algorithm>

namespace fxcoreplug {

namespace {

constexpr int kProgramRow = paramRow(kParamProgram);
constexpr int kModeRow = paramRow(kParamMode);

} // namespace

ProgramApplier::ProgramApplier(const ParameterStore& params, ProgramHandover& handover,
                               std::span<const std::unique_ptr<Program>> embedded)
    : params_(params), handover_(handover), embedded_(embedded) {}

int ProgramApplier::resolveSlot(const ProgramBank*& bank) const {
    bank = bankSelectedBy(handover_.publishedBanks(), params_.rowValue(kProgramRow));
    return bank ? slotSelectedBy(*bank, params_.rowValue(kModeRow)) : 0;
}

int ProgramApplier::resolveSlot() const {
    const ProgramBank* bank = nullptr;
    return resolveSlot(bank);
}

std::optional<ProgramApplier::Applied> ProgramApplier::applyIfChanged(fxcore::FXCoreCore& engine) {
    // The request is taken before the selection is read, so a change
    // published after this read is seen by the next check.
    const bool reapply = handover_.takeReapplyRequest();
    const ProgramBank* bank = nullptr;
    const int slot = std::clamp(resolveSlot(bank), 0, customSlot());
    if (!reapply && slot == appliedSlot_) return std::nullopt;

    appliedSlot_ = slot;
    // The custom program is pinned while it is applied, so that the main
    // thread cannot free it meanwhile. An empty slot leaves the engine
    // running what it ran.
    const Program* program = slot < customSlot() ? embedded_[size_t(slot)].get() : handover_.pinCustomProgram();
    if (program) program->applyTo(engine);
    if (slot == customSlot()) handover_.releaseCustomProgram();
    return Applied{slot, showsMode(bank)};
}

} // namespace fxcoreplug
