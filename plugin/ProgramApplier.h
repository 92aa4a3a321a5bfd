#pragma once

// The audio thread's side of the program selection: which slot the "Program"
// and "Mode" values select among the banks handed over to the audio thread,
// and applying that slot's program to the engine when the slot changes or
// the main thread asked for a re-apply. The program selector builds the one
// applier of its slots and hands it to the process stage; the main thread
// calls none of the calls below while the audio thread may run.
//
// Everything here reads what the main thread publishes (ProgramHandover: the
// banks, the custom program, the re-apply requests) or never changes (the
// embedded programs); it allocates nothing and takes no lock. It keeps the
// slot it applied last, to tell a change; what the host is shown of it is
// published by the caller (ParamsShown).

#include "ParameterStore.h"
#include "ProgramHandover.h"

#include "FXCoreCore.h"
#include "FXCoreProgram.h"

#include <memory>
#include <optional>
#include <span>

namespace fxcoreplug {

class ProgramApplier {
public:
    using Program = fxcore::FXCoreProgram;

    // `embedded`: the slots of the embedded programs (an empty slot is null),
    // which never change; the custom slot follows them and reaches this side
    // through `handover`. All three outlive the applier.
    ProgramApplier(const ParameterStore& params, ProgramHandover& handover,
                   std::span<const std::unique_ptr<Program>> embedded);
    ProgramApplier(const ProgramApplier&) = delete;
    ProgramApplier& operator=(const ProgramApplier&) = delete;

    // The slot the selection resolves to among the banks handed over; 0
    // without banks.
    int resolveSlot() const;

    // What a check applied: the slot, and whether its bank shows "Mode".
    struct Applied {
        int slot;
        bool modeShown;
    };
    // Applies the selected program to `engine` when the resolved slot
    // differs from the one applied last or a re-apply was asked for. An
    // empty slot is recorded but leaves the engine running what it ran.
    // Nothing when nothing changed.
    std::optional<Applied> applyIfChanged(fxcore::FXCoreCore& engine);

private:
    int customSlot() const { return int(embedded_.size()); }
    int resolveSlot(const ProgramBank*& bank) const;

    const ParameterStore& params_;
    ProgramHandover& handover_;
    const std::span<const std::unique_ptr<Program>> embedded_;
    int32_t appliedSlot_ = -1; // -1 applies at the first check
};

} // namespace fxcoreplug
